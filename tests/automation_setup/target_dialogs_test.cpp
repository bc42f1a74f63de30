// The target menu of the setup page against the simulated practice system: the edit dialog's
// validation and save, and the target test's readings.
#include "tests/automation_setup/setup_screen_fixture.h"

#include "app/automation/target_info.h"
#include "app/automation_setup/target_edit_dialog_state.h"

#include <qcoro/qcorosignal.h>

namespace tirva::test {
namespace {

// Runs the setup page's target menu against a simulated desktop holding one practice window with
// one filled field. A test stores a configuration, opens the page and then either asks for a
// target test, whose answer arrives through testResultReady, or opens the edit dialog and works on
// its state. The window handle is shared between the simulation and the stored configuration, so
// closing the window makes the stored entry stale. Results and saves may arrive later, so they are
// awaited with waitUntil.
constexpr int kEscapeKey = 0x1B;

// Call openWith before testResult or editor, since both work on the opened page's state.
class TargetDialogsTest : public SetupScreenFixture {
protected:
  // The practice window with a filled "txtBefund" field, stored as the page's window, and
  // one target per entry of `targets`.
  void openWith(Json targets) {
    window = addPracticeWindow();
    desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                .automationId = u"txtBefund",
                                .value = u"Husten seit drei Tagen",
                                .bounds = {300, 300, 500, 330}});
    // The document is written before open(), so the page starts with these targets and with the
    // handle of the window just created.
    writeAutomationConfig({{"emrWindow",
                            {{"id", "emr_window"},
                             {"searchCriteria", "praxis"},
                             {"hwnd", window},
                             {"status", "valid"}}},
                           {"targets", std::move(targets)}});
    open();
  }
  static Json target(Json native, const char* type = "generic") {
    return {{"friendlyName", "Befund"},
            {"type", type},
            {"nativeTarget", std::move(native)},
            {"status", "valid"}};
  }
  QVariantMap testResult(const QString& id) {
    std::optional<QVariantMap> result;
    // Connected before testTarget is called, so that a result emitted during the call itself is
    // not missed.
    QObject::connect(state.get(), &SetupScreenState::testResultReady,
                     [&](const QVariantMap& shown) { result = shown; });
    state->testTarget(id);
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    // After a timeout the caller gets an empty map, so its own expectations fail instead of an
    // empty optional being read.
    return result.value_or(QVariantMap());
  }
  // Gives null when no dialog is open. Tests ask again each time instead of keeping the pointer,
  // because the dialog goes away after a save.
  TargetEditDialogState* editor() {
    return qobject_cast<TargetEditDialogState*>(state->editDialog());
  }

  desktop_sim::Handle window = 0;
};

