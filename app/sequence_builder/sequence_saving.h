#pragma once

#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;
class Clock;

// Applies every action's transformation once to check that it works and that the result is
// still a valid action. Answers the transformed actions; fails with a TirvaError whose message
// names the action (counted from 1) and what went wrong. A failed transformation is also
// described in the transformation error log first.
QList<SequenceAction> buildSequenceForSave(const QList<SequenceAction>& actions,
                                           const QString& errorLogPath, const Clock& clock);

// Appends one "TRANSFORMATION ERROR" block to `logPath` (UTF-8). The content appears only by
// its length: sequence texts may carry what a doctor typed. Never throws.
void logTransformationError(const QString& logPath, const Clock& clock, const QString& actionType,
                            const QString& parameterName, const QString& content,
                            const QString& kind, const Json& parameters,
                            const QString& errorMessage);

// The refusal of a save whose list was not built on the stored sequence.
StorageError sequenceNotLoadedError();

// Stores edited sequences in the automation configuration, one save at a time. Every writer of
// the sequence goes through here, and none replaces a stored sequence nobody could see: a save
// is refused (StorageError, the file unchanged) while the last load of the sequence failed or
// while the stored sequence cannot be read.
class SequenceSaver {
public:
  // `errorLogPath` names the file where failed transformations are described.
  SequenceSaver(AutomationDataService& data, Clock& clock, std::function<QString()> errorLogPath);

  // Builds the sequence (a failure writes nothing), then writes the actions as the doctor made
  // them, with `groupConfig` when given (else the stored one stays). A save waits for the one
  // before it. Refuses (StorageError) as above and to replace a configuration file that exists
  // but cannot be read, and reports a failed write as StorageError.
  QCoro::Task<> saveSequenceToSetupData(QList<SequenceAction> actions,
                                        std::optional<GroupExecutionConfig> groupConfig);

  // The stored sequence (empty while there is no file); throws when the file or its actions
  // cannot be read, and saves are refused from then on until a load succeeds.
  QCoro::Task<QList<SequenceAction>> loadSequenceActions();

private:
  QCoro::Task<> store(QList<SequenceAction> actions,
                      std::optional<GroupExecutionConfig> groupConfig);

  AutomationDataService& data_;
  Clock& clock_;
  std::function<QString()> errorLogPath_;
  std::shared_ptr<Settlement<void>> lastSave_;
  bool loadFailed_ = false;
};

}  // namespace tirva
