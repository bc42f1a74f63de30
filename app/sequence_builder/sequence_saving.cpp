/*
 * Checks an edited sequence by running its transformations, stores the untransformed actions in
 * the automation configuration, and loads them back. A save queues behind the one before it, then
 * store refuses it after a failed load, builds the sequence as a trial, reads the current
 * configuration, checks that its sequence is readable, and only then changes and writes it.
 * loadFailed_ ties the two directions together: an unreadable load raises it and a later good load
 * lowers it.
 */
#include "app/sequence_builder/sequence_saving.h"

#include "app/automation/automation_errors.h"
#include "app/automation/content_transformer.h"
#include "app/config/automation_data_service.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/sequence_builder/builder_failures.h"
#include "app/sequence_editor/action_validation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

namespace {

const QString kUnreadableFile =
    QStringLiteral("The automation configuration cannot be read; it was left unchanged");

// The stored actions; a file that exists but cannot be read, or an action in it that cannot,
// throws StorageError.
QList<SequenceAction> readableStoredSequence(const std::optional<SetupData>& setup) {
  if (!setup) throw StorageError(kUnreadableFile);
  try {
    return sequenceFromJson(setup->sequence);
  } catch (const TirvaError& e) {
    throw StorageError(QStringLiteral("The stored sequence cannot be read (") + e.message() +
                       QStringLiteral("); it was left unchanged"));
  }
}

const QString kPreserved = QStringLiteral(
    ". Original content has been preserved. Please check your transformation configuration.");

// Every text parameter transformed with the action's configuration; the action itself when it
// has none. Throws TransformationBuildError.
SequenceAction applyActionPreprocessing(const SequenceAction& action) {
  if (!action.preprocessingConfig) return action;
  const ContentTransformer transformer;
  SequenceAction built = action;
  // The references reach into the copy, so the assignment below changes `built` while `action`
  // keeps its original texts. Numbers such as key codes and durations are passed over.
  for (auto& [key, value] : built.parameters.items()) {
    if (!value.is_string()) continue;
    const QString content = value.get<QString>();
    try {
      value = transformer.apply(content, *action.preprocessingConfig);
    } catch (...) {
      // Whatever went wrong becomes one error type that carries the action type, parameter,
      // original text and configuration, which buildSequenceForSave needs for the log block.
      throw TransformationBuildError(action.type, QString::fromStdString(key), content,
                                     *action.preprocessingConfig,
                                     builderFailureText(std::current_exception()));
    }
  }
  return built;
}

}  // namespace

StorageError sequenceNotLoadedError() {
  return StorageError(
      QStringLiteral("The stored sequence could not be loaded, so it was left unchanged"));
}

void logTransformationError(const QString& logPath, const Clock& clock, const QString& actionType,
                            const QString& parameterName, const QString& content,
                            const QString& kind, const Json& parameters,
                            const QString& errorMessage) {
  const QString block =
      QStringLiteral("[") + localIsoTime(clock.now()) + QStringLiteral("] TRANSFORMATION ERROR\n") +
      QStringLiteral("Action Type: ") + actionType + QStringLiteral("\nParameter: ") +
      parameterName + QStringLiteral("\nTransformation Type: ") + kind +
      QStringLiteral("\nTransformation Parameters: ") + toJsonText(parameters) +
      QStringLiteral("\nOriginal Content: [redacted, %1 characters]").arg(content.size()) +
      QStringLiteral("\nError: ") + errorMessage + QStringLiteral("\n---\n");
  QDir().mkpath(QFileInfo(logPath).absolutePath());
  QFile file(logPath);
  // Append mode keeps the earlier blocks. A log that cannot be opened only yields a warning, so
  // the caller still gets to throw the transformation error itself.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    logWarning(QStringLiteral("[SEQUENCE_BUILDER] Transformation error log not writable: ") +
               file.errorString());
    return;
  }
  file.write(block.toUtf8());
}

