/*
 * Checks the editor's form logic directly on ActionEditorState, without any QML. A state starts
 * from no action or from a stored one, together with the known targets and a position that is
 * handed back on saving. Choosing a type comes first, since it sets the defaults and clears what
 * was entered for the type before. Setters then fill in the parameters, the target, the skip
 * condition and the preprocessing, and the tests compare isFormValid, the error texts and the
 * action that buildAction or save produces.
 */
#include "app/sequence_editor/action_editor_state.h"

#include "app/sequence_editor/action_catalog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QList<ActionTargetChoice> kEditorTargets{{"field_1", "Befundfeld"}, {"field_2", "Diagnosen"}};

// Returns the catalogue position that chooseTypeIndex expects, or -1 if the type is not listed.
int editorTypeIndexOf(const QString& type) {
  for (int i = 0; i < actionTypeCatalog().size(); ++i)
    if (actionTypeCatalog()[i].type == type) return i;
  return -1;
}

// Builds an action without preprocessing. The parameters are JSON text, so a malformed literal
// makes the parse throw and the test fail.
SequenceAction action(const char* type, std::optional<QString> target, const char* parameters) {
  return {QString::fromLatin1(type), std::move(target), Json::parse(parameters), std::nullopt};
}

TEST(ActionEditorStateTest, DelayStartsAtFiftyAndZeroCannotBeSaved) {
  ActionEditorState editor(std::nullopt, kEditorTargets, 0);
  EXPECT_FALSE(editor.isFormValid());
  EXPECT_EQ(editor.fieldError("type"), "Please select an action type");
  editor.chooseType("delay");
  EXPECT_EQ(editor.numberTextOf("milliseconds"), "50");
  EXPECT_TRUE(editor.isFormValid());
  EXPECT_EQ(editor.buildAction(), action("delay", std::nullopt, R"({"milliseconds": 50})"));
  editor.setNumberText("milliseconds", "0");
  EXPECT_FALSE(editor.isFormValid());
  EXPECT_EQ(editor.fieldError("milliseconds", "0"), "Please enter a valid positive number");
  // Text that is no whole number keeps the last value.
  editor.setNumberText("milliseconds", "12a");
  editor.setNumberText("milliseconds", "");
  EXPECT_EQ(editor.numberTextOf("milliseconds"), "0");
}

TEST(ActionEditorStateTest, SendKeyNeedsAKeyOfTheTable) {
  ActionEditorState editor(std::nullopt, kEditorTargets, 0);
  editor.chooseTypeIndex(editorTypeIndexOf("sendKey"));
  EXPECT_EQ(editor.keyIndex(), -1);
  EXPECT_FALSE(editor.isFormValid());
  EXPECT_EQ(editor.fieldError("vkCode"), "Please select a key");
  // The table is addressed by position, but the action stores the key's code, and codes may be
  // negative: choosing the entry with code -2 must save -2, not its index.
  editor.chooseKeyIndex(keyChoiceIndex(-2));
  EXPECT_TRUE(editor.isFormValid());
  EXPECT_EQ(editor.buildAction().parameters, Json::parse(R"({"vkCode": -2})"));

  // No entry of the table has the code 999, so the stored action opens with no key selected and
  // cannot be saved until one is chosen.
  ActionEditorState edited(action("sendKey", std::nullopt, R"({"vkCode": 999})"), kEditorTargets,
                           3);
  EXPECT_TRUE(edited.editing());
  EXPECT_EQ(edited.keyIndex(), -1);
  EXPECT_FALSE(edited.isFormValid());
}

TEST(ActionEditorStateTest, ChoosingAnotherTypeDropsTextTargetAndSkipCondition) {
  ActionEditorState editor(std::nullopt, kEditorTargets, 0);
  editor.chooseType("pasteToTargetSimple");
  editor.chooseTargetIndex(1);
  editor.setText("text", "{history}");
  editor.setSkipEnabled(true);
  editor.setSkipExpression("{history}");
  EXPECT_TRUE(editor.isFormValid());
  // The new type needs a target as well, yet the earlier choice of field_2 is not carried over and
  // has to be made again.
  editor.chooseType("clickTarget");
  EXPECT_EQ(editor.selectedTargetId(), std::nullopt);
  EXPECT_FALSE(editor.skipEnabled());
  EXPECT_EQ(editor.skipExpression(), "");
  editor.chooseTargetIndex(0);
  // The empty parameters show that neither the text nor a "skipIfEmpty" is left over from the
  // paste action.
  EXPECT_EQ(editor.buildAction(), action("clickTarget", "field_1", "{}"));
}

TEST(ActionEditorStateTest, TextParametersMustNotBeEmptyAndAreSavedUntrimmed) {
  ActionEditorState editor(std::nullopt, kEditorTargets, 0);
  editor.chooseType("pasteToTargetWithVerify");
  editor.chooseTargetIndex(0);
  EXPECT_FALSE(editor.isFormValid());
  EXPECT_EQ(editor.fieldError("text"), "Please enter text");
  editor.setText("text", " Befund: {findings} ");
  EXPECT_TRUE(editor.isFormValid());
  // The spaces around the text are saved as typed, and the 500 ms timeout is a default that the
  // test never entered. The preview sample below is trimmed, unlike the saved text.
  EXPECT_EQ(editor.buildAction().parameters.dump(),
            R"({"text":" Befund: {findings} ","timeoutMs":500})");
  EXPECT_EQ(editor.previewSampleContent(), "Befund: {findings}");
}

