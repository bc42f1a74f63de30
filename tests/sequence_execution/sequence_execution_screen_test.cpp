// The execution screen's state: opening, group choice, the run and its failures, cancelling.
#include "app/config/execution_log_file.h"

#include "tests/sequence_execution/execution_fixture.h"
#include "tests/support/held_calls.h"

#include <QDir>

namespace tirva::test {
namespace {

// The status is only the expected beginning of the text, because a loading error goes on with
// details of its own.
struct OpeningCase {
  const char* name;
  Json sequence;
  ExecutionState state;
  QString status;
  bool groupChoice;
  bool playEnabled;
};

// The fixture already derives from the test base class, so the parameter comes in through the bare
// interface; TestWithParam would bring that base in a second time.
class SequenceExecutionOpening : public SequenceExecutionScreenTest,
                                 public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(SequenceExecutionOpening, ShowsTheSavedSequenceAndItsGroups) {
  save(GetParam().sequence);
  SequenceExecutionScreenState& state = open();
  EXPECT_TRUE(state.isInitialized());
  EXPECT_EQ(state.state(), GetParam().state);
  EXPECT_TRUE(state.statusText().startsWith(GetParam().status)) << state.statusText().toStdString();
  EXPECT_EQ(state.groupChoiceShown(), GetParam().groupChoice);
  EXPECT_EQ(state.playEnabled(), GetParam().playEnabled);
  // Each group starts out selected, also where the choice is not shown.
  EXPECT_EQ(state.selectedGroups().size(), state.groups().size());
}

// A delay counts as an action, hence 2 actions in oneGroup, but a single group leaves nothing to
// choose. In unreadableAction the type is a number where a string is needed: the screen is
// initialized all the same and ends up without a sequence.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceExecutionOpening,
    ::testing::Values(OpeningCase{"empty", Json::array(), ExecutionState::noSequence,
                                  "No sequence saved", false, false},
                      OpeningCase{"oneGroup", Json::array({clickOn("anamnese"), pause(123)}),
                                  ExecutionState::ready, "Ready to execute 2 actions", false, true},
                      OpeningCase{"unreadableAction", Json::array({Json{{"type", 5}}}),
                                  ExecutionState::noSequence, "Error loading sequence: ", false,
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceExecutionScreenTest, ThreeGroupsAreAllChosenAndDeselectingAllBlocksPlay) {
  // The two pauses in a row form one boundary, so the six steps make three groups.
  save(Json::array({clickOn("anamnese"), pause(123), clickOn("diagnose"), pause(223), pause(223),
                    step("ensureWindowFocus", Json::object())}));
  SequenceExecutionScreenState& state = open();
  ASSERT_TRUE(state.groupChoiceShown());
  EXPECT_EQ(state.groupTitle(), "Select Groups to Execute (3 of 3 selected)");

  state.deselectAll();
  EXPECT_EQ(state.groupTitle(), "Select Groups to Execute (0 of 3 selected)");
  // Play with nothing selected only warns: the state stays ready and no start is written to the
  // log.
  state.play();
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().kind, "warning");
  EXPECT_EQ(toasts.shown.first().title, "Please select at least one group to execute.");
  EXPECT_EQ(state.state(), ExecutionState::ready);
  EXPECT_FALSE(executionLog().contains("EXECUTION START"));

  // Selecting one group before all of them shows that it is not counted twice: the title says 3 of
  // 3, not 4.
  state.setGroupSelected(2, true);
  state.selectAll();
  EXPECT_EQ(state.groupTitle(), "Select Groups to Execute (3 of 3 selected)");
}

TEST_F(SequenceExecutionScreenTest, ARunPastesTheSamplePatientIntoTheChosenGroupOnly) {
  save(kTwoGroups);
  SequenceExecutionScreenState& state = open();
  // Indexes are zero-based, so this leaves out the first group, whose field must still be empty
  // after the run.
  state.setGroupSelected(0, false);
  playToEnd();
  EXPECT_EQ(state.state(), ExecutionState::completed) << state.statusText().toStdString();
  EXPECT_EQ(state.statusText(), "Execution complete");
  EXPECT_EQ(practice->field(u"anamnese"), u"");
  EXPECT_EQ(practice->field(u"diagnose"), sample(&PatientFormData::diagnosis));
  const QString log = executionLog();
  EXPECT_TRUE(log.contains("=== EXECUTION START ==="));
  EXPECT_TRUE(log.contains("Sequence contains 5 actions"));
  // The title names the patient: only the handle is logged.
  EXPECT_TRUE(log.contains("Target window found: \"[redacted]\" (Handle: 0x"));
  // The log outlives the run, so patient data from the window title must not get into it.
  EXPECT_FALSE(log.contains("Mustermann"));
  EXPECT_TRUE(state.logShown());
}

TEST_F(SequenceExecutionScreenTest, AFailureNamesItsStepCountedFromOne) {
  // The first step works and the second fails. Its index is 1, which the status shows as step 2.
  save(Json::array({step("ensureWindowFocus", Json::object()), clickOn("nirgends")}));
  SequenceExecutionScreenState& state = open();
  playToEnd();
  EXPECT_EQ(state.state(), ExecutionState::failed);
  EXPECT_TRUE(state.statusText().startsWith("Execution failed at step 2: "))
      << state.statusText().toStdString();
  // Play stays possible after a failure.
  EXPECT_TRUE(state.playEnabled());
}

// The message is what the user sees, the log line what is kept. They differ for a window that is
// not running, where only the log quotes the criteria.
struct WindowCase {
  const char* name;
  Json emrWindow;
  QString message;
  QString logLine;
};

class SequenceExecutionWindow : public SequenceExecutionScreenTest,
                                public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SequenceExecutionWindow, ARunWithoutItsWindowFailsBeforeAnyAction) {
  save(kTwoGroups, GetParam().emrWindow);
  SequenceExecutionScreenState& state = open();
  playToEnd();
  EXPECT_EQ(state.state(), ExecutionState::failed);
  EXPECT_EQ(state.statusText(), GetParam().message);
  EXPECT_TRUE(executionLog().contains(GetParam().logLine));
  // An untouched field shows that the run stopped before its first paste.
  EXPECT_EQ(practice->field(u"anamnese"), u"");
}

// The cases fail at successive stages: no window is configured, one is configured without
// criteria, and one has criteria that no open window meets.
INSTANTIATE_TEST_SUITE_P(
    Windows, SequenceExecutionWindow,
    ::testing::Values(WindowCase{"none", Json(nullptr), "No target window configured",
                                 "ERROR: No target window configured"},
                      WindowCase{"noCriteria", Json{{"status", "valid"}},
                                 "No search criteria for EMR window in configuration",
                                 "ERROR: No search criteria for EMR window in configuration"},
                      WindowCase{"notRunning", Json{{"searchCriteria", "Anderes PVS"}},
                                 "EMR window not found. Make sure it is running.",
                                 "ERROR: EMR window not found with criteria: \"Anderes PVS\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceExecutionScreenTest, EscapeCancelsOnlyARunningTest) {
  save(kTwoGroups);
  // Its outcome stays open until the test sets it, so the run can be watched while it is
  // executing.
  HeldExecutor held;
  SequenceExecutionScreenState& state = open(nullptr, &held);
  // Outside a run the key is reported as not handled and leaves no cancel request behind, which
  // could otherwise hit the next run.
  EXPECT_FALSE(state.handleEscape());
  EXPECT_FALSE(sequenceCancelRequested());
  EXPECT_EQ(state.state(), ExecutionState::ready);

  state.play();
  ASSERT_EQ(state.state(), ExecutionState::executing);
  EXPECT_FALSE(state.playEnabled());
  EXPECT_TRUE(state.handleEscape());
  // Escape only raises the request. The screen goes on executing until the executor delivers its
  // result.
  EXPECT_TRUE(sequenceCancelRequested());
  // The failing index 1 is zero-based and appears as step 2 in the status.
  held.outcome.setValue(ExecutionResult::failure("Cancelled by user", 1, std::nullopt));
  ASSERT_TRUE(waitUntil([&] { return state.state() == ExecutionState::failed; }));
  EXPECT_EQ(state.statusText(), "Execution failed at step 2: Cancelled by user");
  EXPECT_EQ(held.runs, 1);
}

TEST_F(SequenceExecutionScreenTest, ClosingTheScreenCancelsItsRunAndDropsItsResult) {
  save(kTwoGroups);
  HeldExecutor held;
  open(nullptr, &held).play();
  ASSERT_EQ(screen->state(), ExecutionState::executing);
  // The route goes first and the state is disposed after it, as when a user closes the screen in
  // the middle of a run.
  navigator.pop();
  screen->dispose();
  EXPECT_TRUE(sequenceCancelRequested());
  held.outcome.setValue(ExecutionResult::succeeded(std::nullopt));
  // Gives the late result its chance to arrive; without this the next check would pass even if the
  // result were still waiting.
  QCoreApplication::processEvents();
  // The state keeps its last value: a success that arrives after disposal must not change a closed
  // screen.
  EXPECT_EQ(screen->state(), ExecutionState::executing);
}

// A run that fails in an unforeseen way is logged, also when its screen has closed meanwhile;
// only a screen still shown says so.
TEST_F(SequenceExecutionScreenTest, AnUnexpectedFailureOfTheRunIsLoggedAndShown) {
  save(kTwoGroups);
  HeldExecutor held;
  SequenceExecutionScreenState& state = open(nullptr, &held);
  state.play();
  ASSERT_EQ(state.state(), ExecutionState::executing);
  // The outcome carries an exception here instead of a failed result, so there is no step to name
  // and the status takes the other wording.
  held.outcome.setError(std::make_exception_ptr(std::runtime_error("executor lost")));
  ASSERT_TRUE(waitUntil([&] { return state.state() == ExecutionState::failed; }));
  EXPECT_EQ(state.statusText(), "Unexpected error: executor lost");
  EXPECT_TRUE(executionLog().contains("UNEXPECTED ERROR: executor lost"))
      << executionLog().toStdString();
}

TEST_F(SequenceExecutionScreenTest, AnUnexpectedFailureAfterTheScreenClosedIsStillLogged) {
  save(kTwoGroups);
  HeldExecutor held;
  open(nullptr, &held).play();
  ASSERT_EQ(screen->state(), ExecutionState::executing);
  // The screen is closed before the error arrives, so from here on only the log can be checked.
  leavePage(screen, [&] { navigator.pop(); });
  held.outcome.setError(std::make_exception_ptr(std::runtime_error("executor lost")));
  // The entry is written some time after the error is set, so the log is read again until it
  // appears.
  EXPECT_TRUE(waitUntil([&] { return executionLog().contains("UNEXPECTED ERROR: executor lost"); }))
      << executionLog().toStdString();
}

TEST_F(SequenceExecutionScreenTest, AMissingLibraryOffersARetryThatSucceedsOnceItIsThere) {
  save(kTwoGroups);
  // Nothing lies at this path yet, so the first attempt to load the library fails.
  const QString file = folder.filePath(QStringLiteral("libuidrive_native.so"));
  NativeAutomationService library(file);
  SequenceExecutionScreenState& state = open(&library);
  EXPECT_EQ(state.state(), ExecutionState::failed);
  EXPECT_FALSE(state.isInitialized());
  EXPECT_TRUE(state.retryShown());
  EXPECT_TRUE(
      state.statusText().startsWith("Failed to initialize Automation Service: Failed to "
                                    "load "))
      << state.statusText().toStdString();
  // Play before a successful start only shows an error; it neither runs nor throws.
  state.play();
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().kind, "error");
  EXPECT_EQ(toasts.shown.first().title, "Automation service not initialized. Please retry.");

  // The built library is put at the very path the service was given, so the same service object
  // can succeed on the retry.
  ASSERT_TRUE(QFile::copy(QStringLiteral(UIDRIVE_LIBRARY_FILE), file));
  state.retryInitialization();
  // The retry ends later than the call, so its result is awaited. The saved sequence is loaded as
  // well by then, since the state becomes ready.
  ASSERT_TRUE(waitUntil([&] { return state.state() == ExecutionState::ready; }));
  EXPECT_TRUE(state.isInitialized());
  EXPECT_FALSE(state.retryShown());
  library.dispose();
}

// Notepad by its full path in the Windows folder: a notepad.exe in the working folder never runs.
TEST_F(SequenceExecutionScreenTest, TheLogOpensInNotepadWithItsPathAsTheOnlyArgument) {
  save(kTwoGroups);
  SequenceExecutionScreenState& state = open();
  state.openLog();
  // Without a log file no program is started at all; the error comes from the check before it.
  EXPECT_TRUE(started.isEmpty());
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().title, "Failed to open log file: no such file");

  // Writing a line creates the log file, which is all the second attempt needs.
  appendExecutionLogLine(clock.now(), QStringLiteral("INFO: run"));
  state.openLog();
  // The program and its argument are recorded as one string joined by a blank, so a further
  // argument would show up here.
  EXPECT_EQ(started, QStringList{QDir::toNativeSeparators("C:/Windows/System32/notepad.exe") +
                                 u' ' + QDir::toNativeSeparators(automationLogPath())});
  // From here on the start itself is reported as failed, although the file exists, which leads to
  // the second error text.
  programStarts = false;
  state.openLog();
  ASSERT_EQ(toasts.shown.size(), 2);
  EXPECT_EQ(toasts.shown.last().kind, "error");
  EXPECT_EQ(toasts.shown.last().title, "Failed to open log file: notepad could not be started");
}

TEST_F(SequenceExecutionScreenTest, BackToConfigurationClosesTheScreenAndBackToSetupLeavesHome) {
  save(kTwoGroups);
  open().backToConfiguration();
  EXPECT_EQ(navigator.current()->name, "/automatisierung/sequence-builder");
  // The first part closed the execution screen, so its route is pushed again before a new one is
  // opened.
  navigator.push(kRoute);
  open().backToAutomation();
  EXPECT_EQ(navigator.current()->name, "/automatisierung/setup");
  // A single pop from setup reaches home, which shows that the builder and the execution screen
  // were removed from between them.
  navigator.pop();
  EXPECT_EQ(navigator.current()->name, "/home");
}

}  // namespace
}  // namespace tirva::test