QList<SequenceAction> buildSequenceForSave(const QList<SequenceAction>& actions,
                                           const QString& errorLogPath, const Clock& clock) {
  QList<SequenceAction> built;
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const SequenceAction& action = actions[i];
    // This prefix counts from 1, while the message for an invalid result below carries the list
    // index: the third action is "action 3" here and "index 2" there.
    const QString at =
        QStringLiteral("Failed to build sequence at action %1 (%2): ").arg(i + 1).arg(action.type);
    try {
      SequenceAction result = applyActionPreprocessing(action);
      const QStringList errors = validationErrors(result);
      if (!errors.isEmpty()) {
        throw TirvaError(
            QStringLiteral("Action at index %1 became invalid after transformation: ").arg(i) +
            errors.join(QStringLiteral(", ")));
      }
      built.append(std::move(result));
    } catch (const TransformationBuildError& e) {
      const QString kind = preprocessingType(e.config());
      logTransformationError(errorLogPath, clock, e.actionType(), e.parameterName(),
                             e.untransformedContent(), kind, preprocessingConfigToJson(e.config()),
                             e.errorMessage());
      throw TirvaError(at + QStringLiteral("Transformation \"") + kind +
                       QStringLiteral("\" failed for parameter \"") + e.parameterName() +
                       QStringLiteral("\". Error: ") + e.errorMessage() + kPreserved);
    } catch (...) {
      // Also takes the invalid-result error thrown above, which gains the action prefix this way.
      throw TirvaError(at + builderFailureText(std::current_exception()) + kPreserved);
    }
  }
  return built;
}

SequenceSaver::SequenceSaver(AutomationDataService& data, Clock& clock,
                             std::function<QString()> errorLogPath)
    : data_(data), clock_(clock), errorLogPath_(std::move(errorLogPath)) {}

QCoro::Task<> SequenceSaver::saveSequenceToSetupData(
    QList<SequenceAction> actions, std::optional<GroupExecutionConfig> groupConfig) {
  // Two saves must not interleave their read and write of the file: each waits for the last.
  const std::shared_ptr<Settlement<void>> previous = lastSave_;
  // Replacing lastSave_ before the first wait forms a chain: with saves A, B and C started in
  // turn, B waits for A and C waits for B.
  const auto mine = std::make_shared<Settlement<void>>();
  lastSave_ = mine;
  if (previous) co_await previous->wait();
  try {
    co_await store(std::move(actions), std::move(groupConfig));
  } catch (...) {
    // Completed after a failure too, or the next save would wait forever. The failure itself goes
    // only to this save's caller.
    mine->setDone();
    throw;
  }
  mine->setDone();
}

QCoro::Task<> SequenceSaver::store(QList<SequenceAction> actions,
                                   std::optional<GroupExecutionConfig> groupConfig) {
  // Checked after the wait for the previous save, so a load that failed in the meantime counts.
  if (loadFailed_) throw sequenceNotLoadedError();
  // The result is dropped because this is a trial run: the actions are stored with their original
  // texts and transformation settings. Running it before the file is read means a failed build
  // changes nothing.
  buildSequenceForSave(actions, errorLogPath_(), clock_);
  std::optional<SetupData> setup = co_await data_.loadSetupDataToChange();
  // Called for its exceptions alone. It also throws on an empty setup, which the dereferences
  // below rely on.
  readableStoredSequence(setup);
  // The data service hands out a copy, so a failed write leaves no unsaved sequence behind.
  setup->sequence = sequenceToJson(actions);
  if (groupConfig) setup->groupExecutionConfig = std::move(groupConfig);
  if (!co_await data_.saveLocalConfig(std::move(*setup))) {
    throw StorageError(QStringLiteral("The automation configuration could not be written"));
  }
  logInfo(QStringLiteral("[SEQUENCE_BUILDER] Saved %1 actions").arg(actions.size()));
}

QCoro::Task<QList<SequenceAction>> SequenceSaver::loadSequenceActions() {
  const std::optional<SetupData> setup = co_await data_.loadSetupDataToChange();
  // Raised before the parse and lowered after it, so an exception in between leaves saves refused.
  loadFailed_ = true;
  QList<SequenceAction> actions = readableStoredSequence(setup);
  loadFailed_ = false;
  co_return actions;
}

}  // namespace tirva
