/*
 * Chooses which quick templates get a chip in the bar and how many of those chips are shown.
 * partitionFeaturedTemplates picks the candidates without knowing any widths, and layoutChipRow
 * later cuts that row to the measured space. A featured template can therefore still end up
 * reachable by search alone.
 */
#include "app/templates/featured_templates.h"

#include "app/core/search_filter.h"

namespace tirva {

namespace {

constexpr double kChipGap = 8;

}  // namespace

const QStringList& preferredTemplateNames() {
  static const QStringList names = {QStringLiteral("NNH-OP"), QStringLiteral("Panendoskopie"),
                                    QStringLiteral("Allgemein"), QStringLiteral("Tympanoplastik")};
  return names;
}

FeaturedTemplates partitionFeaturedTemplates(const QuickTemplateList& templates) {
  FeaturedTemplates split;
  QuickTemplateList left = templates;
  for (const QString& preferred : preferredTemplateNames()) {
    if (split.featured.size() >= FeaturedTemplates::kMaxFeatured) break;
    const auto match = std::find_if(left.begin(), left.end(), [&](const QuickTemplate& candidate) {
      return normalizeSearchText(candidate.name) == normalizeSearchText(preferred);
    });
    if (match == left.end()) continue;
    // Copied before the erase, which invalidates the iterator. Taking it out of `left` keeps the
    // loop below from listing it a second time.
    split.featured.append(*match);
    left.erase(match);
  }
  for (const QuickTemplate& candidate : left) {
    if (split.featured.size() < FeaturedTemplates::kMaxFeatured && !candidate.isWordTemplate())
      split.featured.append(candidate);
    else
      split.rest.append(candidate);
  }
  return split;
}

int countFittingChips(const QList<double>& chipWidths, double availableWidth) {
  double total = 0;
  int count = 0;
  for (const double width : chipWidths) {
    total += (count > 0 ? kChipGap : 0) + width;
    if (total > availableWidth) break;
    ++count;
  }
  return count;
}

ChipRow layoutChipRow(const QList<double>& chipWidths, double availableWidth, bool hasRest) {
  ChipRow row;
  // The first pass asks whether all chips fit without a search field; if not, the second gives up
  // that field's room. Three chips of 100 in a width of 310 need 316, more than 308, so the limit
  // drops to 110 and one chip stays.
  row.chips = countFittingChips(chipWidths, availableWidth - 2);
  if (row.chips < chipWidths.size())
    row.chips = countFittingChips(chipWidths, availableWidth - 2 - ChipRow::kSearchFieldRoom);
  row.showSearch = row.chips < chipWidths.size() || hasRest;
  return row;
}

QuickTemplateList filterBySearchQuery(const QuickTemplateList& templates, const QString& query) {
  return filterBySearchQuery(templates, query,
                             [](const QuickTemplate& entry) { return entry.name; });
}

}  // namespace tirva
