#pragma once

#include "app/automation/placeholder_map.h"
#include "app/automation/sequence_action_runner.h"
#include "app/automation/sequence_executor.h"
#include "app/automation/sequence_groups.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tirva {

class AutomationCacheService;

// The sequence runner over the UI automation library. One run at a time: a run requested while
// one executes is refused. Between actions it ends the run when the user cancelled (the
// screens' request or the library's Escape monitor). Every run writes its EXECUTED, SKIPPED and
// summary lines to the execution log; texts of the patient appear there only as lengths.
class NativeSequenceExecutor final : public SequenceExecutor {
public:
  static inline const QString kBusyMessage =
      QStringLiteral("Another automation run is in progress");
  // The end of a run whose window, found again, showed another patient.
  static inline const QString kOtherPatientMessage =
      QStringLiteral("The practice-system window found again shows another patient");

  // The run writes the clipboard as it pastes and puts the doctor's text back when it ends,
  // but only once its keys have reached the practice system: right after a verified paste, or
  // after the desktop's settle time for keys. Without either the clipboard stays as the run
  // left it: a paste handled late would otherwise insert the doctor's old text.
  struct ClipboardKeeping {
    // What the clipboard holds before a run; none when it cannot be read.
    std::function<std::optional<QString>()> read;
    // How long sent keys may take to be handled; none when the desktop cannot tell.
    std::function<std::optional<std::chrono::milliseconds>()> keySettleTime;
  };

  NativeSequenceExecutor(SequenceRunServices services, AutomationCacheService& cache,
                         ClipboardKeeping clipboard = {});

  QCoro::Task<ExecutionResult> executeSequence(QList<SequenceAction> actions, WindowHandle window,
                                               bool clearCache,
                                               std::optional<GroupExecutionConfig> groups,
                                               SequenceRunInputs inputs) override;
  bool isRunning() const { return running_; }

private:
  struct Counters {
    int total = 0;
    int executed = 0;
    int skipped = 0;
  };
  // Where the numbers of a failure name the action within a group.
  struct Scope {
    std::optional<int> group;
  };

  QCoro::Task<ExecutionResult> runSequence(QList<SequenceAction> actions, WindowHandle window,
                                           std::optional<GroupExecutionConfig> groups,
                                           PlaceholderMap placeholders,
                                           std::optional<QSet<int>> selectedGroups,
                                           RunPatientCheck showsRunPatient);
  QCoro::Task<ExecutionResult> executePlain(QList<SequenceAction> actions,
                                            SequenceActionRunner& runner, PlaceholderMap map);
  QCoro::Task<ExecutionResult> executeGroupedSequence(QList<SequenceAction> actions,
                                                      SequenceActionRunner& runner,
                                                      std::optional<GroupExecutionConfig> config,
                                                      PlaceholderMap map,
                                                      std::optional<QSet<int>> selected);
  QCoro::Task<ExecutionResult> executeMultiSendGroup(ActionGroup group, MultiSendConfig config,
                                                     SequenceActionRunner& runner,
                                                     PlaceholderMap map, int g);
  // The per-action loop; none when every action ran or was skipped.
  QCoro::Task<std::optional<ExecutionResult>> executeActions(QList<SequenceAction> actions,
                                                             SequenceActionRunner& runner,
                                                             PlaceholderMap map, Scope scope);
  bool cancelled();
  ExecutionResult failedWithSummary(QString message, int index);
  void appendLine(const QString& line);
  void writeSummary();
  void actionLog(const QString& line);

  // Puts the doctor's clipboard text back, unless the sequence itself leaves a text there or
  // its keys may still be on their way.
  void restoreClipboard(const std::optional<QString>& kept, bool sequenceSetsClipboard);
  // Follows the keys the run sends: settled again only by a paste the library verified.
  void noteKeyInput(const SequenceAction& action, std::optional<int> code);

  SequenceRunServices services_;
  AutomationCacheService& cache_;
  ClipboardKeeping clipboard_;
  bool running_ = false;
  bool keysSettled_ = true;  // every key of the run is known to have been handled
  Counters counters_;
  QString logPath_;
};

}  // namespace tirva
