/*
 * Runs a list of automation actions against one window of another program and reports success or
 * the first failure as an ExecutionResult. executeSequence takes the run slot, prepares the
 * library, cancel monitor and clipboard, and passes the work to runSequence, which picks the plain
 * or the grouped path. Both paths end in executeActions, where an action is checked for skipping,
 * filled with placeholder values, transformed and handed to a runner shared by the whole run. The
 * counters, the busy flag, the log path and the note on pending keys are members, so one executor
 * serves one run at a time. Whatever way the run itself ends, the cancel monitor is stopped before
 * the clipboard is dealt with and the slot is freed.
 */
#include "app/automation/native_sequence_executor.h"

#include "app/automation/action_transformations.h"
#include "app/automation/automation_cache_service.h"
#include "app/automation/automation_errors.h"
#include "app/automation/condition_evaluator.h"
#include "app/automation/error_stack.h"
#include "app/automation/multi_send.h"
#include "app/automation/native_automation_service.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/automation/placeholder_substitution.h"
#include "app/automation/sequence_cancel.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/execution_log_file.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tirva {

namespace {

// The library's action log as the transformations' sink.
class LibraryActionLog final : public ActionLogSink {
public:
  // Keeps a reference only, so the automation service must outlive this sink; executeActions
  // creates one for the length of its own call.
  explicit LibraryActionLog(NativeAutomationService& automation) : automation_(automation) {}
  void logAction(const QString& text, int result, qint64 durationMs) override {
    // The library takes the duration as an int, which holds about 24 days of milliseconds. The
    // returned status is dropped, so a log line that fails does not affect the transformation.
    automation_.logAction(text, result, static_cast<int>(durationMs));
  }

private:
  NativeAutomationService& automation_;
};

// Gives the indexes as passed, in list order: 0 and 2 become "[0, 2]", and an empty list becomes
// "[]".
QString indexList(const QList<int>& indexes) {
  QStringList texts;
  for (int index : indexes) texts.append(QString::number(index));
  return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

// The two lists are spelled out only when both have entries. The test for no skipped groups comes
// first, so a sequence without groups gets the first text.
QString groupOutcome(const QList<int>& executed, const QList<int>& skipped) {
  if (skipped.isEmpty()) return QStringLiteral("All groups executed (none skipped)");
  if (executed.isEmpty()) return QStringLiteral("All groups skipped");
  return QStringLiteral("Groups executed: ") + indexList(executed) +
         QStringLiteral(", Groups skipped: ") + indexList(skipped);
}

// For a JSON entry the code is what gets sent; its description travels separately, under the
// "_value" placeholder set in executeMultiSendGroup.
QString valueText(const MultiSendValue& value) {
  if (const auto* entry = std::get_if<JsonKeyEntry>(&value)) return entry->code;
  return std::get<QString>(value);
}

// Anything that is not SplitLongTextConfig is logged as SendEachJsonKeyConfig, so a further
// strategy type needs its own branch here.
QString multiSendClassName(const MultiSendConfig& config) {
  return std::holds_alternative<SplitLongTextConfig>(config)
             ? QStringLiteral("SplitLongTextConfig")
             : QStringLiteral("SendEachJsonKeyConfig");
}

// The actions that send keys to the practice system (the paste chords among them).
bool sendsKeys(const QString& type) {
  // Built once, on the first call. An action type that sends keys but is missing here leaves
  // keysSettled_ untouched, and the clipboard could then be put back while its paste is still
  // pending.
  static const QSet<QString> kTypes{
      QStringLiteral("pasteToTargetSimple"),      QStringLiteral("pasteToTargetWithVerify"),
      QStringLiteral("pasteShiftInsert"),         QStringLiteral("sendKey"),
      QStringLiteral("sendKeySequence"),          QStringLiteral("pasteToFocused"),
      QStringLiteral("pasteToFocusedShiftInsert")};
  return kTypes.contains(type);
}

}  // namespace

NativeSequenceExecutor::NativeSequenceExecutor(SequenceRunServices services,
                                               AutomationCacheService& cache,
                                               ClipboardKeeping clipboard)
    : services_(std::move(services)), cache_(cache), clipboard_(std::move(clipboard)) {}

// Called twice for each action, before it runs without a code and afterwards with its result. The
// first call marks the keys as pending, so an action that throws midway leaves them so. Only a
// verified paste with code 0 settles them again, and actions that send no keys leave the flag
// alone. Example: sendKey and then a successful pasteToTargetWithVerify ends settled; the reverse
// order ends unsettled.
void NativeSequenceExecutor::noteKeyInput(const SequenceAction& action, std::optional<int> code) {
  if (!sendsKeys(action.type)) return;
  // The verified paste watched its text arrive in the field, after every key sent before it.
  keysSettled_ = action.type == QLatin1String("pasteToTargetWithVerify") && code == 0;
}

// A paste reads the clipboard when the target handles the keys, not when they are sent, so
// restoring too early would paste the old text. With keys pending, the settle time decides: no
// value means the clipboard is not restored, 0 means restore at once, and a positive value is
// waited out first.
void NativeSequenceExecutor::restoreClipboard(const std::optional<QString>& kept,
                                              bool sequenceSetsClipboard) {
  // Nothing to put back when the clipboard was not read or held no text. A sequence with its own
  // setClipboardText action keeps the clipboard as the run left it.
  if (!kept || kept->isEmpty() || sequenceSetsClipboard) return;
  if (!keysSettled_) {
    const std::optional<std::chrono::milliseconds> settle =
        clipboard_.keySettleTime ? clipboard_.keySettleTime() : std::nullopt;
    if (!settle) {
      logInfo(
          QStringLiteral("[SEQUENCE] Clipboard not restored: the last keys of the run may "
                         "still be on their way to the practice system"));
      return;
    }
    // On the desktop's own time, so that its input is handled meanwhile.
    if (settle->count() > 0) services_.automation.delay(static_cast<int>(settle->count()));
  }
  const int code = services_.automation.setClipboardText(*kept);
  logDebug(QStringLiteral("[SEQUENCE] Clipboard restored (%1 characters), result %2")
               .arg(kept->size())
               .arg(code));
}

void NativeSequenceExecutor::appendLine(const QString& line) {
  try {
    appendExecutionLogLine(services_.clock.now(), line);
  } catch (const std::exception&) {
    // A log that cannot be written never stops a run.
  }
}

// For notes about the run rather than actions, hence the fixed result 0 and duration 0.
void NativeSequenceExecutor::actionLog(const QString& line) {
  services_.automation.logAction(line, 0, 0);
}

// Executed counts attempts that returned a code, the failing one included. With five actions, the
// first skipped, the second fine and the third failing, the line shows total 5, executed 2,
// skipped 1. A group sent several times counts its actions in each iteration, so two actions sent
// three times add 6 to executed but 2 to the total.
void NativeSequenceExecutor::writeSummary() {
  appendLine(QStringLiteral("EXECUTION SUMMARY: Total actions: %1, Executed: %2, Skipped: %3")
                 .arg(counters_.total)
                 .arg(counters_.executed)
                 .arg(counters_.skipped));
}

// Writes the summary before building the result, so callers that return through here must not
// write it again.
ExecutionResult NativeSequenceExecutor::failedWithSummary(QString message, int index) {
  writeSummary();
  return ExecutionResult::failure(std::move(message), index, std::nullopt);
}

// A stop can come from the program's own request or from the library's monitor. It is polled
// before each group and each action, so this check does not interrupt an action already under way.
bool NativeSequenceExecutor::cancelled() {
  return sequenceCancelRequested() || services_.automation.isCancelled();
}

QCoro::Task<ExecutionResult> NativeSequenceExecutor::executeSequence(
    QList<SequenceAction> actions, WindowHandle window, bool clearCache,
    std::optional<GroupExecutionConfig> groups, SequenceRunInputs inputs) {
  // The run suspends at its co_await points, so a second call can arrive in the middle of one. It
  // is refused before it touches the log path, counters or target window of the running one.
  if (running_) {
    logWarning(QStringLiteral("[SEQUENCE] Refused: a run is already executing"));
    co_return ExecutionResult::failure(kBusyMessage, std::nullopt, std::nullopt);
  }
  // The path is kept for the process once found; the executor's own lines go there too.
  logPath_ = automationLogPath();
  running_ = true;
  NativeAutomationService& automation = services_.automation;
  automation.initializeLog(logPath_);
  if (clearCache) {
    automation.clearElementCache();
    logDebug(QStringLiteral("[SEQUENCE] Coordinate cache cleared for fresh execution"));
  } else {
    logDebug(QStringLiteral("[SEQUENCE] Skipping cache clear (warm cache mode)"));
  }
  automation.setTargetWindow(window);
  // Must come before the first cancelled() check: a request left over from an earlier run would
  // end this one at its first action.
  clearSequenceCancel();
  automation.startCancelMonitor();
  counters_ = {static_cast<int>(actions.size()), 0, 0};
  // Without form data the sample values fill the placeholders, and the skip conditions are
  // evaluated against them too.
  PlaceholderMap placeholders =
      inputs.formData ? PatientFormDataAdapter::toPlaceholders(*inputs.formData, inputs.gender)
                      : samplePlaceholders();
  // Read before the first action, since pastes and clipboard actions may replace the content.
  // Without a reader nothing is kept, and restoreClipboard then returns at once.
  const std::optional<QString> keptClipboard =
      clipboard_.read ? clipboard_.read() : std::optional<QString>();
  // No key of this run has been sent yet, so the state of a previous run must not carry over.
  keysSettled_ = true;
  // Determined here because the action list is moved into runSequence below. It looks at the whole
  // list, so a setClipboardText action counts even if it is later skipped.
  const bool sequenceSetsClipboard =
      std::any_of(actions.cbegin(), actions.cend(), [](const SequenceAction& action) {
        return action.type == QLatin1String("setClipboardText");
      });
  try {
    const ExecutionResult result =
        co_await runSequence(std::move(actions), window, std::move(groups), std::move(placeholders),
                             std::move(inputs.selectedGroups), std::move(inputs.showsRunPatient));
    automation.stopCancelMonitor();
    restoreClipboard(keptClipboard, sequenceSetsClipboard);
    // Cleared after the clipboard restore, so a run requested while that restore waits for keys to
    // settle is still refused.
    running_ = false;
    co_return result;
  } catch (...) {
    // The same clean-up in the same order as on the normal path; a step added to one belongs in
    // the other. The exception then goes on to the caller.
    automation.stopCancelMonitor();
    restoreClipboard(keptClipboard, sequenceSetsClipboard);
    running_ = false;
    throw;
  }
}

QCoro::Task<ExecutionResult> NativeSequenceExecutor::runSequence(
    QList<SequenceAction> actions, WindowHandle window, std::optional<GroupExecutionConfig> groups,
    PlaceholderMap placeholders, std::optional<QSet<int>> selectedGroups,
    RunPatientCheck showsRunPatient) {
  // A selection counts even when it is empty: the run then takes the grouped path, skips each
  // group and succeeds without executing an action.
  const bool grouped = (groups && groups->hasEntries()) || selectedGroups.has_value();
  logDebug(grouped ? QStringLiteral("[CACHE] TargetInfo cache cleared for new grouped sequence")
                   : QStringLiteral("[CACHE] TargetInfo cache cleared for new sequence"));
  logDebug(grouped ? QStringLiteral("[SEQUENCE] Loading config once for grouped sequence")
                   : QStringLiteral("[SEQUENCE] Loading config once for entire sequence"));
  // Named locals around the co_await expressions: GCC 12 destroys their temporaries twice.
  std::optional<SetupData> setup = co_await services_.data.loadSetupData();
  // One runner serves the whole run, so the setup data is loaded once and a window refreshed by
  // one action stays in use for later actions and groups. It lives in this coroutine's frame,
  // which outlasts the calls that take it by reference because they are awaited here.
  SequenceActionRunner runner(services_, window, std::move(setup), std::move(showsRunPatient));
  if (grouped) {
    co_return co_await executeGroupedSequence(actions, runner, groups, placeholders,
                                              selectedGroups);
  }
  co_return co_await executePlain(actions, runner, placeholders);
}

QCoro::Task<ExecutionResult> NativeSequenceExecutor::executePlain(QList<SequenceAction> actions,
                                                                  SequenceActionRunner& runner,
                                                                  PlaceholderMap map) {
  // A failure has already written its summary through failedWithSummary, so the summary below
  // belongs to the successful end only.
  if (std::optional<ExecutionResult> failed = co_await executeActions(actions, runner, map, {}))
    co_return *failed;
  writeSummary();
  cache_.clearCache();
  co_return ExecutionResult::succeeded(logPath_);
}

// Runs the list in order and returns nothing when it reaches the end, or the first failure. List
// and map are taken by value so that they stay alive across suspensions. The index i counts from 0
// within the list passed in, while the log lines show i + 1.
QCoro::Task<std::optional<ExecutionResult>> NativeSequenceExecutor::executeActions(
    QList<SequenceAction> actions, SequenceActionRunner& runner, PlaceholderMap map, Scope scope) {
  NativeAutomationService& automation = services_.automation;
  const ConditionEvaluator conditions(services_.clock);
  LibraryActionLog transformationLog(automation);
  const QString inGroup =
      scope.group ? QStringLiteral(" in group ") + QString::number(*scope.group) : QString();
  for (int i = 0; i < actions.size(); ++i) {
    const SequenceAction& action = actions[i];
    if (cancelled()) co_return failedWithSummary(QStringLiteral("Cancelled by user"), i);
    const qint64 startedMs = services_.clock.elapsedMs();
    const QDateTime started = services_.clock.now();
    // Computed at each call, so the logged duration includes the condition check and the awaited
    // action, not just the library's part.
    const auto elapsed = [&] { return static_cast<int>(services_.clock.elapsedMs() - startedMs); };
    if (action.hasSkipCondition()) {
      try {
        // Evaluated with the map passed in, so in a multi-send group the condition sees the value
        // of the current iteration.
        if (conditions.shouldSkip(*action.skipCondition(), map)) {
          ++counters_.skipped;
          appendLine(QStringLiteral("SKIPPED Action %1: %2 - %3")
                         .arg(i + 1)
                         .arg(describeSafely(action), describeSkipReason(action, map)));
          continue;
        }
      } catch (const std::exception&) {
        const QString message = ownErrorText(std::current_exception());
        automation.logActionWithTimestamp(QStringLiteral("SKIP EVALUATION ERROR: ") +
                                              describeSafely(action) + QStringLiteral(" - ") +
                                              message,
                                          -3, elapsed(), started);
        // A condition that cannot be evaluated ends the run here, whereas at group level a
        // SkipConditionError lets the group run.
        co_return failedWithSummary(QStringLiteral("Skip condition evaluation failed for action ") +
                                        QString::number(i + 1) + inGroup + QStringLiteral(": ") +
                                        message,
                                    i);
      }
    }
    try {
      // Placeholders are filled first, so the transformations work on the real text. An exception
      // from either lands in the handler below, before any key of this action is sent.
      const SequenceAction resolved = applyTransformations(resolvePlaceholders(action, map), i,
                                                           transformationLog, services_.clock);
      noteKeyInput(resolved, std::nullopt);  // sent, until the library says more
      const ActionOutcome outcome = co_await runner.executeAction(resolved);
      noteKeyInput(resolved, outcome.code);
      automation.logActionWithTimestamp(describeForLog(resolved), outcome.code, elapsed(), started);
      appendLine(QStringLiteral("EXECUTED Action %1: %2").arg(i + 1).arg(describeSafely(action)));
      ++counters_.executed;
      // Any code but 0 ends the run. When the runner found another patient, that message replaces
      // the text for the code, which would describe only the symptom.
      if (outcome.code != 0)
        co_return failedWithSummary(runner.foundOtherPatient()
                                        ? kOtherPatientMessage
                                        : describeResultCode(outcome.code, resolved.type),
                                    i);
      // Later actions must address the new window, as the runner would otherwise go on with the
      // one it had before.
      if (outcome.refreshedWindow) runner.useWindow(*outcome.refreshedWindow);
    } catch (const std::exception&) {
      const QString message = ownErrorText(std::current_exception());
      automation.logActionWithTimestamp(describeSafely(action), -3, elapsed(), started);
      if (action.preprocessingConfig)
        automation.logTransformationFailure(i, action.type, message,
                                            errorStackText(std::current_exception()));
      co_return failedWithSummary((scope.group ? QStringLiteral("Unexpected error") + inGroup
                                               : QStringLiteral("Unexpected error")) +
                                      QStringLiteral(": ") + message,
                                  i);
    }
  }
  co_return std::nullopt;
}

QCoro::Task<ExecutionResult> NativeSequenceExecutor::executeGroupedSequence(
    QList<SequenceAction> actions, SequenceActionRunner& runner,
    std::optional<GroupExecutionConfig> config, PlaceholderMap map,
    std::optional<QSet<int>> selected) {
  const QList<ActionGroup> groups = splitIntoGroups(actions);
  qsizetype withPlaceholders = 0;
  for (const ActionGroup& group : groups)
    if (findPlaceholderAction(group)) ++withPlaceholders;
  actionLog(QStringLiteral("Groups parsed: %1 groups (%2 with placeholders)")
                .arg(groups.size())
                .arg(withPlaceholders) +
            (selected ? QStringLiteral(" (%1 selected)").arg(selected->size()) : QString()));
  const ConditionEvaluator conditions(services_.clock);
  QList<int> executed;
  QList<int> skipped;
  for (int g = 0; g < groups.size(); ++g) {
    const ActionGroup& group = groups[g];
    if (cancelled()) co_return failedWithSummary(QStringLiteral("Cancelled by user"), g);
    // Selection goes by position from 0. The actions of an unselected group count as skipped, and
    // its own condition is not evaluated.
    if (selected && !selected->contains(g)) {
      counters_.skipped += static_cast<int>(group.size());
      skipped.append(g);
      actionLog(QStringLiteral("Group %1 skipped (not selected)").arg(g + 1));
      continue;
    }
    // A group without an entry yields an empty string, and one with only spaces is trimmed to it;
    // both mean no condition.
    const QString condition = config ? config->groupSkipConditions.value(g).trimmed() : QString();
    if (!condition.isEmpty()) {
      bool skip = false;
      try {
        skip = conditions.shouldSkip(condition, map);
      } catch (const SkipConditionError&) {
        skip = false;  // a condition that cannot be evaluated lets the group run
      }
      if (skip) {
        counters_.skipped += static_cast<int>(group.size());
        skipped.append(g);
        continue;
      }
    }
    // Recorded before the group runs, so a group that fails is listed as executed. If group 0 is
    // skipped, 1 succeeds and 2 fails, the outcome reads executed [1, 2], skipped [0].
    executed.append(g);
    ExecutionResult result;
    if (config && config->groupConfigs.contains(g)) {
      const MultiSendConfig multiSend = config->groupConfigs.value(g);
      result = co_await executeMultiSendGroup(group, multiSend, runner, map, g);
    } else {
      const std::optional<ExecutionResult> failed =
          co_await executeActions(group, runner, map, {g});
      // Gives both branches the same result type, so the failure handling below serves single and
      // multi-send groups alike.
      result = failed ? *failed : ExecutionResult::succeeded(logPath_);
    }
    if (!result.success) {
      actionLog(groupOutcome(executed, skipped));
      actionLog(QStringLiteral("❌ Execution failed at group %1: %2")
                    .arg(g)
                    .arg(result.errorMessage.value_or(QString())));
      co_return result;
    }
  }
  actionLog(groupOutcome(executed, skipped));
  writeSummary();
  cache_.clearCache();
  co_return ExecutionResult::succeeded(logPath_);
}

// Repeats the whole group once for each value the strategy makes from one placeholder's content.
// The first action found with a placeholder decides which one that is; the other actions of the
// group run in each iteration too.
QCoro::Task<ExecutionResult> NativeSequenceExecutor::executeMultiSendGroup(
    ActionGroup group, MultiSendConfig config, SequenceActionRunner& runner, PlaceholderMap map,
    int g) {
  const std::optional<SequenceAction> carrier = findPlaceholderAction(group);
  if (!carrier) {
    co_return ExecutionResult::failure(
        QStringLiteral("No action with placeholder found in group %1 for multi-send execution")
            .arg(g),
        g, std::nullopt);
  }
  const QString name = placeholderNameOf(*placeholderTextOf(*carrier));
  const std::optional<QString> content = name.isEmpty() ? std::nullopt : map.value(name);
  // Only a missing name or value fails here; content that is present but empty goes on to the
  // strategy.
  if (!content) {
    actionLog(QStringLiteral("Failed to extract \"%1\" from data").arg(name));
    co_return ExecutionResult::failure(
        QStringLiteral("Could not extract placeholder content from target action in group %1")
            .arg(g),
        g, std::nullopt);
  }
  actionLog(QStringLiteral("Extracted \"%1\" → %2").arg(name, redactedText(*content)));
  actionLog(QStringLiteral("Group %1 placeholder content: %2").arg(g).arg(redactedText(*content)));
  try {
    const QList<MultiSendValue> values = applyMultiSendStrategy(*content, config);
    const qsizetype n = values.size();
    appendLine(QStringLiteral("MULTI-SEND: Starting group %1 execution with %2 iterations using %3")
                   .arg(g)
                   .arg(n)
                   .arg(multiSendClassName(config)));
    for (qsizetype i = 1; i <= n; ++i) {
      const MultiSendValue& value = values[i - 1];
      // A fresh copy for each iteration, so neither the value nor the "_value" text of one
      // iteration reaches the next, and the caller's map stays unchanged for later groups.
      PlaceholderMap iteration = map;
      iteration.set(name, valueText(value));
      // For a placeholder named "diag" and an entry with code "A" and description "B", "diag"
      // becomes "A" and "diag_value" becomes "B". Plain text values leave "diag_value" as the map
      // had it.
      if (const auto* entry = std::get_if<JsonKeyEntry>(&value))
        iteration.set(name + QStringLiteral("_value"), entry->description);
      const QString of = QStringLiteral("group %1 iteration %2 of %3").arg(g).arg(i).arg(n);
      appendLine(QStringLiteral("MULTI-SEND: Executing ") + of + QStringLiteral(" with value: ") +
                 redactedText(valueText(value)));
      // The first failing iteration ends the group; values already sent stay sent, and the
      // remaining ones are not tried.
      if (std::optional<ExecutionResult> failed =
              co_await executeActions(group, runner, iteration, {g})) {
        appendLine(QStringLiteral("MULTI-SEND ERROR: Group %1 iteration %2 of %3 failed - ")
                       .arg(g)
                       .arg(i)
                       .arg(n) +
                   failed->errorMessage.value_or(QStringLiteral("Unknown error")));
        co_return *failed;
      }
      appendLine(QStringLiteral("MULTI-SEND: Completed ") + of);
    }
    appendLine(QStringLiteral("MULTI-SEND: Completed group %1 execution - all %2 iterations "
                              "successful")
                   .arg(g)
                   .arg(n));
    co_return ExecutionResult::succeeded(logPath_);
  } catch (const std::exception&) {
    // Reached mainly when the strategy itself throws, for example on content it cannot split.
    // Standard exceptions from an action are already turned into a failure result inside
    // executeActions.
    const QString message = ownErrorText(std::current_exception());
    appendLine(QStringLiteral("MULTI-SEND STRATEGY ERROR: Group %1 strategy application failed - ")
                   .arg(g) +
               message);
    co_return ExecutionResult::failure(
        QStringLiteral("Multi-send strategy failed for group %1: ").arg(g) + message, g,
        std::nullopt);
  }
}

}  // namespace tirva
