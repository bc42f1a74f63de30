#pragma once

#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"
#include "app/sequence_builder/chain_duplication.h"
#include "app/sequence_builder/sequence_list_model.h"
#include "app/sequence_editor/action_targets.h"
#include "app/ui/screen_state.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ActionEditorState;
class Clock;
class ClockTimer;
class DialogHost;
class DuplicateChainDialogState;
class LanguageState;
class SequenceSaver;
class ToastSink;

struct SequenceBuilderDependencies {
  ScreenNavigation& navigator;
  const LanguageState& language;
  ToastSink& toasts;
  DialogHost& dialogs;
  Clock& clock;
  SequenceSaver& saver;
  // The recorded targets the action editor offers.
  std::function<QCoro::Task<QList<ActionTargetChoice>>()> loadTargets;
};

// "/automatisierung/sequence-builder": edits the stored automation sequence. Every edit is
// stored by a silent save 500 ms after the last one; leaving the screen stores a pending edit
// at once. Copies, chain duplication and delay scaling save straight away, with a note. A list
// that did not load is never saved (it would replace the stored sequence): the page says so for
// as long as it shows, and every save it tries is reported as refused.
class SequenceBuilderScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(SequenceListModel* actions READ model CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool duplicating READ duplicating NOTIFY changed)
  Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY changed)
  // Why the stored sequence did not load ("Error loading sequence: ..."), or empty.
  Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
  // The delays that scaling changes, and the chain delimiters it leaves.
  Q_PROPERTY(int adjustableDelayCount READ adjustableDelayCount NOTIFY changed)
  Q_PROPERTY(int delimiterDelayCount READ delimiterDelayCount NOTIFY changed)

public:
  static constexpr std::chrono::milliseconds kSilentSaveDelay{500};

  explicit SequenceBuilderScreenState(const SequenceBuilderDependencies& deps);

  SequenceListModel* model() { return &model_; }
  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  bool duplicating() const { return duplicating_; }
  bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
  const QString& loadError() const { return loadError_; }
  int adjustableDelayCount() const;
  int delimiterDelayCount() const;

  using Self = StateGuard<SequenceBuilderScreenState>;

  static QCoro::Task<> loadSequence(Self self);
  // Loads the stored sequence again after a failed load; the list shown is replaced.
  Q_INVOKABLE void retryLoad();
  // Stores the list now; with `showMessages` the outcome is a note. An edit made while the save
  // runs stays unsaved.
  static QCoro::Task<> saveSequence(Self self, bool showMessages = true);
  Q_INVOKABLE void save() { saveSequence(this, true); }

  // Opens the action editor for a new action (appended when saved) or for the action of `row`
  // (replaced when saved).
  Q_INVOKABLE void addAction() { openActionEditor(-1); }
  Q_INVOKABLE void editAction(int row);
  Q_INVOKABLE void duplicateAction(int row);
  Q_INVOKABLE void deleteAction(int row);
  Q_INVOKABLE void moveActionUp(int row);
  Q_INVOKABLE void moveActionDown(int row);
  Q_INVOKABLE void reorderAction(int from, int to);
  // After the user confirmed the question.
  Q_INVOKABLE void clearAll();
  // True when there is something to scale (the page then asks for the factor); else a warning.
  Q_INVOKABLE bool openDelayAdjustment();
  Q_INVOKABLE void adjustDelays(double factor);
  Q_INVOKABLE void openDuplicateChainDialog();
  static QCoro::Task<> duplicateChain(Self self, DuplicateChainRequest request);
  Q_INVOKABLE void configureGroups();
  // The page is on top again: a group configuration left without a result was cancelled.
  Q_INVOKABLE void pageActivated();
  Q_INVOKABLE void nextToGroupConfiguration();
  Q_INVOKABLE void backToAutomation();
  Q_INVOKABLE void backToSetup();

signals:
  void changed();
  // The page shows `editor` (an ActionEditorState, owned by this state until it closes).
  void actionEditorOpened(QObject* editor);

protected:
  void disposeState() override;

private:
  void openActionEditor(int row);
  static QCoro::Task<> loadEditorTargets(const SequenceBuilderDependencies& deps,
                                         QPointer<ActionEditorState> editor);
  // `row` -1 appends, else the row is replaced.
  void applyEditedAction(int row, SequenceAction action);
  void scheduleSilentSave();
  void toast(const QString& kind, const QString& text, int durationMs);
  static QCoro::Task<> runDuplicateChainDialog(Self self);
  static QCoro::Task<> runDelayAdjustment(Self self, double factor);
  static QCoro::Task<> saveWithGroups(Self self, std::optional<GroupExecutionConfig> config);
  QVariantMap groupConfigurationArguments(bool thenExecution);
  // The group configuration's "Back" ended: what it stored is said here, and it was no cancel.
  void groupConfigurationReturned(const std::optional<GroupExecutionConfig>& saved);
  void pushRemovingToHome(const QString& route);

  const SequenceBuilderDependencies& deps_;
  SequenceListModel model_;
  std::unique_ptr<ClockTimer> silentSaveTimer_;
  bool loading_ = true;
  bool saving_ = false;
  bool duplicating_ = false;
  bool hasUnsavedChanges_ = false;
  // Counts the edits that wait for the silent save: a save clears `hasUnsavedChanges_` only when
  // no edit came while it ran.
  quint64 edits_ = 0;
  bool loaded_ = false;
  QString loadError_;
  // The route of the group configuration opened by configureGroups, until it reports.
  std::optional<quint64> groupConfigurationRoute_;
};

// "SequenceBuilderScreen".
QList<ScreenStateFactory> sequenceBuilderScreenStates(const SequenceBuilderDependencies& deps);

}  // namespace tirva