TEST_F(TargetDialogsTest, ATestReadsTheFieldAfterFocusingTheWindowAndKeepsItOutOfTheLog) {
  openWith({{"befund", target({{"automationId", "txtBefund"}, {"identificationMethod", 0}})}});

  const QVariantMap result = testResult(QStringLiteral("befund"));
  EXPECT_TRUE(result["success"].toBool());
  EXPECT_EQ(result["text"], "Husten seit drei Tagen");
  EXPECT_EQ(result["targetName"], "Befund");
  // The field's content is patient data: it may reach the result shown to the user but not the
  // log.
  EXPECT_FALSE(log.contains(QStringLiteral("Husten")));
  // Each native record made for the reading must have been released again, so the count is back at
  // zero.
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

struct ReadingCase {
  const char* name;
  Json native;
  bool closeWindow;
  const char* text;
};

// The base fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TargetReadings : public TargetDialogsTest,
                       public ::testing::WithParamInterface<ReadingCase> {};

// Both cases are error texts, yet success is true: such a message travels in "text" like a normal
// reading, so callers cannot tell the two apart by the flag.
TEST_P(TargetReadings, AreShownAsTheSuccessDialogsText) {
  openWith({{"feld", target(GetParam().native)}});
  // Closed only after the page has opened, so the configuration still calls the window valid and
  // the test itself has to notice that it is gone.
  if (GetParam().closeWindow) desktop.closeWindow(window);

  const QVariantMap result = testResult(QStringLiteral("feld"));
  EXPECT_TRUE(result["success"].toBool());
  EXPECT_EQ(result["text"], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    SetupScreen, TargetReadings,
    ::testing::Values(
        ReadingCase{"RemovedBrowserMethod", Json{{"identificationMethod", 4}}, false,
                    "Error: Method 4 (CDP) has been removed. Use CDP automation mode instead."},
        ReadingCase{"ClosedWindow", Json{{"automationId", "txtBefund"}}, true,
                    "Error: EMR window not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// The point (50, 20) yields a target without text. That counts as a success with an empty "text",
// and the hint goes into "error", so a filled "error" does not mean failure here.
TEST_F(TargetDialogsTest, AnEmptyFieldIsFoundButReportedAsWithoutText) {
  openWith({{"leer",
             target({{"automationId", ""}, {"x", 50}, {"y", 20}, {"identificationMethod", 2}})}});

  const QVariantMap result = testResult(QStringLiteral("leer"));
  EXPECT_TRUE(result["success"].toBool());
  EXPECT_EQ(result["text"], "");
  EXPECT_EQ(result["error"], "Target found but contains no text content");
}

// Writes its own configuration because openWith would add a window. The warning is checked without
// waiting, so the refusal has to come before testTarget returns.
TEST_F(TargetDialogsTest, ATestWithoutAWindowIsRefused) {
  writeAutomationConfig({{"targets", {{"feld", target(Json::object())}}}});
  open();
  state->testTarget(QStringLiteral("feld"));
  EXPECT_TRUE(toasts.has("warning", "Please select EMR window first"));
}

TEST_F(TargetDialogsTest, TheEditDialogValidatesWhatItShowsAndSavesOnlyOnSave) {
  openWith({{"befund", target({{"automationId", "nirgends"}, {"identificationMethod", 0}})}});
  // Snapshot of the stored document, compared after two validations to show that trying out values
  // writes nothing.
  const Json before = storedDocument();

  state->editTarget(QStringLiteral("befund"));
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->title(), "Edit Befund");
  editor()->validate();
  EXPECT_EQ(editor()->resultLine(), "❌ Target not found");
  EXPECT_EQ(editor()->details(), "Element not found in the target window");

  // Changes only the dialog's field; the stored id is still "nirgends" when the second validation
  // finds the target.
  editor()->setProperty("automationId", QStringLiteral("txtBefund"));
  editor()->validate();
  EXPECT_EQ(editor()->resultLine(), "✅ Target found successfully");
  EXPECT_EQ(editor()->details(),
            "Found using Method 0 (AutomationId)\nContent: \"Husten seit drei Tagen\"");
  EXPECT_EQ(storedDocument(), before);

  ASSERT_TRUE(editor()->save());
  // A true return from save() does not yet mean the document is written, so the toast is awaited
  // before the store is read.
  ASSERT_TRUE(
      waitUntil([&] { return toasts.has("success", "Updated target properties for Befund"); }));
  EXPECT_EQ(storedDocument()["targets"]["befund"]["nativeTarget"]["automationId"], "txtBefund");
  ASSERT_TRUE(waitUntil([&] { return !state->editDialog(); }));
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

TEST_F(TargetDialogsTest, ReRecordingAPatientNameTargetArmsItsOwnCapture) {
  openWith({{"patient_name", target(Json::object(), "patient_name")}});

  state->editTarget(QStringLiteral("patient_name"));
  ASSERT_TRUE(editor());
  editor()->reRecord();
  EXPECT_EQ(state->captureType(), "patient_name");
  EXPECT_TRUE(transferHotkey.handler);
  // Ends the capture armed by reRecord, so that it is not still active when the fixture is torn
  // down.
  state->releaseCapture();
}

TEST_F(TargetDialogsTest, ATargetWithoutItsNativeRecordHasNoEditDialog) {
  openWith({{"alt", {{"friendlyName", "Alt"}}}});
  state->editTarget(QStringLiteral("alt"));
  EXPECT_FALSE(state->editDialog());
}

// A run that Escape cancelled (on the execution screen, say) is over when its monitor stopped:
// the test and the validation still find a target along its tree path.
TEST_F(TargetDialogsTest, AfterAnEscapedRunTheTestAndTheValidationFindATreePathTarget) {
  // One step, matching pathLength 1: the element of control type 50004, the UI Automation id for
  // an edit control, at index 1.
  const Json alongPath{{"identificationMethod", 3},
                       {"pathLength", 1},
                       {"treePath", Json::array({{{"controlType", 50004}, {"index", 1}}})}};
  openWith({{"befund", target(alongPath)}});
  // The key has to be down while the monitor runs, and settling the simulated clock gives the
  // monitor the chance to see it. It is released only after the monitor has stopped.
  desktop.setKeyDown(kEscapeKey, true);
  automation.startCancelMonitor();
  desktop.clock().settle();
  automation.stopCancelMonitor();
  desktop.setKeyDown(kEscapeKey, false);
  // The cancelled flag outlives the monitor. Without this precondition the readings below would
  // prove nothing about a leftover cancellation.
  ASSERT_TRUE(automation.isCancelled());

  EXPECT_EQ(testResult(QStringLiteral("befund"))["text"], "Husten seit drei Tagen");
  state->editTarget(QStringLiteral("befund"));
  ASSERT_TRUE(editor());
  editor()->validate();
  EXPECT_EQ(editor()->resultLine(), "✅ Target found successfully");
}

}  // namespace
}  // namespace tirva::test
