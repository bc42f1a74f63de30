/*
 * Runs the quick-template panel: it loads the templates, applies one to the open consultation,
 * edits and deletes them, and clears the documentation or takes the last template back. Each
 * action is a coroutine started from a plain method, holding a guard that is tested after a wait
 * because the screen may be gone. Questions to the user go through ask(), which suspends the
 * action until answerQuestion or settleQuestion delivers the answer. A successful apply leaves a
 * restore point in restore_, and that decides whether clearOrRestoreForm restores or clears.
 * Saving or deleting a template reloads the list, which renews the chips as well.
 */
#include "app/templates/quick_template_panel_state.h"

#include "app/codes/documentation_fields.h"
#include "app/core/error_messages.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/templates/quick_template_editor_state.h"
#include "app/templates/template_apply_service.h"
#include "app/templates/template_services.h"

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

QVariantMap templateEntry(const QuickTemplate& entry) {
  return {{QStringLiteral("id"), entry.id}, {QStringLiteral("name"), entry.name}};
}

// Whether the documentation differs (the transcript does not count).
bool documentationChanged(const PatientFormData& before, const PatientFormData& after) {
  // Works on the database maps, so a difference in a field that toDatabaseMap leaves out does not
  // count as a change.
  Json a = before.toDatabaseMap();
  Json b = after.toDatabaseMap();
  a.erase("transcript");
  b.erase("transcript");
  return a != b;
}

bool hasStandardTexts(const PatientFormData& form) {
  for (const auto& [key, text] : textFieldMap(form)) {
    if (!text.isEmpty()) return true;
  }
  return false;
}

}  // namespace

QuickTemplatePanelState::QuickTemplatePanelState(TemplateServices& services)
    : ScreenState(services.navigation(), services.language()),
      services_(services),
      messageBar_(new MessageBarState(services.clock(), this)) {
  loadQuickTemplatesIntoScreen(this);
}

QuickTemplatePanelState::~QuickTemplatePanelState() = default;

void QuickTemplatePanelState::disposeState() {
  // Declining the open question and closing the editor wakes the coroutines waiting on them, so
  // they can run to their end instead of staying suspended.
  settleQuestion(false);
  if (editor_) editor_->close();
}

QObject* QuickTemplatePanelState::editorObject() const {
  return editor_;
}

QObject* QuickTemplatePanelState::messageBarObject() const {
  return messageBar_;
}

QVariantList QuickTemplatePanelState::chips() const {
  QVariantList list;
  for (const QuickTemplate& entry : featured_.featured) list.append(templateEntry(entry));
  return list;
}

QVariantMap QuickTemplatePanelState::question() const {
  return question_ ? question_->view : QVariantMap();
}

QVariantList QuickTemplatePanelState::searchOptions(const QString& query) const {
  QVariantList options;
  // A blank query offers nothing here, whereas filterBySearchQuery would return the whole list for
  // it.
  if (query.trimmed().isEmpty()) return options;
  for (const QuickTemplate& entry : filterBySearchQuery(templates_, query))
    options.append(templateEntry(entry));
  return options;
}

QVariantMap QuickTemplatePanelState::chipRow(const QVariantList& chipWidths,
                                             double availableWidth) const {
  QList<double> widths;
  for (const QVariant& width : chipWidths) widths.append(width.toDouble());
  const ChipRow row = layoutChipRow(widths, availableWidth, hasRest());
  return {{QStringLiteral("chips"), row.chips}, {QStringLiteral("showSearch"), row.showSearch}};
}

