/*
 * Checks how a recorded sequence is cut into groups and how one long or structured value becomes
 * several values to send, one run of the group for each. Grouping relies on marker delays between
 * the actions, and a group's placeholder decides which content is split. The content is then cut
 * by length or taken apart by JSON key, with flags that shape each code for the receiving program.
 * Lower-level functions throw AutomationArgumentError on unusable input, whereas
 * applyMultiSendStrategy first checks its rule and lets blank content through as a single value.
 */
#include "app/automation/multi_send.h"
#include "app/automation/automation_errors.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/automation/sequence_groups.h"
#include "app/config/group_execution_config.h"

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

// Goes through fromJson, so the tests work on actions read the same way as stored ones.
SequenceAction action(const Json& json) {
  return SequenceAction::fromJson(json);
}
SequenceAction delay(int ms) {
  return action({{"type", "delay"}, {"targetId", nullptr}, {"parameters", {{"milliseconds", ms}}}});
}
SequenceAction paste(const char* text) {
  return action(
      {{"type", "pasteToFocused"}, {"targetId", nullptr}, {"parameters", {{"text", text}}}});
}

TEST(SequenceGroupsTest, SeparatorsCloseGroupsAndNeverMakeEmptyOnes) {
  // The delays of 23, 123, 223 and 1023 ms act as separators and do not appear in a group. One at
  // the start, two in a row and one at the end each leave no empty group behind, so ten actions
  // give three groups.
  const QList<SequenceAction> actions = {delay(23),  paste("A"), delay(123), paste("B"),
                                         paste("C"), delay(123), delay(223), paste("D"),
                                         delay(50),  delay(1023)};
  const QList<ActionGroup> groups = splitIntoGroups(actions);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0], ActionGroup({paste("A")}));
  EXPECT_EQ(groups[1], ActionGroup({paste("B"), paste("C")}));
  EXPECT_EQ(groups[2], ActionGroup({paste("D"), delay(50)}));  // 50 is no separator
}

TEST(SequenceGroupsTest, ThePlaceholderNameDropsItsIndexAndValueSuffix) {
  EXPECT_EQ(placeholderNameOf(QStringLiteral("Diagnose: {icd_value} ({icd})")), "icd");
  EXPECT_EQ(placeholderNameOf(QStringLiteral("{icd[0]}")), "icd");
  // A closing brace ahead of the opening one is no placeholder, and the answer is an empty name.
  EXPECT_EQ(placeholderNameOf(QStringLiteral("} then {")), QString());
  // The delay and the paste without braces are passed over, although both come first.
  const ActionGroup group = {delay(50), paste("plain"), paste("{history}")};
  EXPECT_EQ(findPlaceholderAction(group), paste("{history}"));
}

struct SplitCase {
  QString text;
  qint64 maxLength;
  QStringList pieces;
};
class SplitLongTextTest : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitLongTextTest, CutsAtTheLastSpaceThatFitsElseHard) {
  EXPECT_EQ(splitLongText(GetParam().text, GetParam().maxLength), GetParam().pieces);
}
// With a limit of 4, "ab cdefghij" is first cut at the space after "ab", which is dropped. The
// rest has no space, so it is cut hard into "cdef" and "ghij". Text exactly as long as the limit
// stays whole: "exact" has 5 characters.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLongTextTest,
                         ::testing::Values(SplitCase{"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
                                           SplitCase{"abcdefghij", 4, {"abcd", "efgh", "ij"}},
                                           SplitCase{"exact", 5, {"exact"}},
                                           SplitCase{"ab cdefghij", 4, {"ab", "cdef", "ghij"}}));

TEST(SplitLongTextTest, ALengthBelowOneIsRefused) {
  // A limit of zero could never take a character off the text, so it is refused instead of
  // looping.
  EXPECT_THROW(splitLongText(QStringLiteral("abc"), 0), AutomationArgumentError);
}

struct IcdCase {
  QString code;
  QString formatted;
};
class FormatIcdTest : public ::testing::TestWithParam<IcdCase> {};
TEST_P(FormatIcdTest, PutsTheSideBeforeTheCertainty) {
  EXPECT_EQ(formatIcdForAlbis(GetParam().code), GetParam().formatted);
}
// One side and one certainty are kept: "M17.1 R V X L" gives R and V, while the unknown X and the
// second side L are dropped. Text that does not start with a code comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, FormatIcdTest,
                         ::testing::Values(IcdCase{"H90.0+G+L", "H90.0+L+G"},
                                           IcdCase{"J32.0+G", "J32.0+G"},
                                           IcdCase{"M17.1 R V X L", "M17.1+R+V"},
                                           IcdCase{"I10", "I10"},
                                           IcdCase{"keine Diagnose", "keine Diagnose"}));

