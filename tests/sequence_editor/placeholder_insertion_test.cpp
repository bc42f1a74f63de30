/*
 * Checks how a placeholder is put into a text field, giving the new text together with the new
 * cursor position, and which placeholder names are on offer.
 */
#include "app/sequence_editor/placeholder_insertion.h"

#include "app/automation/patient_form_placeholders.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct InsertionCase {
  const char* name;
  const char* text;
  // Start and end count characters of the decoded text; -1 for both stands for a field without a
  // cursor.
  int start;
  int end;
  PlaceholderInsertion expected;
};

class PlaceholderInsertionTest : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(PlaceholderInsertionTest, ReplacesTheSelectionAndPutsTheCursorBehindIt) {
  const InsertionCase& c = GetParam();
  EXPECT_EQ(insertPlaceholder(QString::fromUtf8(c.text), c.start, c.end, QStringLiteral("history")),
            c.expected);
}

// The new cursor is the start plus the 9 characters of "{history}". In "Befund: alt" the range 8
// to 11 drops "alt" and gives 8 + 9 = 17. An end of 0 before a start of 2 is taken as 2, so
// nothing is removed and the cursor lands on 11.
INSTANTIATE_TEST_SUITE_P(
    Selections, PlaceholderInsertionTest,
    ::testing::Values(
        InsertionCase{"cursorAtEnd", "Befund: ", 8, 8, {"Befund: {history}", 17}},
        InsertionCase{"selectedWordReplaced", "Befund: alt", 8, 11, {"Befund: {history}", 17}},
        InsertionCase{"cursorInside", "ab", 1, 1, {"a{history}b", 10}},
        InsertionCase{"neverFocusedAppends", "Befund", -1, -1, {"Befund{history}", 15}},
        InsertionCase{"endBeforeStartIsStart", "abc", 2, 0, {"ab{history}c", 11}},
        InsertionCase{"emptyField", "", 0, 0, {"{history}", 9}}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return info.param.name; });

TEST(SequencePlaceholdersTest, OffersEveryPlaceholderOfTheSamplePatientInItsOrder) {
  const QStringList names = SequencePlaceholders().names();
  EXPECT_EQ(names, samplePlaceholders().names());
  EXPECT_EQ(names.size(), 18);
  EXPECT_EQ(names.first(), "transcript");
}

}  // namespace
}  // namespace tirva