// The pointer leads into templates_ and becomes invalid when the list is reloaded. The callers
// therefore copy the template into their coroutine at once instead of keeping the pointer across a
// wait.
const QuickTemplate* QuickTemplatePanelState::findTemplate(const QString& id) const {
  for (const QuickTemplate& entry : templates_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// Used for the first load and again after a save or delete. The full list and the chips derived
// from it are replaced together, without a wait between them, so search and chips do not disagree.
QCoro::Task<> QuickTemplatePanelState::loadQuickTemplatesIntoScreen(Self self) {
  QuickTemplateList loaded = co_await self->services_.repository().loadUserQuickTemplates();
  if (!self) co_return;
  self->templates_ = std::move(loaded);
  self->featured_ = partitionFeaturedTemplates(self->templates_);
  self->loading_ = false;
  emit self->templatesChanged();
}

void QuickTemplatePanelState::message(const QString& key, const QMap<QString, QString>& parameters,
                                      bool isError, std::chrono::milliseconds duration) {
  messageBar_->show(translateWithParams(strings(), key, parameters), isError, duration);
}

// Must be called from within a catch block, because it takes the failure from
// std::current_exception(). The log line is written even when the screen is gone; the message
// needs a living screen.
void QuickTemplatePanelState::reportFailure(
    Self self, const char* action,
    const std::function<QString(const AppStrings&, const std::exception_ptr&)>& text) {
  const std::exception_ptr failure = std::current_exception();
  logWarning(QStringLiteral("[QuickTemplatePanel] %1 failed (%2)")
                 .arg(QLatin1String(action), errorTypeName(failure)));
  if (self) self->messageBar_->show(text(self->strings(), failure), true, kFailureMessage);
}

// ---- questions

QCoro::Task<bool> QuickTemplatePanelState::ask(QString titleKey, QString text, QString confirmKey,
                                               bool destructive) {
  // A newer question replaces one still open; the older one counts as declined.
  settleQuestion(false);
  // Shared between question_ and this coroutine's frame, so the answer stays alive after
  // settleQuestion has reset question_.
  auto answer = std::make_shared<Settlement<bool>>();
  const int id = ++questionCount_;
  question_ = Question{id,
                       {{QStringLiteral("id"), id},
                        {QStringLiteral("titleKey"), titleKey},
                        {QStringLiteral("text"), text},
                        {QStringLiteral("confirmKey"), confirmKey},
                        {QStringLiteral("destructive"), destructive}},
                       answer};
  emit questionChanged();
  // No member is touched after this wait, so the coroutine can still finish with "declined" when
  // the screen is being taken down. Callers have to test their own guard afterwards.
  const bool confirmed = co_await answer->wait();
  co_return confirmed;
}

void QuickTemplatePanelState::answerQuestion(int questionId, bool confirmed) {
  // The id ties an answer to its question: if question 3 has been replaced by question 4, a late
  // answer to 3 is ignored instead of deciding 4.
  if (question_ && question_->id == questionId) settleQuestion(confirmed);
}

void QuickTemplatePanelState::settleQuestion(bool confirmed) {
  if (!question_) return;
  // The answer is held and question_ emptied before the value is set. A waiter that resumes and
  // asks again then finds no open question, and its new one is not wiped by the rest of this
  // method.
  const std::shared_ptr<Settlement<bool>> answer = question_->answer;
  question_.reset();
  emit questionChanged();
  answer->setValue(confirmed);
}

QCoro::Task<bool> QuickTemplatePanelState::confirmTemplateReplace(Self self,
                                                                  TemplateReplaceRequest request) {
  if (!self) co_return false;
  const QString text = templateReplaceQuestion(self->strings(), request);
  const bool confirmed = co_await self->ask(QStringLiteral("schnellvorlagen.loadTemplate"), text,
                                            QStringLiteral("schnellvorlagen.replace"), false);
  // A confirmation counts only while the screen still exists.
  const bool replace = confirmed && self;
  co_return replace;
}

// ---- applying

void QuickTemplatePanelState::applyQuickTemplate(const QString& id) {
  if (const QuickTemplate* chosen = findTemplate(id)) runApply(this, *chosen);
}

// The template is taken by value, since a reload may replace templates_ while the apply is
// waiting. The form and the patient id are recorded before it starts: the first becomes the
// restore target, and the second lets the apply notice that the form has moved on to another
// patient.
QCoro::Task<> QuickTemplatePanelState::runApply(Self self, QuickTemplate chosen) {
  try {
    const OpenConsultation consultation = self->services_.consultation();
    PatientFormService& form = consultation.form;
    const std::shared_ptr<const PatientFormData> before = form.formValue();
    const QString patientId = form.patientId();
    // The callbacks capture the guard rather than a bare pointer, as they may be called after the
    // screen is gone. The check on the patient id tests the guard before it touches the form.
    TemplateApplyRequest request{
        [self](TemplateReplaceRequest question) { return confirmTemplateReplace(self, question); },
        before,
        [self](TemplateFillResult result) {
          if (self) self->showFillOutcome(result);
        },
        self.get(),
        form,
        consultation.session,
        [self, &form, patientId] { return self && form.patientId() == patientId; },
        chosen,
        std::nullopt};
    const TemplateApplyResult result =
        co_await self->services_.applyService().applyTemplate(std::move(request));
    if (!self || result != TemplateApplyResult::applied) co_return;
    // Holds the form before and right after the apply; the second copy later shows whether
    // anything was written since. Only the latest apply can be taken back: after templates A and
    // then B, restoring leads to the state with A.
    self->restore_ = RestorePoint{patientId, before, form.formValue()};
    emit self->restoreChanged();
  } catch (...) {
    reportFailure(self, "apply", [](const AppStrings& strings, const std::exception_ptr&) {
      return strings.tr(QStringLiteral("wordCom.importApplyFailed"));
    });
  }
}

// Only a missing transcript and a transient failure lead to a message; other outcomes pass
// silently, as does any outcome while the panel is not shown.
void QuickTemplatePanelState::showFillOutcome(const TemplateFillResult& result) {
  if (!isShown()) return;
  if (result.outcome == TemplateFillOutcome::noTranscript) {
    message(QStringLiteral("schnellvorlagen.fillNoTranscript"), {}, false, kNoTranscriptMessage);
  } else if (result.outcome == TemplateFillOutcome::transientFailure) {
    // The retry action can be pressed much later, so it captures the guard and its own copy of the
    // result.
    const Self self(this);
    messageBar_->show(strings().tr(QStringLiteral("schnellvorlagen.fillFailedRetry")), true,
                      kRetryMessage,
                      {strings().tr(QStringLiteral("schnellvorlagen.fillRetry")), [self, result] {
                         if (self) runRetry(self, result);
                       }});
  }
}

QCoro::Task<> QuickTemplatePanelState::runRetry(Self self, TemplateFillResult result) {
  try {
    // The outcome goes through showFillOutcome again, so another transient failure offers a
    // further retry. The result is a parameter by value and stays alive during the wait.
    const TemplateFillResult next = co_await result.retry();
    if (self) self->showFillOutcome(next);
  } catch (...) {
    logWarning(QStringLiteral("[QuickTemplatePanel] fill retry dropped (%1)")
                   .arg(errorTypeName(std::current_exception())));
  }
}

// ---- the editor

void QuickTemplatePanelState::openEditor(const QString& id) {
  // One editor at a time: a further call is ignored until runEditor has cleared editor_. An empty
  // id creates a template, and an unknown id does nothing.
  if (editor_) return;
  if (id.isEmpty()) {
    runEditor(this, std::nullopt);
  } else if (const QuickTemplate* edited = findTemplate(id)) {
    runEditor(this, *edited);
  }
}

QCoro::Task<> QuickTemplatePanelState::runEditor(Self self, std::optional<QuickTemplate> edited) {
  std::shared_ptr<const PatientFormData> data;
  if (edited) {
    data = edited->data;
  } else {
    try {
      data = self->services_.consultation().form.formValue();
    } catch (...) {
      data = PatientFormData::empty();  // no consultation form: an empty template
    }
  }
  // Read before `edited` is moved into the editor; the choice of message at the end still needs
  // it.
  const bool creating = !edited.has_value();
  self->editor_ = new QuickTemplateEditorState(
      {self->services_.repository(), self->services_.categories(), self->services_.language()},
      data, std::move(edited), self.get());
  // The panel is the editor's parent and may delete it during the wait, so the local pointer has
  // to turn null by itself.
  QPointer<QuickTemplateEditorState> editor(self->editor_);
  emit self->editorChanged();
  // Started without waiting for it, so the editor is already visible while its categories load.
  QuickTemplateEditorState::loadFields(editor.data());
  const QString savedName = co_await qCoro(editor.data(), &QuickTemplateEditorState::closed);
  if (!self) co_return;
  // editor_ is cleared only if it still points to this editor, so one opened since is left alone.
  if (self->editor_ == editor) {
    self->editor_ = nullptr;
    emit self->editorChanged();
  }
  // Deleted later, not at once, because this code may be running inside the editor's own `closed`
  // signal.
  if (editor) editor->deleteLater();
  // An empty name means closing without a save, so there is neither a reload nor a message.
  if (savedName.isEmpty() || !self) co_return;
  co_await loadQuickTemplatesIntoScreen(self);
  if (!self) co_return;
  self->message(creating ? QStringLiteral("schnellvorlagen.templateSaved")
                         : QStringLiteral("schnellvorlagen.templateUpdated"),
                {{QStringLiteral("name"), savedName}}, false, kShortMessage);
}

// ---- deleting a template

void QuickTemplatePanelState::confirmDeleteTemplate(const QString& id) {
  if (const QuickTemplate* doomed = findTemplate(id)) runDelete(this, *doomed);
}

// The template is copied, so its id for the delete and its name for the final message remain
// available after the list has been reloaded.
QCoro::Task<> QuickTemplatePanelState::runDelete(Self self, QuickTemplate doomed) {
  const QString text = translateWithParams(
      self->strings(), QStringLiteral("schnellvorlagen.deleteTemplateConfirmation"),
      {{QStringLiteral("templateName"), doomed.name}});
  const bool confirmed = co_await self->ask(QStringLiteral("schnellvorlagen.deleteTemplateTitle"),
                                            text, QStringLiteral("common.delete"), true);
  if (!confirmed || !self) co_return;
  try {
    co_await self->services_.repository().deleteQuickTemplate(doomed.id);
  } catch (...) {
    reportFailure(self, "delete", [](const AppStrings& strings, const std::exception_ptr& failure) {
      return translateWithParams(
          strings, QStringLiteral("schnellvorlagen.deleteError"),
          {{QStringLiteral("error"), localizedErrorMessage(strings, failure)}});
    });
    // The list is not reloaded after a failure, so the template stays visible and can be deleted
    // again.
    co_return;
  }
  if (!self) co_return;
  co_await loadQuickTemplatesIntoScreen(self);
  if (self)
    self->message(QStringLiteral("schnellvorlagen.templateDeleted"),
                  {{QStringLiteral("templateName"), doomed.name}}, false, kShortMessage);
}

// ---- emptying the documentation or taking the last template back

void QuickTemplatePanelState::clearOrRestoreForm() {
  runClearOrRestore(this);
}

QCoro::Task<> QuickTemplatePanelState::runClearOrRestore(Self self) {
  try {
    // A restore point of another patient (the screen moved on) must not reach this one.
    if (self->restore_ &&
        self->restore_->patientId != self->services_.consultation().form.patientId()) {
      // With the foreign restore point dropped, the same call goes on to clearing, which asks its
      // own question first.
      self->restore_.reset();
      emit self->restoreChanged();
    }
    // The restore point is passed by value: restore_ can be replaced or reset while the question
    // is open, and restoreBeforeTemplate resets it itself.
    if (self->restore_)
      co_await restoreBeforeTemplate(self, *self->restore_);
    else
      co_await clearDocumentation(self);
  } catch (...) {
    reportFailure(self, "clear", &localizedErrorMessage);
  }
}

QCoro::Task<> QuickTemplatePanelState::restoreBeforeTemplate(Self self, RestorePoint point) {
  const OpenConsultation consultation = self->services_.consultation();
  PatientFormService& form = consultation.form;
  // What the doctor (or the backend) wrote after the apply would go with the restore: ask.
  if (documentationChanged(*point.applied, form.form())) {
    const bool confirmed = co_await self->ask(
        QStringLiteral("schnellvorlagen.deleteDataTitle"),
        self->strings().tr(QStringLiteral("schnellvorlagen.restoreConfirmation")),
        QStringLiteral("schnellvorlagen.restore"), true);
    // The form may have changed to another patient while the question was open; without this check
    // the old texts would be written into that patient's form.
    if (!confirmed || !self || form.patientId() != point.patientId) co_return;
  }
  // Read after the question, so speech that arrived meanwhile is kept. If the transcript was "A"
  // before the template and is "A B" now, the restored row carries "A B" with the earlier
  // documentation.
  const std::shared_ptr<const PatientFormData> current = form.formValue();
  Json row = point.before->toDatabaseMap();
  row["transcript"] = current->transcript;
  form.loadFromDatabase(row);
  // Written after the load, so that loading the row cannot overwrite the running transcript.
  form.updateField(QStringLiteral("temporaryTranscript"), current->temporaryTranscript,
                   FieldUpdateSource::system);
  consultation.session.sendTemplateCleared();
  self->restore_.reset();
  emit self->restoreChanged();
  self->message(QStringLiteral("schnellvorlagen.templateRestored"), {}, false, kShortMessage);
}

QCoro::Task<> QuickTemplatePanelState::clearDocumentation(Self self) {
  const OpenConsultation consultation = self->services_.consultation();
  PatientFormService& form = consultation.form;
  // With no texts to remove, the user gets a notice instead of a question, and the session is not
  // told of a clearing.
  if (!hasStandardTexts(form.form())) {
    self->message(QStringLiteral("schnellvorlagen.noDataToDelete"), {}, false, kShortMessage);
    co_return;
  }
  const QString patientId = form.patientId();
  const bool confirmed = co_await self->ask(
      QStringLiteral("schnellvorlagen.deleteDataTitle"),
      self->strings().tr(QStringLiteral("schnellvorlagen.deleteDataConfirmation")),
      QStringLiteral("common.delete"), true);
  if (!confirmed || !self || form.patientId() != patientId) co_return;
  // The transcripts as they are now: more may have arrived while the question was open.
  const std::shared_ptr<const PatientFormData> current = form.formValue();
  // The row holds nothing but the transcript; clearing the documentation relies on
  // loadFromDatabase treating the absent columns as empty.
  form.loadFromDatabase(Json{{"transcript", current->transcript}});
  form.updateField(QStringLiteral("temporaryTranscript"), current->temporaryTranscript,
                   FieldUpdateSource::system);
  consultation.session.sendTemplateCleared();
  // There was no restore point when this began, but an apply that ended while the question was
  // open may have set one. It describes a form that has just been emptied, so it is dropped.
  if (self->restore_) {
    self->restore_.reset();
    emit self->restoreChanged();
  }
  self->message(QStringLiteral("schnellvorlagen.dataDeleted"), {}, false, kShortMessage);
}

}  // namespace tirva
