/*
 * Keeps an editable list of automation actions and writes it back through the saver. Edits change
 * the model first, then either arm the silent-save timer or call saveSequence directly.
 * Asynchronous steps are mostly static coroutines holding a Self guard, which they test before
 * touching the screen again after a wait, because the screen can go away meanwhile. The flag
 * loaded_ links loading to storing: until a load succeeds, writes end in an error. Group
 * configuration is a round trip through another route, where the completion callbacks and
 * pageActivated share groupConfigurationRoute_ to tell a result from a cancel.
 */
#include "app/sequence_builder/sequence_builder_screen_state.h"

#include "app/sequence_editor/action_editor_state.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/sequence_builder/action_rows.h"
#include "app/sequence_builder/builder_failures.h"
#include "app/sequence_builder/duplicate_chain_dialog_state.h"
#include "app/sequence_builder/sequence_saving.h"
#include "app/sequence_execution/group_configuration_arguments.h"
#include "app/ui/dialog_host.h"
#include "app/ui/dialog_outcome.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

namespace tirva {

namespace {

const QString kDuplicateChainDialog =
    QStringLiteral("qrc:/Tirva/SequenceBuilder/DuplicateChainDialog.qml");

// Counts above one take the "s": 3 gives "3 delays", while 1 and 0 keep the singular.
QString plural(qsizetype count, const char* word) {
  return QString::number(count) + QLatin1Char(' ') + QLatin1String(word) +
         (count > 1 ? QStringLiteral("s") : QString());
}

// "×2.0" or "÷1.5": the factor as the user picked it.
QString factorText(double factor) {
  // A factor of 2.0 reads "×2.0"; 0.5 is shown as its reciprocal, 1 / 0.5, so "÷2.0". The division
  // needs a nonzero factor, which adjustDelays ensures before scaling starts.
  return factor > 1.0 ? QStringLiteral("×") + QString::number(factor, 'f', 1)
                      : QStringLiteral("÷") + QString::number(1.0 / factor, 'f', 1);
}

// A missing "milliseconds" falls back to a null Json, which is no integer, so such a delay does
// not qualify. runDelayAdjustment relies on this test before it reads the value as qint64.
bool isScalableDelay(const SequenceAction& action) {
  return action.type == QLatin1String("delay") &&
         action.parameters.value("milliseconds", Json()).is_number_integer();
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// not be null, since rethrowing a null exception_ptr is undefined.
bool isStorageFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const StorageError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// What a stored group configuration means for the runs.
QString groupsSavedText(const GroupExecutionConfig& config) {
  // Without entries the configuration has nothing to count, so the text says what the runs will do
  // instead of reporting zero groups.
  if (!config.hasEntries())
    return QStringLiteral("Sequence saved without group configuration: every group runs once");
  return QStringLiteral("Sequence and group configuration saved with %1 configured groups")
      .arg(config.groupConfigs.size());
}

// Outlives the screen; the toasts are the application's, so a refused write is still told.
QCoro::Task<> flushOnLeaving(SequenceSaver& saver, ToastSink& toasts, QList<SequenceAction> actions,
                             bool loaded) {
  // The list is taken by value because the model it came from can be destroyed during the write.
  // The saver and the toasts are references and must outlive the screen. An unloaded list throws
  // inside the try, so it reaches the same log line and toast as a failed write.
  try {
    if (!loaded) throw sequenceNotLoadedError();
    co_await saver.saveSequenceToSetupData(std::move(actions), std::nullopt);
  } catch (...) {
    const QString error = builderFailureText(std::current_exception());
    logWarning(QStringLiteral("[SEQUENCE_BUILDER] Save on leaving failed: ") + error);
    toasts.showToast(QStringLiteral("error"), QStringLiteral("Error saving sequence: ") + error,
                     4000);
  }
}

}  // namespace

SequenceBuilderScreenState::SequenceBuilderScreenState(const SequenceBuilderDependencies& deps)
    : ScreenState(deps.navigator, deps.language),
      deps_(deps),
      silentSaveTimer_(deps.clock.createTimer()) {
  // The flag is tested again when the timer fires, since a direct save may have stored the edit in
  // the meantime; no second write is then made.
  connect(silentSaveTimer_.get(), &ClockTimer::timeout, this, [this] {
    if (hasUnsavedChanges_) saveSequence(this, false);
  });
  // The delay counts are computed from the model on each read and notify through changed(), so the
  // model's own signals are passed on to refresh them.
  connect(&model_, &QAbstractItemModel::dataChanged, this, &SequenceBuilderScreenState::changed);
  connect(&model_, &SequenceListModel::countChanged, this, &SequenceBuilderScreenState::changed);
}

// Uses the same two tests as runDelayAdjustment, so the number offered to the user matches the
// delays that scaling will rewrite.
int SequenceBuilderScreenState::adjustableDelayCount() const {
  return int(std::count_if(model_.actions().begin(), model_.actions().end(), [](const auto& a) {
    return isScalableDelay(a) && !isChainDelimiterDelay(a);
  }));
}

int SequenceBuilderScreenState::delimiterDelayCount() const {
  return int(std::count_if(model_.actions().begin(), model_.actions().end(),
                           [](const auto& a) { return isChainDelimiterDelay(a); }));
}

QCoro::Task<> SequenceBuilderScreenState::loadSequence(Self self) {
  SequenceSaver& saver = self->deps_.saver;
  self->loading_ = true;
  emit self->changed();
  try {
    QList<SequenceAction> actions = co_await saver.loadSequenceActions();
    // The wait may have outlasted the screen, so the guard comes before any member access, here
    // and in the catch block.
    if (!self) co_return;
    self->model_.reset(std::move(actions));
    // From here on saves are allowed. It follows the reset, so the permission is given once the
    // model holds the stored actions; a failed load leaves it false.
    self->loaded_ = true;
    self->loadError_.clear();
  } catch (...) {
    if (!self) co_return;
    self->loadError_ =
        QStringLiteral("Error loading sequence: ") + builderFailureText(std::current_exception());
    self->toast(QStringLiteral("error"), self->loadError_, 4000);
  }
  self->loading_ = false;
  emit self->changed();
}

// Does nothing after a successful load, which would discard edits, or while a load is still
// running.
void SequenceBuilderScreenState::retryLoad() {
  if (!loaded_ && !loading_) loadSequence(this);
}

QCoro::Task<> SequenceBuilderScreenState::saveSequence(Self self, bool showMessages) {
  SequenceSaver& saver = self->deps_.saver;
  // Remembers which edits this save covers. If the counter is 4 at the start and an edit raises it
  // to 5 during the write, the numbers differ below, the unsaved flag stays set and the timer
  // armed by that edit stores it.
  const quint64 edits = self->edits_;
  self->saving_ = true;
  emit self->changed();
  try {
    // Thrown inside the try so that a refused save passes through the same handling as a failed
    // one and still resets saving_.
    if (!self->loaded_) throw sequenceNotLoadedError();
    co_await saver.saveSequenceToSetupData(self->model_.actions(), std::nullopt);
    if (!self) co_return;
    if (self->edits_ == edits) self->hasUnsavedChanges_ = false;
    if (showMessages)
      self->toast(QStringLiteral("success"), QStringLiteral("Sequence saved successfully"), 1000);
  } catch (...) {
    // The failure is turned into text and logged before the guard is tested, so a log line remains
    // even when the screen is already gone.
    const std::exception_ptr failure = std::current_exception();
    const QString error = builderFailureText(failure);
    logWarning(QStringLiteral("[SEQUENCE_BUILDER] Save failed"));
    if (!self) co_return;
    // A refused or failed write is told also by a silent save: the edit is not stored.
    if (showMessages || isStorageFailure(failure))
      self->toast(QStringLiteral("error"), QStringLiteral("Error saving sequence: ") + error, 4000);
  }
  self->saving_ = false;
  emit self->changed();
}

// Edits share one timer, so a burst of them leads to one write. The counter must grow with each
// edit, because saveSequence compares it to detect changes made during a write.
void SequenceBuilderScreenState::scheduleSilentSave() {
  silentSaveTimer_->start(kSilentSaveDelay);
  ++edits_;
  hasUnsavedChanges_ = true;
  emit changed();
}

void SequenceBuilderScreenState::disposeState() {
  // An edit made just before leaving is stored now rather than lost with the timer.
  if (silentSaveTimer_->isActive() && hasUnsavedChanges_)
    flushOnLeaving(deps_.saver, deps_.toasts, model_.actions(), loaded_);
  // Stopped after the check above, which needs to see whether the timer was still running.
  silentSaveTimer_->stop();
}

void SequenceBuilderScreenState::toast(const QString& kind, const QString& text, int durationMs) {
  deps_.toasts.showToast(kind, text, durationMs);
}

// A negative row leaves the action empty, which stands for a new one; a row past the end opens
// nothing. The editor works on a copy, so the model stays unchanged until it reports saved.
void SequenceBuilderScreenState::openActionEditor(int row) {
  std::optional<SequenceAction> action;
  if (row >= 0) {
    if (row >= model_.actions().size()) return;
    action = model_.actions()[row];
  }
  auto* editor = new ActionEditorState(std::move(action), std::nullopt, row, this);
  connect(editor, &ActionEditorState::saved, this,
          [this, editor](const SequenceAction& edited, int index) {
            applyEditedAction(index, edited);
            // Deletion is deferred because this runs inside a signal sent by the editor itself. If
            // neither signal comes, the parent relationship frees the editor together with the
            // screen.
            editor->deleteLater();
          });
  connect(editor, &ActionEditorState::cancelled, editor, &QObject::deleteLater);
  emit actionEditorOpened(editor);
  // Started after the editor is announced, so it can be shown at once and receive its targets when
  // they arrive.
  loadEditorTargets(deps_, editor);
}

// The editor may be closed and deleted while the targets load; the QPointer then turns null and
// the result is dropped.
QCoro::Task<> SequenceBuilderScreenState::loadEditorTargets(const SequenceBuilderDependencies& deps,
                                                            QPointer<ActionEditorState> editor) {
  QList<ActionTargetChoice> targets = co_await deps.loadTargets();
  if (editor) editor->setTargets(std::move(targets));
}

// The row is checked again because the list can have shrunk while the editor was open. A row that
// no longer exists drops the edit and schedules no save.
void SequenceBuilderScreenState::applyEditedAction(int row, SequenceAction action) {
  if (row < 0) {
    model_.insert(model_.actions().size(), std::move(action));
  } else if (row < model_.actions().size()) {
    model_.replace(row, std::move(action));
  } else {
    return;
  }
  scheduleSilentSave();
}

// Negative rows are stopped here because openActionEditor would take them as a request for a new
// action.
void SequenceBuilderScreenState::editAction(int row) {
  if (row >= 0) openActionEditor(row);
}

void SequenceBuilderScreenState::duplicateAction(int row) {
  if (row < 0 || row >= model_.actions().size()) return;
  // Copied by value before the insert, which changes the list that the reference points into.
  SequenceAction copy = model_.actions()[row];
  copy.targetId = incrementTrailingNumber(copy.targetId);
  model_.insert(row + 1, std::move(copy));
  saveSequence(this, true);
}

void SequenceBuilderScreenState::deleteAction(int row) {
  if (row < 0 || row >= model_.actions().size()) return;
  model_.remove(row);
  scheduleSilentSave();
}

void SequenceBuilderScreenState::moveActionUp(int row) {
  if (row <= 0 || row >= model_.actions().size()) return;
  model_.move(row, row - 1);
  scheduleSilentSave();
}

void SequenceBuilderScreenState::moveActionDown(int row) {
  if (row < 0 || row + 1 >= model_.actions().size()) return;
  model_.move(row, row + 1);
  scheduleSilentSave();
}

// Here `to` is a gap between rows, from 0 to count, not a final row. Taking the row out shifts
// later gaps down by one: with five rows, from 1 to gap 4 ends at row 3, while from 3 to gap 1
// ends at row 1. From 2 to gap 3 gives 2 again, so nothing moves or is saved.
void SequenceBuilderScreenState::reorderAction(int from, int to) {
  const qsizetype count = model_.actions().size();
  if (from < 0 || from >= count || to < 0 || to > count) return;
  const int target = from < to ? to - 1 : to;
  if (target == from) return;
  model_.move(from, target);
  scheduleSilentSave();
}

void SequenceBuilderScreenState::clearAll() {
  model_.reset({});
  scheduleSilentSave();
}

bool SequenceBuilderScreenState::openDelayAdjustment() {
  if (adjustableDelayCount() > 0) return true;
  toast(QStringLiteral("warning"), QStringLiteral("No adjustable delays found in sequence"), 4000);
  return false;
}

void SequenceBuilderScreenState::adjustDelays(double factor) {
  // Written as a negated comparison so that NaN is refused along with zero and negative factors.
  if (!(factor > 0.0)) return;
  runDelayAdjustment(this, factor);
}

QCoro::Task<> SequenceBuilderScreenState::runDelayAdjustment(Self self, double factor) {
  // This reference is used in the loop before the first co_await; after that the screen may no
  // longer exist.
  SequenceListModel& model = self->model_;
  int adjusted = 0;
  int skipped = 0;
  for (qsizetype i = 0; i < model.actions().size(); ++i) {
    const SequenceAction& action = model.actions()[i];
    // Delimiters are tested first because one may also look like a scalable delay. They keep their
    // value, since it marks where chains separate, and are counted for the closing note.
    if (isChainDelimiterDelay(action)) {
      ++skipped;
      continue;
    }
    if (!isScalableDelay(action)) continue;
    SequenceAction scaled = action;
    scaled.parameters["milliseconds"] =
        scaledDelayMs(action.parameters.at("milliseconds").get<qint64>(), factor);
    model.replace(i, std::move(scaled));
    ++adjusted;
  }
  // With nothing changed there is neither a write nor a note.
  if (adjusted == 0) co_return;
  co_await saveSequence(self, true);
  if (!self) co_return;
  self->toast(QStringLiteral("success"),
              QStringLiteral("Adjusted ") + plural(adjusted, "delay") + QStringLiteral(" by ") +
                  factorText(factor) + QStringLiteral(" (skipped ") + plural(skipped, "delimiter") +
                  QStringLiteral(")"),
              2000);
}

void SequenceBuilderScreenState::openDuplicateChainDialog() {
  runDuplicateChainDialog(this);
}

QCoro::Task<> SequenceBuilderScreenState::runDuplicateChainDialog(Self self) {
  const SequenceBuilderDependencies& deps = self->deps_;
  try {
    auto* dialog = new DuplicateChainDialogState(self->model_.actions(), deps.toasts);
    const std::optional<DuplicateChainRequest> request =
        co_await chooseInDialog<DuplicateChainRequest>(deps.dialogs, dialog, kDuplicateChainDialog);
    // An empty request means the dialog ended without a choice, so it closes silently.
    if (!request || !self) co_return;
    // The request is checked again here, so duplicateChain receives at least one index and a copy
    // count within the limit.
    if (request->selectedIndices.isEmpty()) {
      self->toast(QStringLiteral("warning"), QStringLiteral("No actions selected for duplication"),
                  4000);
    } else if (request->copyCount < 1 || request->copyCount > kMaxDuplicateCopies) {
      self->toast(QStringLiteral("error"),
                  QStringLiteral("Invalid duplicate count. Must be between 1 and 10."), 4000);
    } else {
      co_await duplicateChain(self, *request);
    }
  } catch (...) {
    if (!self) co_return;
    self->toast(QStringLiteral("error"),
                QStringLiteral("Error opening duplicate chain dialog: ") +
                    builderFailureText(std::current_exception()),
                4000);
  }
}

// The request is taken by value because the summary still reads it after the save. The
// duplicating_ flag spans build and save, so a second call in that time gets a warning instead of
// appending more copies.
QCoro::Task<> SequenceBuilderScreenState::duplicateChain(Self self, DuplicateChainRequest request) {
  if (self->duplicating_) {
    self->toast(QStringLiteral("warning"), QStringLiteral("Chain duplication already in progress"),
                4000);
    co_return;
  }
  self->duplicating_ = true;
  emit self->changed();
  try {
    // The copies are built completely before the append, so an exception while building leaves the
    // list as it was.
    self->model_.append(buildChainCopies(self->model_.actions(), request));
  } catch (...) {
    const QString error = builderFailureText(std::current_exception());
    logWarning(QStringLiteral("Chain duplication error: ") + error);
    self->toast(QStringLiteral("error"), QStringLiteral("Error duplicating chain: ") + error, 2000);
    // Has to be cleared on this early exit too, or later duplications would be turned away as
    // still in progress.
    self->duplicating_ = false;
    emit self->changed();
    co_return;
  }
  co_await saveSequence(self, true);
  if (!self) co_return;
  self->toast(QStringLiteral("success"),
              duplicationSummary(request.selectedIndices.size(), request.copyCount), 1000);
  self->duplicating_ = false;
  emit self->changed();
}

// Builds the route arguments for two flows. With thenExecution, completing leads on to the
// execution screen; otherwise it returns here and saves the sequence with the configuration. Both
// flows share onReturn, which reports what was stored when the user goes back.
QVariantMap SequenceBuilderScreenState::groupConfigurationArguments(bool thenExecution) {
  QPointer<SequenceBuilderScreenState> self(this);
  const GroupConfigurationCallback onReturn = [self](std::optional<GroupExecutionConfig> saved) {
    if (self && !self->isDisposed()) self->groupConfigurationReturned(saved);
  };
  if (thenExecution) {
    // The namespace qualifier is required: inside the class the member of the same name hides the
    // free function.
    return tirva::groupConfigurationArguments(
        model_.actions(),
        [screen = Self(this)](const std::optional<GroupExecutionConfig>&) {
          if (screen) screen->navigation().push(QStringLiteral("/automatisierung/execution"));
        },
        onReturn);
  }
  return tirva::groupConfigurationArguments(
      model_.actions(),
      [self](std::optional<GroupExecutionConfig> config) {
        if (!self || self->isDisposed()) return;
        // Cleared before the pop. Once this page is on top again, pageActivated would otherwise
        // find the remembered route gone and report a cancel.
        self->groupConfigurationRoute_.reset();
        self->navigation().pop();
        saveWithGroups(self.data(), std::move(config));
      },
      onReturn);
}

// Forgets the route even when nothing was saved, so going back this way does not count as a
// cancel.
void SequenceBuilderScreenState::groupConfigurationReturned(
    const std::optional<GroupExecutionConfig>& saved) {
  groupConfigurationRoute_.reset();
  if (saved) toast(QStringLiteral("success"), groupsSavedText(*saved), 4000);
}

void SequenceBuilderScreenState::configureGroups() {
  navigation().push(QStringLiteral("/automatisierung/group-configuration"),
                    groupConfigurationArguments(false));
  // Read after the push, when the current route is the one just opened. pageActivated later looks
  // for this id.
  groupConfigurationRoute_ = navigation().current()->id;
}

void SequenceBuilderScreenState::pageActivated() {
  // Nothing is concluded while no configuration is awaited or while its route is still on the
  // stack. Once the route is gone with the id still set, no callback has reported, and the empty
  // configuration below produces the cancel note.
  if (!groupConfigurationRoute_ || navigation().hasRoute(*groupConfigurationRoute_)) return;
  groupConfigurationRoute_.reset();
  saveWithGroups(this, std::nullopt);
}

// Does not remember the route, so pageActivated reports no cancel when the user returns from this
// flow.
void SequenceBuilderScreenState::nextToGroupConfiguration() {
  if (model_.actions().isEmpty()) return;
  navigation().push(QStringLiteral("/automatisierung/group-configuration"),
                    groupConfigurationArguments(true));
}

QCoro::Task<> SequenceBuilderScreenState::saveWithGroups(
    Self self, std::optional<GroupExecutionConfig> config) {
  if (!config) {
    self->toast(QStringLiteral("warning"), QStringLiteral("Group configuration cancelled"), 4000);
    co_return;
  }
  SequenceSaver& saver = self->deps_.saver;
  // Composed before the configuration is moved into the save call, after which its contents can no
  // longer be relied on.
  const QString saved = groupsSavedText(*config);
  try {
    if (!self->loaded_) throw sequenceNotLoadedError();
    co_await saver.saveSequenceToSetupData(self->model_.actions(), std::move(config));
    if (!self) co_return;
    self->toast(QStringLiteral("success"), saved, 4000);
  } catch (...) {
    if (!self) co_return;
    self->toast(QStringLiteral("error"),
                QStringLiteral("Error saving group configuration: ") +
                    builderFailureText(std::current_exception()),
                4000);
  }
}

void SequenceBuilderScreenState::pushRemovingToHome(const QString& route) {
  // The predicate holds for routes other than "/home" and "/", so those two are the ones where
  // removal stops.
  navigation().pushRemovingWhile(route, {}, [](const Route& r) {
    return r.name != QLatin1String("/home") && r.name != QLatin1String("/");
  });
}

void SequenceBuilderScreenState::backToAutomation() {
  pushRemovingToHome(QStringLiteral("/automatisierung"));
}

void SequenceBuilderScreenState::backToSetup() {
  // When there is no page to pop back to, the setup page is opened instead.
  if (!navigation().pop()) pushRemovingToHome(QStringLiteral("/automatisierung/setup"));
}

// The factory captures the dependencies by reference, and the screen keeps that reference, so they
// must outlive both. Loading starts as soon as the state is created and finishes later, so the
// page can first appear with loading set.
QList<ScreenStateFactory> sequenceBuilderScreenStates(const SequenceBuilderDependencies& deps) {
  return {{QStringLiteral("SequenceBuilderScreen"), [&deps](const QVariant&) {
             auto* state = new SequenceBuilderScreenState(deps);
             SequenceBuilderScreenState::loadSequence(state);
             return state;
           }}};
}

}  // namespace tirva