TEST(ActionEditorStateTest, SkipConditionIsSavedOnlyWhileSwitchedOnAndValid) {
  ActionEditorState editor(std::nullopt, kEditorTargets, 0);
  editor.chooseType("pasteToFocused");
  editor.setText("text", "{icd}");
  editor.setSkipEnabled(true);
  EXPECT_EQ(editor.skipExpressionError(), "Please enter a placeholder expression");
  EXPECT_FALSE(editor.isFormValid());
  // The highest index allowed is 3, so 4 is refused just beyond the limit and makes the whole form
  // invalid.
  editor.setSkipExpression("{icd[4]}");
  EXPECT_EQ(editor.skipExpressionError(), "Array index must be between 0 and 3");
  EXPECT_FALSE(editor.isFormValid());
  // Unlike the text parameter, the skip expression is trimmed: " {icd[0]} " is saved as
  // "{icd[0]}".
  editor.setSkipExpression(" {icd[0]} ");
  EXPECT_TRUE(editor.isFormValid());
  EXPECT_EQ(editor.buildAction().parameters.dump(), R"({"text":"{icd}","skipIfEmpty":"{icd[0]}"})");
  editor.setSkipEnabled(false);
  EXPECT_EQ(editor.skipExpressionError(), "");
  // Switching the condition off removes the key from the parameters altogether, and it also
  // silences the expression's error.
  EXPECT_EQ(editor.buildAction().parameters.dump(), R"({"text":"{icd}"})");
}

TEST(ActionEditorStateTest, AnEditedActionKeepsParametersTheCatalogueDoesNotList) {
  // "mode" stands for a whole number the editor has no input for but must not lose. "skipIfEmpty"
  // is taken up by the skip switch, which is therefore on from the start.
  SequenceAction stored = action("pasteToTargetDirect", "field_2",
                                 R"({"text": "{diagnosis}", "mode": 1, "flag": true,
                                     "skipIfEmpty": "{diagnosis}"})");
  stored.preprocessingConfig = NewlineReplacementConfig{" / "};
  ActionEditorState editor(stored, kEditorTargets, 4);
  EXPECT_EQ(editor.targetIndex(), 1);
  EXPECT_TRUE(editor.skipEnabled());
  EXPECT_TRUE(editor.isFormValid());
  QSignalSpy saved(&editor, &ActionEditorState::saved);
  editor.save();
  ASSERT_EQ(saved.count(), 1);
  const auto result = saved.first().at(0).value<SequenceAction>();
  // Other kinds of values ("flag") are not kept, as the editor has no input for them.
  EXPECT_EQ(result.parameters.dump(),
            R"({"text":"{diagnosis}","mode":1,"skipIfEmpty":"{diagnosis}"})");
  EXPECT_EQ(result.preprocessingConfig, PreprocessingConfig(NewlineReplacementConfig{" / "}));
  EXPECT_EQ(saved.first().at(1).toInt(), 4);
}

TEST(ActionEditorStateTest, ATargetMustBeOneThatIsRecorded) {
  // The stored target "gone" cannot be judged while the targets are loading. Once they arrive
  // without it, nothing is selected and the form is invalid, rather than another target being
  // taken silently.
  ActionEditorState loading(action("clickTarget", "gone", "{}"), std::nullopt, 0);
  EXPECT_TRUE(loading.targetsLoading());
  loading.setTargets(kEditorTargets);
  EXPECT_FALSE(loading.targetsLoading());
  EXPECT_EQ(loading.targetIndex(), -1);
  EXPECT_FALSE(loading.isFormValid());
  EXPECT_EQ(loading.fieldError("target"), "Please select a target");
  loading.chooseTargetIndex(0);
  EXPECT_TRUE(loading.isFormValid());
}

TEST(ActionEditorStateTest, ThePreprocessingPanelTakesPartInTheForm) {
  ActionEditorState editor(std::nullopt, kEditorTargets, 0);
  editor.chooseType("setClipboardText");
  editor.setText("text", "{icd}");
  // Preprocessing that is enabled without a type blocks the form. Choosing the type is enough to
  // make it valid again, before a delimiter is set.
  editor.preprocessing()->setEnabled(true);
  EXPECT_FALSE(editor.isFormValid());
  editor.preprocessing()->chooseType("join_json_keys");
  EXPECT_TRUE(editor.isFormValid());
  editor.preprocessing()->setDelimiter(", ");
  // Only the delimiter was entered, so the suffix mode none and the two empty strings are what the
  // panel supplies for untouched inputs.
  EXPECT_EQ(editor.buildAction().preprocessingConfig,
            PreprocessingConfig(JoinJsonKeysConfig{", ", IcdSuffixMode::none, "", ""}));
  EXPECT_EQ(editor.validationErrors(), QStringList());
}

TEST(ActionEditorStateTest, TargetsAreNamedByTheirFriendlyName) {
  const Json targets = Json::parse(R"({
    "befund": {"friendlyName": "Befundfeld", "type": "generic"},
    "unnamed": {"type": "generic"},
    "blank": {"friendlyName": ""}})");
  // A target whose friendly name is missing or empty is shown under its key. The choices keep the
  // order of the JSON text: sorted by key, "blank" would come before "unnamed".
  EXPECT_EQ(actionTargetChoices(targets),
            (QList<ActionTargetChoice>{
                {"befund", "Befundfeld"}, {"unnamed", "unnamed"}, {"blank", "blank"}}));
  // An array has no target keys to offer, so it gives an empty list and not an error.
  EXPECT_TRUE(actionTargetChoices(Json::array()).isEmpty());
}

}  // namespace
}  // namespace tirva
