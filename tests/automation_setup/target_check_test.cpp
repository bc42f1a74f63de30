// The edit dialog's numbers, what "Save Changes" writes, and the validation's report.
#include "app/automation_setup/target_check.h"
#include "app/automation_setup/target_edit_dialog_state.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Covers the edit dialog from the inside out. A validation's code, method and text are turned into
// a result line and details, typed fields are parsed into a TargetEdit and merged back into the
// stored JSON, and TargetEditDialogState joins these steps behind its properties and signals. No
// window is needed, because the dialog takes its validation as a callback that a test can supply
// or leave empty.
struct OutcomeCase {
  const char* name;
  int code;
  int method;
  std::optional<QString> text;
  const char* result;
  const char* details;
};

class ValidationOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ValidationOutcomes, ReportTheAnswerForTheMethod) {
  const ValidationOutcome outcome =
      validationOutcome(GetParam().code, GetParam().method, GetParam().text);
  EXPECT_EQ(outcome.result, GetParam().result);
  EXPECT_EQ(outcome.details, GetParam().details);
}

// Code 0 means found and the negative codes mean not found, but the method can override the
// message: -2 gives "Invalid parameters provided" for method 2 and the fallback text for method 3.
// An empty QString still counts as found and merely drops the Content line.
INSTANTIATE_TEST_SUITE_P(
    TargetEdit, ValidationOutcomes,
    ::testing::Values(
        // Method 3 reports its fallback whatever the code.
        OutcomeCase{"TreePathNotFound", -2, 3, std::nullopt, "❌ Target not found",
                    "Target not found with current method\nMethod 3 failed, automatic fallback "
                    "to Method 2 (coordinates) also failed\nTry re-recording the target"},
        OutcomeCase{"ElementMissing", -1, 0, std::nullopt, "❌ Target not found",
                    "Element not found in the target window"},
        OutcomeCase{"NoWindow", -2, 2, std::nullopt, "❌ Target not found",
                    "Invalid parameters provided"},
        OutcomeCase{"Failure", -3, 0, std::nullopt, "❌ Target not found",
                    "Target not found with current method"},
        OutcomeCase{"EmptyField", 0, 2, QString(), "✅ Target found successfully",
                    "Found using Method 2 (Coordinates)"},
        OutcomeCase{"Content", 0, 0, QStringLiteral("Husten"), "✅ Target found successfully",
                    "Found using Method 0 (AutomationId)\nContent: \"Husten\""},
        OutcomeCase{"TreePathFound", 0, 3, QStringLiteral("x"), "✅ Target found successfully",
                    "Found using Method 3 (Tree Path)\nContent: \"x\"\n(Tree path navigation "
                    "successful)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Parsing is all or nothing: one bad field leaves the whole result empty. "12a" is not shortened
// to 12 and "0x10" is refused even as a window handle, while negative coordinates pass and the
// spaces around the id survive.
TEST(TargetEdit, NumbersMustBeDecimalIntegersAndTheAutomationIdStaysAsTyped) {
  EXPECT_FALSE(parseTargetEdit("12a", "1", "0", "", 0));
  EXPECT_FALSE(parseTargetEdit("1", "", "0", "", 0));
  EXPECT_FALSE(parseTargetEdit("1", "2", "0x10", "", 0));
  EXPECT_EQ(parseTargetEdit("-5", "7", "123456789", " txtBefund ", 3),
            (TargetEdit{-5, 7, 123456789, QStringLiteral(" txtBefund "), 3}));
  EXPECT_EQ(numberOrZero("12a"), 0);
}

TEST(TargetEdit, SavingWritesTheFiveValuesAndKeepsTheRest) {
  const Json target = {
      {"friendlyName", "Befund"},
      {"nativeTarget", {{"x", 1}, {"pathLength", 2}, {"treePath", Json::array({{{"index", 1}}})}}}};
  const Json saved = withTargetEdit(target, {3, 4, 5, QStringLiteral("id"), 2});
  EXPECT_EQ(saved["friendlyName"], "Befund");
  // The path data stays although the edit selects method 2, so the merge must touch only the
  // edited keys and not rebuild nativeTarget.
  EXPECT_EQ(saved["nativeTarget"]["pathLength"], 2);
  EXPECT_EQ(saved["nativeTarget"]["treePath"], target["nativeTarget"]["treePath"]);
  EXPECT_EQ(saved["nativeTarget"]["x"], 3);
  EXPECT_EQ(saved["nativeTarget"]["hwnd"], 5);
  EXPECT_EQ(saved["nativeTarget"]["automationId"], "id");
  EXPECT_EQ(saved["nativeTarget"]["identificationMethod"], 2);
}

TEST(TargetEditDialog, UnparsableNumbersKeepTheDialogOpen) {
  TargetEditDialogState dialog(QStringLiteral("Befund"), Json{{"x", 10}}, {});
  int invalid = 0, closed = 0;
  QObject::connect(&dialog, &TargetEditDialogState::invalidNumbers, [&] { ++invalid; });
  QObject::connect(&dialog, &TargetEditDialogState::closed, [&] { ++closed; });
  // The record holds only x, so the missing hwnd is shown as "0" and not as a blank, which would
  // fail to parse on save.
  EXPECT_EQ(dialog.property("xText"), "10");
  EXPECT_EQ(dialog.property("hwndText"), "0");
  dialog.setProperty("xText", QStringLiteral("12a"));
  EXPECT_FALSE(dialog.save());
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(closed, 0);
}

TEST(TargetEditDialog, AStoredBrowserMethodStaysUnlessAnotherIsChosen) {
  TargetEditDialogState dialog(QStringLiteral("Feld"), Json{{"identificationMethod", 4}}, {});
  std::optional<TargetEdit> saved;
  QObject::connect(&dialog, &TargetEditDialogState::saved,
                   [&](const TargetEdit& edit) { saved = edit; });
  // Neither call moves the dialog off the stored 4: method 1 is not accepted as a choice, while 2
  // is accepted further down.
  dialog.setMethod(4);
  dialog.setMethod(1);
  EXPECT_EQ(dialog.method(), 4);
  ASSERT_TRUE(dialog.save());
  EXPECT_EQ(saved->identificationMethod, 4);
  dialog.setMethod(2);
  EXPECT_EQ(dialog.method(), 2);
}

TEST(TargetEditDialog, AValidationRunUsesTheFieldsAndReportsAThrownError) {
  std::optional<TargetEdit> asked;
  // The return type has to be spelled out, since a body that only throws would be deduced as void.
  TargetEditDialogState dialog(QStringLiteral("Feld"), Json{{"identificationMethod", 2}},
                               [&](const TargetEdit& edit) -> ValidationOutcome {
                                 asked = edit;
                                 throw std::runtime_error("boom");
                               });
  // Saving would refuse this text, but a validation reads it as 0 and still runs.
  dialog.setProperty("yText", QStringLiteral("x9"));
  dialog.validate();
  EXPECT_EQ(asked->y, 0);
  EXPECT_EQ(dialog.resultLine(), "❌ Validation failed");
  EXPECT_TRUE(dialog.details().startsWith("Error: "));
  // The running flag must be cleared on the exception path too, or the dialog would go on showing
  // a validation in progress.
  EXPECT_FALSE(dialog.validating());
}

}  // namespace
}  // namespace tirva
