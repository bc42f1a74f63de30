/*
 * Checks how a flat list of actions becomes groups, each with its own multi-send rule and skip
 * condition, and how the result is put into words. The model splits the sequence at delays such as
 * 123, 223 and 1023 ms, holds one settings entry for each group, takes over a stored configuration
 * and builds a new one from the settings. Validation is called with hand-made groups and rules, so
 * a case can name an index that no group has. The remaining tests pin the toast and summary texts
 * and the insertion of a placeholder into a skip expression.
 */
#include "app/sequence_execution/group_configuration_model.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

SequenceAction groupAction(const char* type, Json parameters = Json::object(),
                           std::optional<QString> target = std::nullopt) {
  return SequenceAction{QString::fromLatin1(type), std::move(target), std::move(parameters), {}};
}
SequenceAction paste(const char* text) {
  return groupAction("pasteToTargetSimple", {{"text", text}}, QStringLiteral("befund"));
}
// The grouping tests use this as the boundary between two groups; in the summary test it is an
// ordinary action of a group.
SequenceAction separator(int ms = 123) {
  return groupAction("delay", {{"milliseconds", ms}});
}

TEST(GroupConfigurationModelTest, SeparatorsNeverMakeAnEmptyGroup) {
  // A leading, a doubled and a trailing separator surround two pastes: only the stretches that
  // hold an action count, so two groups remain, not five.
  const GroupConfigurationModel model(
      {separator(), paste("a"), separator(223), separator(), paste("b"), separator()});
  ASSERT_EQ(model.groups().size(), 2);
  EXPECT_EQ(model.settings().size(), 2);
  EXPECT_TRUE(GroupConfigurationModel({separator(), separator(1023)}).groups().isEmpty());
}

TEST(GroupConfigurationModelTest, BuildsOnlyChosenRulesAndUntrimmedSkipExpressions) {
  GroupConfigurationModel model({paste("{a}"), separator(), paste("{b}"), separator(), paste("c")});
  // settingsOf gives access to the model's own entry, so these assignments are what buildConfig
  // reads below.
  model.settingsOf(0).executionType = SplitLongTextConfig::kType;
  model.settingsOf(0).maxLength = 80;
  model.settingsOf(1).executionType = SendEachJsonKeyConfig::kType;
  model.settingsOf(1).extractIcdCodesOnly = true;
  // Two blanks are not the empty string: the expression is neither trimmed nor dropped, and it
  // comes out as a condition.
  model.settingsOf(2).skipExpression = QStringLiteral("  ");
  const GroupExecutionConfig config = model.buildConfig();
  EXPECT_EQ(config.groupConfigs.value(0), MultiSendConfig(SplitLongTextConfig{80}));
  // The flags stand in the order removePlusSigns, extractIcdCodesOnly, albisIcdFormat; only the
  // second was set above.
  EXPECT_EQ(config.groupConfigs.value(1),
            MultiSendConfig(SendEachJsonKeyConfig{false, true, false}));
  // Rules and skip conditions are separate maps: group 2 has a condition but no rule, so it
  // appears in one of them only.
  EXPECT_FALSE(config.groupConfigs.contains(2));
  EXPECT_EQ(config.groupSkipConditions, (QMap<int, QString>{{2, QStringLiteral("  ")}}));
  EXPECT_FALSE(GroupConfigurationModel({paste("x")}).buildConfig().hasEntries());
}

TEST(GroupConfigurationModelTest, StoredSettingsBeyondTheGroupsAreDropped) {
  GroupExecutionConfig stored;
  stored.groupConfigs.insert(0, SendEachJsonKeyConfig{true, false, true});
  // Index 5 has no counterpart in a model of two groups, whose indexes are 0 and 1. The skip
  // condition stored under 5 meets the same end.
  stored.groupConfigs.insert(5, SplitLongTextConfig{10});
  stored.groupSkipConditions.insert(1, QStringLiteral("{therapy}"));
  stored.groupSkipConditions.insert(5, QStringLiteral("{x}"));
  GroupConfigurationModel model({paste("{a}"), separator(), paste("{b}")});
  model.applyStored(stored);
  EXPECT_EQ(model.settings().at(0).executionType, SendEachJsonKeyConfig::kType);
  EXPECT_TRUE(model.settings().at(0).albisIcdFormat);
  // The stored rule for group 0 is of the other type and carries no length, so the setting stays
  // at its default of 255.
  EXPECT_EQ(model.settings().at(0).maxLength, 255);
  EXPECT_EQ(model.settings().at(1).skipExpression, "{therapy}");
  const GroupExecutionConfig rebuilt = model.buildConfig();
  // The entries under index 5 do not come back on building, so saving after a shortened sequence
  // also cleans the stored configuration.
  EXPECT_EQ(rebuilt.groupConfigs.keys(), QList<int>{0});
  EXPECT_EQ(rebuilt.groupSkipConditions.keys(), QList<int>{1});
}

// One rule placed at a zero-based group index. The same index is the key under which the message
// is expected.
struct ValidationCase {
  const char* name;
  MultiSendConfig rule;
  int index;
  QString message;  // empty: valid
};

class GroupValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(GroupValidationTest, NamesWhatKeepsTheGroupFromRunning) {
  // Group 1 holds a placeholder (in any parameter, braces in any order); group 2 has none.
  const QList<ActionGroup> groups{
      {groupAction("clickTarget"), groupAction("sendKeySequence", {{"sequence", "}x{"}})},
      {paste("plain text")}};
  GroupExecutionConfig config;
  config.groupConfigs.insert(GetParam().index, GetParam().rule);
  const QMap<int, QString> messages = validateGroupConfig(config, groups);
  if (GetParam().message.isEmpty()) {
    EXPECT_TRUE(messages.isEmpty());
  } else {
    // The whole map is compared, so a second message, or one under another group, fails the case
    // too.
    EXPECT_EQ(messages, (QMap<int, QString>{{GetParam().index, GetParam().message}}));
  }
}

