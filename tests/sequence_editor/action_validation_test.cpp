/*
 * Builds one action per table row, passes it to validationErrors and isValid, and compares the
 * messages word for word and in order. The rows vary the type, the target id and the JSON
 * parameters independently, so a row shows which of these a type asks for. No automation runs and
 * no state is shared between the rows.
 */
#include "app/sequence_editor/action_validation.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// One row: the parts of an action and the messages it must produce.
struct ValidationCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // Matched with its exact case: "ClickTarget" is reported as unknown although "clickTarget"
  // exists.
  const char* type;
  // No value and an empty string are both treated as a missing target, as the two click rows
  // without a target show.
  std::optional<QString> targetId;
  // "{}" stands for an action without parameters. Keys that the type does not use are ignored, so
  // a delay of 50 with a numeric skipIfEmpty stays valid.
  const char* parameters;  // JSON
  // Empty for a valid action. The order counts: the target message comes first, then the one for
  // the text, then the one for the timeout.
  QStringList errors;
};

class ActionValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ActionValidationTest, ListsTheMessagesOfItsTypeInOrder) {
  const ValidationCase& c = GetParam();
  // The last member, the preprocessing, stays unset, so the messages depend on the type, the
  // target and the parameters alone.
  const SequenceAction action{QString::fromLatin1(c.type), c.targetId, Json::parse(c.parameters),
                              std::nullopt};
  // Comparing whole lists catches a surplus message and a wrong order as well as a missing one.
  EXPECT_EQ(validationErrors(action), c.errors);
  // Ties the two functions together: an action counts as valid exactly when its list of messages
  // is empty.
  EXPECT_EQ(isValid(action), c.errors.isEmpty());
}

// Rows with this id have their target check satisfied, so they expect no message about the target.
const QString kTarget = QStringLiteral("field_1");

// A number is checked for its kind first and its range second: milliseconds "50" is not an
// integer, while 0 is one but not greater than 0. So the wait with timeout -5 gets the range
// message, after those for its target and search text. A vkCode of 13.5 is refused, yet -1 passes,
// as key codes have no lower limit here. An empty text is enough for a paste, whereas an empty
// sequence has a message of its own, distinct from the one for a sequence that is no string.
INSTANTIATE_TEST_SUITE_P(
    EveryType, ActionValidationTest,
    ::testing::Values(
        ValidationCase{"focusNeedsNothing", "ensureWindowFocus", std::nullopt, "{}", {}},
        ValidationCase{"ctrlAIsValidWithoutParameters", "sendCtrlA", std::nullopt, "{}", {}},
        ValidationCase{"clickWithoutTarget",
                       "clickTarget",
                       std::nullopt,
                       "{}",
                       {"Target ID is required for clickTarget action"}},
        ValidationCase{"clickWithEmptyTarget",
                       "clickTarget",
                       QString(),
                       "{}",
                       {"Target ID is required for clickTarget action"}},
        ValidationCase{"pasteMissingBothTargetFirst",
                       "pasteToTargetSimple",
                       std::nullopt,
                       "{}",
                       {"Target ID is required for pasteToTargetSimple action",
                        "Text parameter is required for pasteToTargetSimple action"}},
        ValidationCase{"verifiedPasteTextNotAText",
                       "pasteToTargetWithVerify",
                       kTarget,
                       R"({"text": 5})",
                       {"Text parameter is required for pasteToTargetWithVerify action"}},
        ValidationCase{
            "shiftInsertPasteComplete", "pasteShiftInsert", kTarget, R"({"text": ""})", {}},
        ValidationCase{"directPasteWithoutTarget",
                       "pasteToTargetDirect",
                       std::nullopt,
                       R"({"text": "x", "mode": 1})",
                       {"Target ID is required for pasteToTargetDirect action"}},
        ValidationCase{
            "focusedPasteEmptyTextIsValid", "pasteToFocused", std::nullopt, R"({"text": ""})", {}},
        ValidationCase{"focusedShiftInsertWithoutText",
                       "pasteToFocusedShiftInsert",
                       std::nullopt,
                       "{}",
                       {"Text parameter is required for pasteToFocusedShiftInsert action"}},
        ValidationCase{"sendKeyFractional",
                       "sendKey",
                       std::nullopt,
                       R"({"vkCode": 13.5})",
                       {"vkCode parameter (integer) is required for sendKey action"}},
        ValidationCase{"sendKeyChord", "sendKey", std::nullopt, R"({"vkCode": -1})", {}},
        ValidationCase{"keySequenceNotAText",
                       "sendKeySequence",
                       std::nullopt,
                       R"({"sequence": 1})",
                       {"sequence parameter (string) is required for sendKeySequence action"}},
        ValidationCase{"keySequenceEmpty",
                       "sendKeySequence",
                       std::nullopt,
                       R"({"sequence": ""})",
                       {"sequence cannot be empty for sendKeySequence action"}},
        ValidationCase{"delayAsText",
                       "delay",
                       std::nullopt,
                       R"({"milliseconds": "50"})",
                       {"milliseconds parameter (integer) is required for delay action"}},
        ValidationCase{"delayZero",
                       "delay",
                       std::nullopt,
                       R"({"milliseconds": 0})",
                       {"milliseconds must be greater than 0 for delay action"}},
        ValidationCase{"delayWithOtherKeysIgnored",
                       "delay",
                       std::nullopt,
                       R"({"milliseconds": 50, "skipIfEmpty": 3})",
                       {}},
        ValidationCase{"fieldChangeTimeoutZero",
                       "waitForFieldChange",
                       kTarget,
                       R"({"timeout": 0})",
                       {"timeout must be greater than 0 for waitForFieldChange action"}},
        ValidationCase{"fieldEmptyMissingAll",
                       "waitForFieldEmpty",
                       std::nullopt,
                       "{}",
                       {"Target ID is required for waitForFieldEmpty action",
                        "timeout parameter (integer) is required for waitForFieldEmpty action"}},
        ValidationCase{"partialTextWaitMissingAll",
                       "waitForTargetContainsPartialText",
                       std::nullopt,
                       R"({"timeout": -5})",
                       {"Target ID is required for waitForTargetContainsPartialText action",
                        "searchText parameter is required for waitForTargetContainsPartialText "
                        "action",
                        "timeout must be greater than 0 for waitForTargetContainsPartialText "
                        "action"}},
        ValidationCase{"clipboardWithoutText",
                       "setClipboardText",
                       std::nullopt,
                       "{}",
                       {"text parameter is required for setClipboardText action"}},
        ValidationCase{"partialTextCheckMissingAll",
                       "targetContainsPartialText",
                       std::nullopt,
                       "{}",
                       {"Target ID is required for targetContainsPartialText action",
                        "searchText parameter is required for targetContainsPartialText "
                        "action"}},
        ValidationCase{"verifyWithoutExpectedText",
                       "verifySimple",
                       std::nullopt,
                       R"({"text": "x"})",
                       {"expectedText parameter is required for verifySimple action"}},
        ValidationCase{"unknownTypeNeverValid",
                       "ClickTarget",
                       kTarget,
                       R"({"text": "x"})",
                       {"Unknown action type: ClickTarget"}}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tirva