TEST(JsonKeyEntriesTest, TheSampleCodeListInThePracticeFormat) {
  SendEachJsonKeyConfig config;
  config.albisIcdFormat = true;
  const QList<JsonKeyEntry> entries = extractJsonKeyEntries(samplePatientForm().icd, config);
  ASSERT_EQ(entries.size(), 3);
  // The code field carries the complete text to send, description first and code in braces, while
  // the description field keeps the plain wording.
  EXPECT_EQ(entries[0].code, "Chronische Sinusitis maxillaris {J32.0+G} ;");
  EXPECT_EQ(entries[1].code, "Schallleitungsschwerhörigkeit links {H90.0+L+G} ;");
  EXPECT_EQ(entries[2].code, "Allergische Rhinitis durch Pollen {J30.1+V} ;");
  EXPECT_EQ(entries[1].description, "Schallleitungsschwerhörigkeit links");
}

TEST(JsonKeyEntriesTest, FlagsShapeTheCodeAndQuotedContentIsUnquoted) {
  // A bare string or number in the list serves as the code itself, with an empty description.
  const QString list = QStringLiteral(R"([{"code": "H90.0+G+L"}, "I10", 7])");
  SendEachJsonKeyConfig codesOnly;
  codesOnly.extractIcdCodesOnly = true;
  SendEachJsonKeyConfig noPlus;
  noPlus.removePlusSigns = true;
  EXPECT_EQ(extractJsonKeyEntries(list, codesOnly),
            (QList<JsonKeyEntry>{{"H90.0", ""}, {"I10", ""}, {"7", ""}}));
  // Only the plus signs go; the letters keep their order, so "H90.0+G+L" becomes "H90.0GL".
  EXPECT_EQ(extractJsonKeyEntries(list, noPlus).front().code, "H90.0GL");
  // The content is a JSON string that holds a list as text, so it has to be parsed a second time.
  // In an object the key is the code and the value its description, with null read as empty.
  EXPECT_EQ(extractJsonKeyEntries(QStringLiteral(R"("[{\"code\": \"A\"}]")"), {}),
            (QList<JsonKeyEntry>{{"A", ""}}));
  EXPECT_EQ(extractJsonKeyEntries(QStringLiteral(R"({"J45.0": "Asthma", "I10": null})"), {}),
            (QList<JsonKeyEntry>{{"J45.0", "Asthma"}, {"I10", ""}}));
}

struct RefusalCase {
  QString content;
  QString message;
};
class JsonKeyRefusalTest : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(JsonKeyRefusalTest, NamesWhatIsWrong) {
  try {
    extractJsonKeyEntries(GetParam().content, {});
    FAIL() << "no error";
  } catch (const AutomationArgumentError& error) {
    EXPECT_TRUE(error.message().startsWith(GetParam().message)) << error.message().toStdString();
  }
}
// Byte positions count from 1 and point just past the end of cut-off input: "[1," has 3 bytes and
// fails at byte 4, and the last row has 20 and fails at byte 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonKeyRefusalTest,
    ::testing::Values(RefusalCase{"  ", "Content cannot be empty for JSON key extraction"},
                      RefusalCase{"[]", "JSON array cannot be empty"},
                      RefusalCase{"{}", "JSON object cannot be empty"},
                      RefusalCase{"42", "Content must be a JSON object or array"},
                      RefusalCase{"[1,", "Invalid JSON format: syntax error at byte 4"},
                      RefusalCase{"[{\"code\":\"Mustermann",
                                  "Invalid JSON format: syntax "
                                  "error at byte 21"}));

// Field text from the backend: a deeply nested list is refused, not read into a stack overflow.
TEST(JsonKeyExtractionTest, ADeeplyNestedListIsRefused) {
  // The brackets are balanced, so the depth is the only reason to refuse this text.
  const QString nested = QString(200'000, u'[') + QString(200'000, u']');
  try {
    extractJsonKeyEntries(nested, {});
    FAIL() << "no error";
  } catch (const AutomationArgumentError& error) {
    EXPECT_EQ(error.message(), "Invalid JSON format: nested deeper than 64 levels");
  }
}

TEST(MultiSendStrategyTest, AnInvalidRuleIsRefusedAndBlankContentRunsOnce) {
  SplitLongTextConfig none;
  none.maxLength = 0;
  try {
    applyMultiSendStrategy(QStringLiteral("text"), none);
    FAIL() << "no error";
  } catch (const AutomationArgumentError& error) {
    EXPECT_EQ(error.message(),
              "Invalid multi-send configuration: Max length must be greater than 0");
  }
  // Extracting keys from blank text would throw, as the refusal cases show; the strategy returns
  // it as one value instead, so the group still runs once.
  EXPECT_EQ(applyMultiSendStrategy(QStringLiteral(" "), SendEachJsonKeyConfig{}),
            QList<MultiSendValue>({QStringLiteral(" ")}));
}

TEST(GroupIndexesTest, EveryConfiguredGroupOnceAscending) {
  GroupExecutionConfig config;
  // Group 2 appears in both maps and must be listed once. Group 3 has only a skip condition and
  // still counts.
  config.groupConfigs = {{2, SplitLongTextConfig{}}, {0, SplitLongTextConfig{}}};
  config.groupSkipConditions = {{3, "{icd}"}, {2, "{history}"}};
  EXPECT_EQ(config.groupIndexes(), (QList<int>{0, 2, 3}));
}

}  // namespace
}  // namespace tirva::test
