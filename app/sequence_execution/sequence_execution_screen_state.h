#pragma once

#include "app/automation/sequence_groups.h"
#include "app/config/group_execution_config.h"
#include "app/sequence_execution/sequence_execution_services.h"
#include "app/ui/screen_state.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// Where a test run of the saved sequence stands, in the order a run passes through.
enum class ExecutionState { noSequence, initializing, ready, executing, completed, failed };

// "ExecutionState.<value>".
QString toString(ExecutionState state);

// "/automatisierung/execution": test-runs the saved sequence against the practice system's
// window with the sample patient, optionally only some of its groups, and opens the action
// log. Escape during a run cancels it; so does closing the screen.
class SequenceExecutionScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(QString state READ stateName NOTIFY changed)
  Q_PROPERTY(bool initialized READ isInitialized NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY changed)
  Q_PROPERTY(bool groupChoiceShown READ groupChoiceShown NOTIFY changed)
  // One map per group: "index", "summary", "actionCount", "selected".
  Q_PROPERTY(QVariantList groups READ groupRows NOTIFY changed)
  Q_PROPERTY(bool retryShown READ retryShown NOTIFY changed)
  Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
  Q_PROPERTY(bool logShown READ logShown NOTIFY changed)
  Q_PROPERTY(QString logFilePath READ logFileText NOTIFY changed)

public:
  static constexpr int kMessageMs = 4000;
  static inline const QString kClearCachePreference =
      QStringLiteral("automation_clear_cache_before_execution");

  explicit SequenceExecutionScreenState(SequenceExecutionServices& services);

  ExecutionState state() const { return state_; }
  QString stateName() const;
  bool isInitialized() const { return initialized_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  const QList<ActionGroup>& groups() const { return groups_; }
  const QSet<int>& selectedGroups() const { return selected_; }
  QString statusText() const;
  QString groupTitle() const;
  bool groupChoiceShown() const;
  QVariantList groupRows() const;
  bool retryShown() const { return state_ == ExecutionState::failed && !initialized_; }
  bool playEnabled() const;
  bool logShown() const;
  QString logFileText() const { return logFilePath_.value_or(QStringLiteral("Loading...")); }

  // On open: the library, then the sequence; the log path at the same time.
  QCoro::Task<> initialize();
  Q_INVOKABLE void retryInitialization();
  Q_INVOKABLE void play();
  Q_INVOKABLE void setGroupSelected(int index, bool selected);
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void deselectAll();
  Q_INVOKABLE void openLog();
  // Escape while a run executes requests its cancellation; true when the key was used.
  Q_INVOKABLE bool handleEscape();
  Q_INVOKABLE void backToAutomation();
  Q_INVOKABLE void backToConfiguration();

  using Self = StateGuard<SequenceExecutionScreenState>;
  // The test run; its outcome lands in the state. An unexpected failure is logged also when
  // the screen closed meanwhile.
  static QCoro::Task<> execute(Self self);

signals:
  void changed();

protected:
  void disposeState() override;

private:
  // The shared log's path; none (logged) where the application's folder cannot be had.
  static std::optional<QString> knownLogPath();
  bool initAutomation();
  QCoro::Task<> initializeThenLoad();
  static QCoro::Task<> loadSequence(Self self);
  static QCoro::Task<std::optional<GroupExecutionConfig>> loadGroupConfig(Self self);
  // From the log's start to the outcome; its own failures end the run with their message.
  static QCoro::Task<> run(Self self, std::optional<GroupExecutionConfig> groups);
  void fail(const QString& logLine, const QString& message);
  void logLine(const QString& line, int result);
  void debugLog(const QString& message);
  void setState(ExecutionState state, std::optional<QString> message = std::nullopt);

  SequenceExecutionServices& services_;
  ExecutionState state_ = ExecutionState::noSequence;
  bool initialized_ = false;
  QList<SequenceAction> actions_;
  QList<ActionGroup> groups_;
  QSet<int> selected_;
  std::optional<QString> errorMessage_;
  std::optional<QString> logFilePath_;
};

}  // namespace tirva
