/*
 * Runs whole sequences against a simulated desktop and checks what the practice window's fields,
 * the clipboard, the result and the log hold afterwards. The fixture writes an automation config,
 * opens the window and wires the executor to the library, the config loader and the window search.
 * run() starts the coroutine and drives it to its end. Two clocks take part: the ManualClock,
 * which run() moves on for the application's own waiting, and desktop.clock(), on which tests
 * schedule events during a run, such as a key press or a window that is opened again.
 */
#include "app/automation/automation_cache_service.h"
#include "app/automation/native_sequence_executor.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/detection/patient_detection.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/preferences_store.h"
#include "tests/automation/library_fixture.h"
#include "tests/automation/simulated_practice_system.h"
#include "tests/support/automation_config_file.h"
#include "tests/support/run_task.h"

namespace tirva::test {
namespace {

// Windows virtual-key code of Escape, the key that cancels a run.
constexpr int kEscapeKey = 0x1B;

// The tests use one word in three places: as key among the config's targets, as automation id here
// and as the field name asked of the practice window.
Json target(const char* automationId) {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", "valid"},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}
// Without a target the key is still written, as null, which is the form a stored action has.
Json step(const char* type, const Json& parameters, const char* targetId = nullptr) {
  return {{"type", type},
          {"targetId", targetId ? Json(targetId) : Json(nullptr)},
          {"parameters", parameters}};
}
Json pasteInto(const char* targetId, const char* text) {
  return step("pasteToTargetSimple", {{"text", text}}, targetId);
}
Json clickOn(const char* targetId) {
  return step("clickTarget", Json::object(), targetId);
}
// Short pauses fill up a sequence. 123 is special: a delay of that length separates two groups.
Json pause(int ms) {
  return step("delay", {{"milliseconds", ms}});
}

// Members are built in the order they are declared and refer to earlier ones, so the clock, the
// window search, the loader and the cache must stay above the executor.
class SequenceExecutorTest : public LibraryFixture {
protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // The path is reset before APPDATA points into the test's folder, and again in TearDown, so
    // that no test works with another's config.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
    // The third target has a CSS selector and no automation id, for the case in which a native run
    // meets a browser target.
    writeAutomationConfig({{"targets",
                            {{"anamnese", target("anamnese")},
                             {"diagnose", target("diagnose")},
                             {"browserFeld",
                              {{"status", "valid"},
                               {"cssSelector", "#diagnose"},
                               {"nativeTarget", {{"identificationMethod", 4}}}}}}}});
    practice.emplace(desktop);
    ASSERT_EQ(automation.initializeAutomation(), 0);
  }
  void TearDown() override {
    resetConfigPathForTesting();
    LibraryFixture::TearDown();
  }

  // Runs the sequence, moving the application's clock on while the run waits on it.
  ExecutionResult run(const Json& actions, std::optional<GroupExecutionConfig> groups = {},
                      std::optional<QSet<int>> selected = {}) {
    QList<SequenceAction> sequence;
    for (const Json& action : actions) sequence.append(SequenceAction::fromJson(action));
    SequenceRunInputs inputs;
    inputs.formData = samplePatientForm();
    inputs.selectedGroups = std::move(selected);
    std::optional<ExecutionResult> result;
    // The lambda needs a name that outlives the task: a coroutine lambda keeps its captures in the
    // closure object, not in the coroutine frame.
    const auto runner = [&]() -> QCoro::Task<> {
      result =
          co_await executor.executeSequence(sequence, practice->window(), true, groups, inputs);
    };
    QCoro::Task<> running = runner();
    // Gives up after 200 rounds of 50 ms, ten seconds of application time, so a run that hangs
    // fails the expectation below instead of blocking the test. Events are handled before the
    // clock moves, so the run can get on with whatever is already due.
    for (int i = 0; i < 200 && !result; ++i) {
      QCoreApplication::processEvents();
      if (!result) clock.advance(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(result.has_value());
    // Gives the caller a result to read even when the run did not finish.
    return result.value_or(ExecutionResult{});
  }
  // An unreadable log gives an empty list, in which nothing is found. A check that a line is
  // missing therefore needs another beside it that some line is there.
  QStringList executionLog() const {
    QFile file(automationLogPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
      if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
    return lines;
  }
  bool logged(const QString& text) const {
    for (const QString& line : executionLog())
      if (line.contains(text)) return true;
    return false;
  }
  // The pointer to member picks the form field. The text is prepared for an unknown gender, so a
  // gender block would come out as six spaces.
  std::u16string sample(QString PatientFormData::*field) const {
    return preparePasteText(samplePatientForm().*field, std::nullopt).toStdU16String();
  }

  std::optional<SimulatedPracticeSystem> practice;  // opened once the desktop was reset
  ManualClock clock;
  Desktop windowsDesktop{createSimulatedNativeDesktop(desktop)};
  WindowUtils windows{windowsDesktop, automation};
  AutomationConfigLoader loader{clock};
  AutomationDataService data{clock, loader};
  int refreshes = 0;
  // Looks the practice window up anew by its title and counts the call. Executor and cache both
  // reach it through a lambda, so refreshes is the sum over the two.
  std::function<QCoro::Task<EMRInfo>()> detect = [this]() -> QCoro::Task<EMRInfo> {
    ++refreshes;
    EMRInfo info;
    if (const auto found = windows.findWindow(QStringLiteral("Praxis - Akte"))) {
      info.windowHandle = found->hwnd;
      info.isValid = true;
    } else {
      info.errorMessage = QStringLiteral("EMR window not found");
    }
    co_return info;
  };
  AutomationCacheService cache{automation, loader, windows, [this] { return detect(); }, clock};
  // When false, the executor is told no settle time and cannot know from the desktop when its last
  // keys have arrived.
  bool desktopTellsKeySettle = true;
  // Takes the shared services, the target cache and two questions to the desktop: the clipboard's
  // text and the time that keys need to settle.
  NativeSequenceExecutor executor{
      {automation, data, windows, [this] { return detect(); }, clock},
      cache,
      {[this] { return windowsDesktop.clipboardText(); },
       [this] {
         return desktopTellsKeySettle ? windowsDesktop.keyInputSettleTime() : std::nullopt;
       }}};
};

TEST_F(SequenceExecutorTest, FiveActionsPasteTheHistoryAndTheJoinedCodesIntoTheirFields) {
  Json joined = pasteInto("diagnose", "{icd}");
  // Turns the three sample entries into one text: their codes, joined by "; ", without the
  // descriptions.
  joined["preprocessingConfig"] = {{"type", "join_json_keys"}, {"delimiter", "; "}};
  // The simple paste goes to whatever has the focus: each field is clicked first.
  const ExecutionResult result =
      run({step("ensureWindowFocus", Json::object()), clickOn("anamnese"),
           pasteInto("anamnese", "{history}"), clickOn("diagnose"), joined});

  ASSERT_TRUE(result.success) << result.toString().toStdString();
  EXPECT_EQ(practice->field(u"anamnese"), sample(&PatientFormData::history));
  EXPECT_EQ(practice->field(u"diagnose"), u"J32.0+G; H90.0+G+L; J30.1+V");
  // Log lines number the actions from 1, whereas failedStepIndex counts from 0.
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(logged(QStringLiteral("EXECUTED Action %1: ").arg(i)));
  EXPECT_TRUE(logged("EXECUTION SUMMARY: Total actions: 5, Executed: 5, Skipped: 0"));
  // Target records come from the native library and must all be given back by the end of the run.
  EXPECT_EQ(liveTargetInfoRecords(), 0);
  // The click has already loaded the record, and the paste into the same field takes it from the
  // cache.
  EXPECT_TRUE(log.contains("[CACHE HIT] Reusing TargetInfo for anamnese"));
  // The pasted texts reach no log, only their lengths.
  const QString history = samplePatientForm().history.left(30);
  for (const QString& line : executionLog() + log.lines())
    EXPECT_FALSE(line.contains(history) || line.contains("Sinusitis")) << line.toStdString();
}

// One action that has to fail, and the message the run then reports.
struct FailureCase {
  const char* name;
  Json third;
  QString message;
};
class SequenceFailureTest : public SequenceExecutorTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SequenceFailureTest, TheThirdActionFailingEndsTheRunThere) {
  // The field does contain "Befund", so the search for that word in "fehlt" has to fail because of
  // the target, not because of the text.
  practice->setField(u"anamnese", u"Befund unauffällig");
  // Two harmless steps come before the failing one, and one after it that must not run.
  const ExecutionResult result = run({pause(1), pause(1), GetParam().third, pause(1)});

  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.errorMessage, GetParam().message);
  EXPECT_EQ(result.failedStepIndex, 2);
  // A step that answers with an error still counts as executed: three of four.
  EXPECT_TRUE(logged("EXECUTION SUMMARY: Total actions: 4, Executed: 3, Skipped: 0"));
  EXPECT_FALSE(logged("EXECUTED Action 4"));
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

// GoogleTest builds the test name from each case's name, so that name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceFailureTest,
    ::testing::Values(
        FailureCase{"unknownTarget", step("clickTarget", Json::object(), "fehlt"),
                    "Target not found for action: clickTarget"},
        FailureCase{"unknownType", step("sendCtrlA", Json::object()),
                    "Invalid parameter for action: sendCtrlA"},
        FailureCase{"browserTarget", step("clickTarget", Json::object(), "browserFeld"),
                    "System error for action: clickTarget"},
        FailureCase{"textNotFound",
                    step("targetContainsPartialText", {{"searchText", "nirgends"}}, "anamnese"),
                    "Text not found in target for action: targetContainsPartialText"},
        FailureCase{"textCheckedInAnUnknownTarget",
                    step("targetContainsPartialText", {{"searchText", "Befund"}}, "fehlt"),
                    "Target not found for action: targetContainsPartialText"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceExecutorTest, AMistypedParameterIsAFailureWithItsSummaryLine) {
  const ExecutionResult result = run({pause(1), step("delay", {{"milliseconds", "zehn"}})});

  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.errorMessage->startsWith("Unexpected error: "))
      << result.toString().toStdString();
  EXPECT_EQ(result.failedStepIndex, 1);
  // Unlike a step that reports an error, one whose parameter cannot be read is not counted: the
  // second step fails and one is executed.
  EXPECT_TRUE(logged("EXECUTION SUMMARY: Total actions: 2, Executed: 1, Skipped: 0"));
}

TEST_F(SequenceExecutorTest, AnUnexpectedErrorOfATransformedActionLogsItsStack) {
  Json broken = step("delay", {{"milliseconds", "zehn"}});
  // The transformation sends the error down the path that logs TRANSFORMATION_UNEXPECTED_ERROR;
  // without it the same delay ends as a plain unexpected error.
  broken["preprocessingConfig"] = {{"type", "join_json_keys"}, {"delimiter", "; "}};
  // Json::array makes a list of one; plain braces around a single Json may be taken as a copy of
  // it.
  const ExecutionResult result = run(Json::array({broken}));

  ASSERT_FALSE(result.success);
  EXPECT_TRUE(
      logged("TRANSFORMATION_UNEXPECTED_ERROR: Action[0] delay - Unexpected "
             "transformation failure: "));
  const QString marker = QStringLiteral("TRANSFORMATION_UNEXPECTED_ERROR_STACK: ");
  QString stack;
  for (const QString& line : executionLog()) {
    const qsizetype at = line.indexOf(marker);
    if (at < 0) continue;
    const qsizetype from = at + marker.size();
    // The stack lies between the marker and the last " | Result: " of the line, so the same words
    // inside the stack would not cut it short.
    stack = line.mid(from, line.lastIndexOf(QStringLiteral(" | Result: ")) - from);
  }
  EXPECT_FALSE(stack.isEmpty());
  // The log writes this text when there is no stack, so a non-empty entry alone would prove
  // nothing.
  EXPECT_NE(stack, QStringLiteral("(no stack)"));
}

TEST_F(SequenceExecutorTest, EscapeDuringTheSecondActionCancelsBeforeTheThird) {
  // Falls into the 500 ms pause, since the first pause lasts only 1 ms. The key stays down, so it
  // can still be seen when that pause is over.
  desktop.clock().at(desktop.clock().nowMs() + 100,
                     [this] { desktop.setKeyDown(kEscapeKey, true); });
  const ExecutionResult result = run({pause(1), pause(500), pasteInto("anamnese", "{history}")});

  EXPECT_EQ(result.errorMessage, "Cancelled by user");
  // The second step still counts as executed; the run stops before the step at index 2, which
  // leaves the field empty.
  EXPECT_EQ(result.failedStepIndex, 2);
  EXPECT_EQ(practice->field(u"anamnese"), u"");
  EXPECT_TRUE(logged("EXECUTION SUMMARY: Total actions: 3, Executed: 2, Skipped: 0"));
}

TEST_F(SequenceExecutorTest, AWindowOpenedAgainMidRunIsFoundOnceAndUsedFromThenOn) {
  const desktop_sim::Handle first = practice->window();
  // Opens the window anew halfway through the 100 ms pause, so the handle the run started with is
  // out of date by the first click.
  desktop.clock().at(desktop.clock().nowMs() + 50, [this] { practice->recreate(); });
  const ExecutionResult result =
      run({pause(100), clickOn("anamnese"), pasteInto("anamnese", "{history}"), clickOn("diagnose"),
           pasteInto("diagnose", "{diagnosis}")});

  ASSERT_TRUE(result.success) << result.toString().toStdString();
  EXPECT_NE(practice->window(), first);
  // One search is enough: the two clicks and two pastes that follow share the new handle.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(practice->field(u"anamnese"), sample(&PatientFormData::history));
  EXPECT_EQ(practice->field(u"diagnose"), sample(&PatientFormData::diagnosis));
  EXPECT_TRUE(log.contains(QStringLiteral("[HWND_RETRY] Window refreshed, new handle: ") +
                           QString::number(practice->window())));
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

TEST_F(SequenceExecutorTest, MultiSendPastesEachSampleCodeInThePracticeFormat) {
  SendEachJsonKeyConfig codes;
  codes.albisIcdFormat = true;
  GroupExecutionConfig groups;
  // Groups count from 0 here: the steps before pause(123) are group 0, and the click and paste
  // after it are group 1, which is repeated once per code.
  groups.groupConfigs = {{1, codes}};
  const ExecutionResult result =
      run({clickOn("anamnese"), pasteInto("anamnese", "{history}"), pause(123), clickOn("diagnose"),
           pasteInto("diagnose", "{icd}")},
          groups);

  ASSERT_TRUE(result.success) << result.toString().toStdString();
  EXPECT_TRUE(
      logged("MULTI-SEND: Starting group 1 execution with 3 iterations using "
             "SendEachJsonKeyConfig"));
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(logged(QStringLiteral("MULTI-SEND: Completed group 1 iteration %1 of 3").arg(i)));
  EXPECT_TRUE(logged("MULTI-SEND: Completed group 1 execution - all 3 iterations successful"));
  EXPECT_TRUE(logged("All groups executed (none skipped)"));
  // Each iteration clicks (placing the caret after the text) and pastes its one code.
  EXPECT_EQ(practice->field(u"diagnose"),
            u"Chronische Sinusitis maxillaris {J32.0+G} ;"
            u"Schallleitungsschwerhörigkeit links {H90.0+L+G} ;"
            u"Allergische Rhinitis durch Pollen {J30.1+V} ;");
}

TEST_F(SequenceExecutorTest, GroupsLeftOutByTheChoiceCountAsSkipped) {
  // The choice holds index 1, the middle group. The skip lines count groups from 1 and so name 1
  // and 3, while the MULTI-SEND lines use the index itself.
  const ExecutionResult result = run({pause(1), pause(1), pause(123), clickOn("anamnese"),
                                      pasteInto("anamnese", "{history}"), pause(123), pause(1)},
                                     std::nullopt, QSet<int>{1});

  ASSERT_TRUE(result.success) << result.toString().toStdString();
  EXPECT_TRUE(logged("Group 1 skipped (not selected)"));
  EXPECT_TRUE(logged("Group 3 skipped (not selected)"));
  // Seven steps: two executed, three skipped in the outer groups (2 + 1), and two separators that
  // count in neither number.
  EXPECT_TRUE(logged("EXECUTION SUMMARY: Total actions: 7, Executed: 2, Skipped: 3"));
  EXPECT_EQ(practice->field(u"anamnese"), sample(&PatientFormData::history));
}

// The run pastes through the clipboard; what the doctor had copied is there again afterwards,
// unless the sequence's purpose is to leave a text on the clipboard.
TEST_F(SequenceExecutorTest, TheDoctorsClipboardTextIsBackAfterTheRun) {
  // The second row fails on an unknown target after it has pasted, so the clipboard must come back
  // on failure as well.
  const struct {
    const char* name;
    Json actions;
    bool succeeds;
    std::u16string clipboardAfter;
  } cases[] = {
      {"pasted", Json::array({clickOn("anamnese"), pasteInto("anamnese", "{history}")}), true,
       u"Notiz vom Vormittag"},
      {"failed after a paste",
       Json::array({clickOn("anamnese"), pasteInto("anamnese", "{history}"), clickOn("fehlt")}),
       false, u"Notiz vom Vormittag"},
      {"left for the doctor", Json::array({step("setClipboardText", {{"text", "Zum Einfügen"}})}),
       true, u"Zum Einfügen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the doctor's text again, as the run before may have left another one.
    desktop.setClipboard(u"Notiz vom Vormittag");
    const ExecutionResult result = run(c.actions);
    EXPECT_EQ(result.success, c.succeeds) << result.toString().toStdString();
    EXPECT_EQ(desktop.clipboardText(), c.clipboardAfter);
  }
}

// A practice system that handles its keys 50 ms late reads the clipboard only then: the text
// it pastes is this consultation's, never what the doctor had copied before (possibly another
// patient's), and the doctor's text comes back only once the keys have arrived. A verified paste
// into a field that already shows the text (a resend) or a blank of it proves nothing before
// its keys have changed the field.
TEST_F(SequenceExecutorTest, APracticeSystemThatHandlesKeysLatePastesThisConsultationsText) {
  const std::u16string earlier = u"Befund von Frau Keller";
  const std::u16string history = sample(&PatientFormData::history);
  const QString kNotRestored = QStringLiteral("[SEQUENCE] Clipboard not restored");
  const Json verified = step("pasteToTargetWithVerify", {{"text", "{history}"}}, "anamnese");
  // A verified paste sees the field change and so knows that its keys have arrived; it needs no
  // settle time. A plain paste depends on the desktop for that. In the last row the desktop does
  // not tell, and the clipboard keeps this consultation's text.
  const struct {
    const char* name;
    Json paste;
    std::u16string shownBefore;
    bool desktopTellsSettle;
    bool clipboardRestored;
  } cases[] = {
      {"a plain paste, settle time known", pasteInto("anamnese", "{history}"), u"", true, true},
      {"a verified paste", verified, u"", false, true},
      {"a verified paste, resent", verified, history, false, true},
      {"a verified paste after a blank", verified, u" ", false, true},
      {"a plain paste, settle time unknown", pasteInto("anamnese", "{history}"), u"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    practice->setField(u"anamnese", c.shownBefore);
    desktop.setKeyDeliveryDelay(50);
    desktopTellsKeySettle = c.desktopTellsSettle;
    desktop.setClipboard(earlier);
    // The captured log runs on through the rows, so each row compares against the number of lines
    // found here.
    const qsizetype notRestoredBefore = log.lines().filter(kNotRestored).size();
    const ExecutionResult result = run(Json::array({clickOn("anamnese"), c.paste}));
    EXPECT_TRUE(result.success) << result.toString().toStdString();
    // Moves the simulated desktop well past the 50 ms delay, so a clipboard restored too early
    // would show up in the field.
    desktop.clock().advance(200);  // every key still under way arrives
    // The paste goes behind the text already shown, so the resend row ends with the history twice.
    EXPECT_EQ(practice->field(u"anamnese"), c.shownBefore + history);
    EXPECT_EQ(desktop.clipboardText(), c.clipboardRestored ? earlier : history);
    EXPECT_EQ(log.lines().filter(kNotRestored).size() - notRestoredBefore,
              c.clipboardRestored ? 0 : 1);
  }
}

// Keys later than the verified paste waits: the paste fails, and the doctor's text comes back
// only after the desktop's settle time, once the run's keys have pasted this consultation's.
TEST_F(SequenceExecutorTest, AVerifiedPasteWhoseKeysComeTooLateFailsAndKeepsTheClipboardTillThen) {
  const std::u16string earlier = u"Befund von Frau Keller";
  const std::u16string history = sample(&PatientFormData::history);
  practice->setField(u"anamnese", history);
  // Longer than the 300 ms the paste waits. The field already holds the history, and seeing it
  // there must not pass for success.
  desktop.setKeyDeliveryDelay(800);
  desktop.setClipboard(earlier);

  const ExecutionResult result = run(Json::array(
      {step("pasteToTargetWithVerify", {{"text", "{history}"}, {"timeoutMs", 300}}, "anamnese")}));

  EXPECT_EQ(result.errorMessage, "System error for action: pasteToTargetWithVerify");
  desktop.clock().advance(1000);
  // The second copy proves that the clipboard still held this consultation's text when the late
  // keys were handled.
  EXPECT_EQ(practice->field(u"anamnese"), history + history);
  EXPECT_EQ(desktop.clipboardText(), earlier);
}

// A record window whose name and insurance fields have no automation id: the detection finds
// them along their tree paths.
class CancelledRunTest : public SequenceExecutorTest {
protected:
  void SetUp() override {
    // The base fixture comes first because it opens the practice window and starts the automation;
    // the record window is a second one beside it.
    SequenceExecutorTest::SetUp();
    const desktop_sim::Handle record =
        desktop.addWindow({.title = u"Kartei", .className = u"TKartei"});
    desktop.setWindowBounds(record, {0, 600, 400, 800});
    // The three edit fields lie one below the other, at 610, 640 and 670, inside the window's
    // range of 600 to 800.
    int top = 610;
    for (const char16_t* shown : {u"Mustermann", u"Erika", u"Privat"}) {
      desktop.addElement(record, {.controlType = desktop_sim::kEditControlType,
                                  .className = u"TEdit",
                                  .value = shown,
                                  .bounds = {10, top, 210, top + 20}});
      top += 30;
    }
    // The last path step counts the window's edit fields from 1: 1 is the surname, 2 the first
    // name, 3 the insurance.
    const auto alongPath = [](int index) {
      return Json{
          {"status", "valid"},
          {"nativeTarget",
           {{"identificationMethod", 3},
            {"pathLength", 2},
            {"treePath",
             Json::array({{{"controlType", 50032}, {"className", "TKartei"}, {"index", 1}},
                          {{"controlType", 50004}, {"className", "TEdit"}, {"index", index}}})}}}};
    };
    // Takes the place of the config that the base fixture wrote; "anamnese" is listed again
    // because the cancelled run has a paste into it.
    writeAutomationConfig(
        {{"emrWindow", {{"id", "emr_window"}, {"searchCriteria", "Kartei"}, {"status", "valid"}}},
         {"targets",
          {{"anamnese", target("anamnese")},
           {"nachname", alongPath(1)},
           {"vorname", alongPath(2)},
           {"insurance_type", alongPath(3)}}},
         {"patientNameConfig",
          {{"targetIds", {"nachname", "vorname"}}, {"concatenationString", ", "}}}});
  }

  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  // Works on the same library object as the executor, so whatever a cancelled run leaves there
  // would reach the detection.
  PatientDetection detection{{clock, preferences, loader, windowsDesktop, automation}};
};

// Escape ends the run; the hotkey pressed afterwards reads the whole name and the insurance as
// they are, not a part of the name from the targets a cancel left readable, nor "GKV".
TEST_F(CancelledRunTest, TheHotkeyAfterAnEscapedRunReadsEveryTarget) {
  desktop.clock().at(desktop.clock().nowMs() + 100,
                     [this] { desktop.setKeyDown(kEscapeKey, true); });
  const ExecutionResult result = run({pause(1), pause(500), pasteInto("anamnese", "{history}")});
  ASSERT_EQ(result.errorMessage, "Cancelled by user");
  // The key is let go before the detection starts; otherwise Escape would still be held down while
  // the targets are read.
  desktop.setKeyDown(kEscapeKey, false);

  const EMRInfo info = runTask(detection.validator.extractEMRInfo(true));
  ASSERT_TRUE(info.isValid) << info.errorMessage.toStdString();
  // Surname and first name, joined by the configured ", ". If one of the two targets were not
  // read, part of the name would be missing.
  EXPECT_EQ(info.patientName, "Mustermann, Erika");
  EXPECT_EQ(info.insuranceType, "Privat");
}

}  // namespace
}  // namespace tirva::test