// The case noPlaceholderBeforeLength breaks two rules at once, a length of 0 and a group without
// placeholders; only the placeholder message is expected, so that check has to come first. The
// case outOfRange uses index 2 against two groups, the first index past the end; its message gives
// the index as it is, while the placeholder message counts groups from one.
INSTANTIATE_TEST_SUITE_P(
    Rules, GroupValidationTest,
    ::testing::Values(
        ValidationCase{"valid", SplitLongTextConfig{1}, 0, {}},
        ValidationCase{"zeroLength", SplitLongTextConfig{0}, 0,
                       "Max length must be greater than 0"},
        ValidationCase{"bothFlags", SendEachJsonKeyConfig{true, true, false}, 0,
                       "Cannot enable both \"Remove plus signs\" and \"Extract ICD codes only\" "
                       "simultaneously"},
        ValidationCase{"noPlaceholderBeforeLength", SplitLongTextConfig{0}, 1,
                       "Group 2 has multi-send configuration but no actions with placeholders"},
        ValidationCase{"outOfRange", SplitLongTextConfig{10}, 2, "Group index 2 is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupConfigurationTextsTest, ToastsNameTheGroupsAndCounts) {
  // Keys are zero-based and the text counts from one: 0 and 2 become Group 1 and Group 3.
  EXPECT_EQ(validationFailureText({{0, "A"}, {2, "B"}}),
            "Configuration validation failed:\nGroup 1: A\nGroup 3: B");
  GroupExecutionConfig config;
  config.groupSkipConditions.insert(0, "{x}");
  // A count of zero is left out of the sentence altogether, as is the "and" that would join it.
  EXPECT_EQ(savedConfigurationText(config), "Sequence saved with 1 skip conditions");
  config.groupConfigs.insert(1, SplitLongTextConfig{});
  EXPECT_EQ(savedConfigurationText(config),
            "Sequence saved with 1 configured groups and 1 skip conditions");
  config.groupSkipConditions.clear();
  EXPECT_EQ(savedConfigurationText(config), "Sequence saved with 1 configured groups");
}

TEST(GroupConfigurationTextsTest, TheSummaryDescribesEveryAction) {
  // Exactly 30 characters, 26 letters and 4 digits, the longest text shown whole. One more
  // character makes 31, which is cut to its first 27 plus three dots, 30 again.
  const QString text30 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
  // Key code 13 has a name, 112 is shown as its number, and an action without a code reads
  // Unknown. A click without a target says so, and an action type with no wording of its own
  // appears under its type name.
  EXPECT_EQ(configurationGroupSummary(
                {paste(text30.toUtf8().constData()),
                 groupAction("pasteToTargetWithVerify", {{"text", (text30 + "4").toStdString()}}),
                 groupAction("clickTarget", Json::object(), QStringLiteral("anamnese")),
                 groupAction("clickTarget"), groupAction("sendKey", {{"vkCode", 13}}),
                 groupAction("sendKey", {{"vkCode", 112}}), groupAction("sendKey"), separator(500),
                 groupAction("ensureWindowFocus")}),
            "Paste \"" + text30 + "\", Paste \"" + text30.left(27) +
                "...\", Click anamnese, Click target, Key Enter, Key 112, Key Unknown, "
                "Delay 500ms, ensureWindowFocus");
}

}  // namespace
}  // namespace tirva

namespace tirva {
namespace {

// The selection before the insertion, with -1 for none, and the single caret position expected
// after it.
struct InsertCase {
  const char* name;
  QString text;
  qsizetype base;
  qsizetype extent;
  QString result;
  qsizetype caret;
};

class SkipPlaceholderInsertTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(SkipPlaceholderInsertTest, PutsOneBlankBeforeThePlaceholderWhereNeeded) {
  const TextEditingValue value =
      insertSkipPlaceholder(GetParam().text, GetParam().base, GetParam().extent, "{therapy}");
  EXPECT_EQ(value.text, GetParam().result);
  // Base and extent must both equal the caret: the selection is collapsed behind the placeholder.
  EXPECT_EQ(value.selectionBase, GetParam().caret);
  EXPECT_EQ(value.selectionExtent, GetParam().caret);
}

// A blank is added only after a character that is not one, and not at the start of the text. The
// placeholder has 9 characters, so "a" gives 1 + 1 + 9 = 11 and the middle case 3 + 9 = 12. In
// rangeStays the selected "ab" is kept and the placeholder goes before it.
INSTANTIATE_TEST_SUITE_P(
    Selections, SkipPlaceholderInsertTest,
    ::testing::Values(InsertCase{"afterOneLetter", "a", 1, 1, "a {therapy}", 11},
                      InsertCase{"afterABlank", "a ", 2, 2, "a {therapy}", 11},
                      InsertCase{"noSelectionAppends", "x", -1, -1, "x {therapy}", 11},
                      InsertCase{"emptyText", "", -1, -1, "{therapy}", 9},
                      InsertCase{"rangeStays", "ab cd", 0, 2, "{therapy}ab cd", 9},
                      InsertCase{"middle", "ab cd", 3, 3, "ab {therapy}cd", 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkipPlaceholderInsertTest, TheMenuListsTheFormPlaceholdersSorted) {
  const QStringList choices = skipPlaceholderChoices();
  ASSERT_FALSE(choices.isEmpty());
  EXPECT_TRUE(choices.contains("{therapy}"));
  EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end()));
}

}  // namespace
}  // namespace tirva
