/*
 * Splits a template list into preferred names and the rest, works out how many chips fit a given
 * width, and filters names by a search text. The functions are called directly on small lists and
 * numbers, with no window or server.
 */
#include "app/templates/featured_templates.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The name doubles as the id. An empty object as document map is enough to make the entry a word
// template here.
QuickTemplate named(const char* name, bool wordTemplate = false) {
  QuickTemplate entry;
  entry.id = QString::fromUtf8(name);
  entry.name = QString::fromUtf8(name);
  if (wordTemplate) entry.docMap = Json::object();
  return entry;
}

QStringList names(const QuickTemplateList& list) {
  QStringList found;
  for (const QuickTemplate& entry : list) found.append(entry.name);
  return found;
}

TEST(FeaturedTemplatesTest, PreferredNamesLeadAndWordTemplatesOnlyJoinUnderOne) {
  // The result follows the preferred order, not the given one. " panendoskopie " leads although it
  // came fourth, because case and outer blanks do not count.
  const FeaturedTemplates split = partitionFeaturedTemplates(
      {named("Brief Tonsillektomie", true), named("Cerumen"), named("Tympanoplastik"),
       named(" panendoskopie ", true), named("Otitis"), named("Epistaxis")});
  EXPECT_EQ(names(split.featured),
            (QStringList{" panendoskopie ", "Tympanoplastik", "Cerumen", "Otitis"}));
  EXPECT_EQ(names(split.rest), (QStringList{"Brief Tonsillektomie", "Epistaxis"}));

  const FeaturedTemplates letters =
      partitionFeaturedTemplates({named("Brief A", true), named("Brief B", true)});
  EXPECT_TRUE(letters.featured.isEmpty());
  EXPECT_EQ(names(letters.rest), (QStringList{"Brief A", "Brief B"}));
}

TEST(FeaturedTemplatesTest, OnlyChipsThatFitAreShownWithRoomForTheSearchField) {
  EXPECT_EQ(countFittingChips({100, 100, 100}, 316), 3);  // 100 + 8 + 100 + 8 + 100
  EXPECT_EQ(countFittingChips({100, 100, 100}, 315), 2);
  EXPECT_EQ(countFittingChips({}, 100), 0);

  // 100 + 8 + 100 = 208 fits into 210.
  const ChipRow all = layoutChipRow({100, 100}, 210, false);
  EXPECT_EQ(all.chips, 2);
  EXPECT_FALSE(all.showSearch);
  const ChipRow withRest = layoutChipRow({100, 100}, 210, true);
  EXPECT_EQ(withRest.chips, 2);
  EXPECT_TRUE(withRest.showSearch);
  // Not all fit: the search field's room is kept free.
  const ChipRow narrow = layoutChipRow({100, 100, 100}, 310, false);
  // Two chips alone would take 208 of 310, but the 102 left over is too little for the search
  // field, so one more chip goes.
  EXPECT_EQ(narrow.chips, 1);
  EXPECT_TRUE(narrow.showSearch);
}

TEST(FeaturedTemplatesTest, SearchComparesTrimmedLowerCaseNames) {
  const QuickTemplateList all = {named("NNH-OP"), named("Allgemein"), named("Otitis")};
  EXPECT_EQ(names(filterBySearchQuery(all, QStringLiteral("  nnh "))), QStringList{"NNH-OP"});
  EXPECT_EQ(names(filterBySearchQuery(all, QStringLiteral("i"))),
            (QStringList{"Allgemein", "Otitis"}));
  // A query of blanks filters nothing.
  EXPECT_EQ(filterBySearchQuery(all, QStringLiteral(" ")).size(), 3);
}

}  // namespace
}  // namespace tirva
