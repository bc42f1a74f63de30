/*
 * Runs the saved sequence against the configured window and shows its progress as one state with
 * an optional message. initialize() brings up the automation service and then loads the sequence,
 * which ends in ready or noSequence. From ready, completed or failed, play() starts execute(),
 * which checks the preconditions, fetches the group configuration and lets run() find the window
 * and drive the executor. State changes go through setState(), and the coroutines test their guard
 * after a wait before using the screen again. Escape and disposal only request a cancel; the
 * executor's return ends the run.
 */
#include "app/sequence_execution/sequence_execution_screen_state.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/sequence_cancel.h"
#include "app/automation/sequence_executor.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/emr_window_config.h"
#include "app/config/execution_log_file.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/sequence_execution/automation_routes.h"
#include "app/sequence_execution/execution_group_summary.h"
#include "app/ui/toast_sink.h"

#include <QDebug>

#include <algorithm>

namespace tirva {
namespace {

QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

QString toString(ExecutionState state) {
  // The enum value is the index, so the names must follow the order of ExecutionState, and a new
  // state needs its name at the same position.
  static const char* const names[] = {"noSequence", "initializing", "ready",
                                      "executing",  "completed",    "failed"};
  return QStringLiteral("ExecutionState.") + QString::fromLatin1(names[static_cast<int>(state)]);
}

SequenceExecutionScreenState::SequenceExecutionScreenState(SequenceExecutionServices& services)
    : ScreenState(services.navigation, services.language), services_(services) {}

QString SequenceExecutionScreenState::stateName() const {
  // Cuts the prefix off again: "ExecutionState.ready" becomes "ready".
  return toString(state_).mid(QStringLiteral("ExecutionState.").size());
}

QString SequenceExecutionScreenState::statusText() const {
  switch (state_) {
    case ExecutionState::noSequence:
      // A message is present here when loading failed, so a read error is told apart from a
      // sequence that was never saved.
      return errorMessage_.value_or(QStringLiteral("No sequence saved"));
    case ExecutionState::initializing:
      return QStringLiteral("Initializing Automation Service...");
    case ExecutionState::ready:
      return QStringLiteral("Ready to execute %1 actions").arg(actions_.size());
    case ExecutionState::executing:
      return QStringLiteral("Executing...");
    case ExecutionState::completed:
      return QStringLiteral("Execution complete");
    case ExecutionState::failed:
      return errorMessage_.value_or(QStringLiteral("Execution failed"));
  }
  return {};
}

// Completed and failed count as well, so a sequence can be run again without reloading it.
bool SequenceExecutionScreenState::playEnabled() const {
  return state_ == ExecutionState::ready || state_ == ExecutionState::completed ||
         state_ == ExecutionState::failed;
}

bool SequenceExecutionScreenState::logShown() const {
  return state_ == ExecutionState::completed || state_ == ExecutionState::failed;
}

// A single group leaves nothing to choose. execute() and run() use the same limit of two, so the
// three places have to change together.
bool SequenceExecutionScreenState::groupChoiceShown() const {
  return groups_.size() >= 2 && playEnabled();
}

QString SequenceExecutionScreenState::groupTitle() const {
  return QStringLiteral("Select Groups to Execute (%1 of %2 selected)")
      .arg(selected_.size())
      .arg(groups_.size());
}

QVariantList SequenceExecutionScreenState::groupRows() const {
  QVariantList rows;
  for (int i = 0; i < groups_.size(); ++i) {
    rows.append(QVariantMap{{QStringLiteral("index"), i},
                            {QStringLiteral("summary"), executionGroupSummary(groups_.at(i))},
                            {QStringLiteral("actionCount"), groups_.at(i).size()},
                            {QStringLiteral("selected"), selected_.contains(i)}});
  }
  return rows;
}

// Turns a failing path lookup into none, so that showing or opening the log cannot throw; run()
// calls automationLogPath() directly because there a failure should end the run.
std::optional<QString> SequenceExecutionScreenState::knownLogPath() {
  try {
    return automationLogPath();
  } catch (const std::exception& error) {
    qWarning().noquote() << "No automation log path:" << errorText(error);
    return std::nullopt;
  }
}

// The path is published first, so the screen knows it even when the initialization below fails.
QCoro::Task<> SequenceExecutionScreenState::initialize() {
  logFilePath_ = knownLogPath();
  emit changed();
  co_await initializeThenLoad();
}

void SequenceExecutionScreenState::retryInitialization() {
  initializeThenLoad();
}

QCoro::Task<> SequenceExecutionScreenState::initializeThenLoad() {
  // After a failed initialization nothing is loaded, and the failed state with its message stays.
  if (initAutomation()) co_await loadSequence(this);
}

bool SequenceExecutionScreenState::initAutomation() {
  // setState() replaces the message, so the current one is handed in again to survive this step.
  setState(ExecutionState::initializing, errorMessage_);
  NativeAutomationService& automation = services_.automation;
  // Returns false so that each failing step can record its message and leave in one statement.
  const auto failWith = [&](const QString& prefix) {
    initialized_ = false;
    setState(ExecutionState::failed, prefix + automation.lastError().value_or(QString()));
    return false;
  };
  // On a retry the service may be up already; then only the second step is repeated.
  if (!automation.isInitialized() && !automation.initialize())
    return failWith(QStringLiteral("Failed to initialize Automation Service: "));
  if (automation.initializeAutomation() != 0)
    return failWith(QStringLiteral("Failed to initialize COM: "));
  // execute() refuses to run without this flag. The state stays at initializing until
  // loadSequence() sets the next one.
  initialized_ = true;
  emit changed();
  return true;
}

QCoro::Task<> SequenceExecutionScreenState::loadSequence(Self self) {
  std::optional<QString> error;
  QList<SequenceAction> actions;
  try {
    const std::optional<SetupData> setup = co_await self->services_.data.loadSetupData();
    if (setup) actions = sequenceFromJson(setup->sequence);
  } catch (const std::exception& failure) {
    error = QStringLiteral("Error loading sequence: ") + errorText(failure);
  }
  // Nothing of the screen is touched before this test, which is why the result is gathered in
  // locals.
  if (!self) co_return;
  self->actions_ = error ? QList<SequenceAction>() : actions;
  self->groups_ = splitIntoGroups(self->actions_);
  // Indexes of an earlier sequence could lie beyond the new groups, so the selection is emptied
  // before it is filled.
  self->selected_.clear();
  if (self->actions_.isEmpty()) {
    // A load error ends in noSequence with its message rather than in failed, so play stays
    // disabled.
    self->setState(ExecutionState::noSequence, error);
    co_return;
  }
  // All groups start out selected, so pressing play at once runs the whole sequence.
  for (int i = 0; i < self->groups_.size(); ++i) self->selected_.insert(i);
  self->setState(ExecutionState::ready);
}

void SequenceExecutionScreenState::play() {
  if (!playEnabled()) return;
  execute(this);
}

void SequenceExecutionScreenState::setGroupSelected(int index, bool selected) {
  // An index outside the groups would otherwise enter the set and falsify the count in
  // groupTitle().
  if (index < 0 || index >= groups_.size()) return;
  if (selected)
    selected_.insert(index);
  else
    selected_.remove(index);
  emit changed();
}

void SequenceExecutionScreenState::selectAll() {
  for (int i = 0; i < groups_.size(); ++i) selected_.insert(i);
  emit changed();
}

void SequenceExecutionScreenState::deselectAll() {
  selected_.clear();
  emit changed();
}

// Gives none both when nothing is stored and when the stored configuration has no entries. A read
// error is shown as a warning and also gives none, so the run goes on without group rules instead
// of stopping.
QCoro::Task<std::optional<GroupExecutionConfig>> SequenceExecutionScreenState::loadGroupConfig(
    Self self) {
  SequenceExecutionServices& services = self->services_;
  std::optional<GroupExecutionConfig> config;
  try {
    const std::optional<SetupData> setup = co_await services.data.loadSetupData();
    if (setup && setup->groupExecutionConfig && setup->groupExecutionConfig->hasEntries())
      config = setup->groupExecutionConfig;
  } catch (const std::exception& failure) {
    if (self)
      services.toasts.showToast(
          QStringLiteral("warning"),
          QStringLiteral("Error loading group configuration: ") + errorText(failure), kMessageMs);
    co_return std::nullopt;
  }
  if (config && self)
    self->debugLog(QStringLiteral("Automation ready: %1 groups configured")
                       .arg(config->groupIndexes().size()));
  co_return config;
}

QCoro::Task<> SequenceExecutionScreenState::execute(Self self) {
  SequenceExecutionServices& services = self->services_;
  // A failed initialization also ends in failed, where play is enabled, so the flag has to be
  // tested here as well.
  if (!self->initialized_) {
    services.toasts.showToast(QStringLiteral("error"),
                              QStringLiteral("Automation service not initialized. Please retry."),
                              kMessageMs);
    co_return;
  }
  // With fewer than two groups no choice is shown, so an empty selection is an error only from two
  // groups on.
  if (self->groups_.size() >= 2 && self->selected_.isEmpty()) {
    services.toasts.showToast(QStringLiteral("warning"),
                              QStringLiteral("Please select at least one group to execute."),
                              kMessageMs);
    co_return;
  }
  // Read again for each run, so settings saved since the sequence was loaded take effect.
  std::optional<GroupExecutionConfig> config = co_await loadGroupConfig(self);
  if (!self) co_return;
  self->setState(ExecutionState::executing);
  std::optional<QString> unexpected;
  try {
    co_await run(self, std::move(config));
  } catch (const std::exception& failure) {
    // The text is copied out because the exception ends with this block, while the handling
    // follows below it.
    unexpected = errorText(failure);
  }
  if (!unexpected) co_return;
  // Logged through the services reference, which does not need the screen, so the entry is written
  // even when the screen has gone; only the state change needs it.
  services.automation.logAction(QStringLiteral("UNEXPECTED ERROR: ") + *unexpected, -1, 0);
  if (self)
    self->setState(ExecutionState::failed, QStringLiteral("Unexpected error: ") + *unexpected);
}

// Works in a fixed order: open the log, read the target window's criteria, find the window, then
// execute. Expected failures end through fail() or the result; exceptions are left to execute().
QCoro::Task<> SequenceExecutionScreenState::run(Self self,
                                                std::optional<GroupExecutionConfig> groups) {
  const QString logPath = automationLogPath();
  self->logFilePath_ = logPath;
  // Has to come before the first logLine(), so that the lines of this run go to this path.
  self->services_.automation.initializeLog(logPath);
  self->logLine(QStringLiteral("=== EXECUTION START ==="), 0);
  self->logLine(QStringLiteral("Sequence contains %1 actions").arg(self->actions_.size()), 0);

  std::optional<SetupData> setup;
  setup = co_await self->services_.data.loadSetupData();
  if (!self) co_return;
  if (!setup || !setup->emrWindow) {
    self->fail(QStringLiteral("ERROR: No target window configured"),
               QStringLiteral("No target window configured"));
    co_return;
  }
  const QString criteria = EmrWindowConfig::fromJson(*setup->emrWindow).searchCriteria;
  // An empty criterion names no window, so the run stops here instead of searching with it.
  if (criteria.isEmpty()) {
    const QString message = QStringLiteral("No search criteria for EMR window in configuration");
    self->fail(QStringLiteral("ERROR: ") + message, message);
    co_return;
  }
  self->logLine(QStringLiteral("Searching for EMR window with criteria: \"%1\"").arg(criteria), 0);
  const std::optional<WindowInfo> window = self->services_.windows.findWindow(criteria);
  if (!window) {
    self->fail(QStringLiteral("ERROR: EMR window not found with criteria: \"%1\"").arg(criteria),
               QStringLiteral("EMR window not found. Make sure it is running."));
    co_return;
  }
  // The title names the open patient: the log keeps its handle only.
  self->logLine(QStringLiteral("Target window found: \"[redacted]\" (Handle: 0x%1)")
                    .arg(QString::number(window->hwnd, 16)),
                0);
  // A preference that was never stored counts as true.
  const bool clearCache =
      (co_await self->services_.preferences.getBool(kClearCachePreference)).value_or(true);
  if (!self) co_return;

  SequenceRunInputs inputs;
  // With fewer than two groups selectedGroups keeps its default, as the user had no choice to
  // make.
  if (self->groups_.size() >= 2) inputs.selectedGroups = self->selected_;
  const ExecutionResult result = co_await self->services_.executor.executeSequence(
      self->actions_, window->hwnd, clearCache, std::move(groups), std::move(inputs));
  // The executor may return after the screen was closed, for instance after the cancel from
  // disposeState(); its result is then dropped.
  if (!self) co_return;
  if (result.success) {
    self->setState(ExecutionState::completed);
    co_return;
  }
  const QString message = result.errorMessage.value_or(QString());
  // The index counts from 0 and the text from 1, so a failure at index 0 reads "step 1". Without
  // an index the message stands alone.
  self->setState(ExecutionState::failed, result.failedStepIndex
                                             ? QStringLiteral("Execution failed at step %1: %2")
                                                   .arg(*result.failedStepIndex + 1)
                                                   .arg(message)
                                             : message);
}

// Takes two texts because the log may carry details, such as the search criteria, that the status
// line leaves out. The result -1 marks the line as a failure, where progress lines pass 0.
void SequenceExecutionScreenState::fail(const QString& logText, const QString& message) {
  logLine(logText, -1);
  setState(ExecutionState::failed, message);
}

void SequenceExecutionScreenState::logLine(const QString& line, int result) {
  services_.automation.logAction(line, result, 0);
}

// Writes through the log file helper, not the automation service, since it is called before run()
// opens the service's log. A failed write only warns, so it cannot stop the run.
void SequenceExecutionScreenState::debugLog(const QString& message) {
  try {
    appendExecutionLogLine(services_.clock.now(), QStringLiteral("DEBUG: ") + message);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "Failed to write debug log:" << errorText(failure);
  }
}

void SequenceExecutionScreenState::openLog() {
  const std::optional<QString> path = knownLogPath();
  // openTextFile() hands back a failure text or nothing; a missing path is given the same form, so
  // one toast serves both.
  const std::optional<QString> failure =
      path ? services_.helperPrograms.openTextFile(*path) : QStringLiteral("no log path");
  if (failure) {
    services_.toasts.showToast(QStringLiteral("error"),
                               QStringLiteral("Failed to open log file: ") + *failure, kMessageMs);
  }
}

// True tells the caller that the key was used for the cancel; in other states it is left to the
// caller. The state remains executing until the executor returns.
bool SequenceExecutionScreenState::handleEscape() {
  if (state_ != ExecutionState::executing) return false;
  requestSequenceCancel();
  return true;
}

void SequenceExecutionScreenState::backToAutomation() {
  openAboveHome(navigation(), kAutomationSetupRoute);
}

// Does not cancel by itself; a run in progress is cancelled when the screen is disposed.
void SequenceExecutionScreenState::backToConfiguration() {
  closeOrOpenAboveHome(navigation(), kSequenceBuilderRoute);
}

void SequenceExecutionScreenState::disposeState() {
  // A test run does not outlive its screen.
  if (state_ == ExecutionState::executing) requestSequenceCancel();
}

// Both members are set before the one signal, so a slot that reads statusText() finds the message
// that belongs to the new state.
void SequenceExecutionScreenState::setState(ExecutionState state, std::optional<QString> message) {
  state_ = state;
  errorMessage_ = std::move(message);
  emit changed();
}

}  // namespace tirva
