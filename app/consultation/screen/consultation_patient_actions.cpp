/*
 * Carries out the two long-running patient actions of the consultation screen, deletion and
 * re-categorisation. Each public call starts a coroutine that sets a flag against a second run,
 * awaits the backend, and then checks through self whether the screen still exists before touching
 * it. Both work on the patient form shared with the recording subsystem, which may hold another
 * patient by the time an answer arrives. They therefore remember the patient id from the start and
 * compare against it afterwards.
 */
#include "app/consultation/screen/consultation_patient_actions.h"

#include "app/consultation/cards/recategorization_merge.h"
#include "app/consultation/screen/consultation_patient_rows.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/core/error_messages.h"
#include "app/core/language_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/documentation/output_mode_notifier.h"
#include "app/patients/patient_cache.h"
#include "app/patients/patient_row_deletion.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

namespace tirva {

ConsultationPatientActions::ConsultationPatientActions(ConsultationServices& services,
                                                       Screen screen, QObject* parent)
    : QObject(parent), services_(services), screen_(std::move(screen)) {}

AppStrings ConsultationPatientActions::strings() const {
  return AppStrings(services_.language.language());
}

void ConsultationPatientActions::showMessage(const QString& kind, const QString& text) {
  screen_.messages.show(text, kind, kMessageDuration);
}

// ---- deletion ----

QString ConsultationPatientActions::deletePatientMessage() const {
  const QString& name = screen_.ui.patientName();
  // The encrypted name stands in when the screen has no name to show.
  return translateWithParams(
      strings(), QStringLiteral("conversation.deletePatientMessage"),
      {{QStringLiteral("patientName"), name.isEmpty() ? screen_.encryptedName() : name}});
}

void ConsultationPatientActions::deletePatient() {
  // The task is not awaited: the caller returns while the deletion goes on and reports its own
  // outcome.
  runDeletePatient(this);
}

QCoro::Task<> ConsultationPatientActions::runDeletePatient(Self self) {
  // A second call while a deletion runs is ignored. The flag is set only after the check for an
  // empty id and cleared only on failure, since success closes the screen.
  if (self->deleting_) co_return;
  logInfo(QStringLiteral("[PATIENT_DELETE] Starting patient deletion process"));
  logInfo(QStringLiteral("[PATIENT_DELETE] Patient ID: \"%1\"").arg(self->patientId()));
  // Even encrypted, a name stays out of the log: its length tells whether one was there.
  logInfo(QStringLiteral("[PATIENT_DELETE] Patient name (encrypted): [redacted, %1 characters]")
              .arg(self->screen_.encryptedName().size()));
  if (self->patientId().isEmpty()) {
    logWarning(QStringLiteral("[PATIENT_DELETE] ERROR: Cannot delete patient - ID is empty"));
    self->showMessage(QStringLiteral("warning"),
                      self->strings().tr(QStringLiteral("error.deleteNotPossible")));
    co_return;
  }
  self->deleting_ = true;
  // The deletion goes on when the screen closes meanwhile: only these run-long services are
  // used until the screen is checked again.
  const QString id = self->patientId();
  HostedClient& client = self->services_.client;
  PatientCache& cache = self->services_.cache;
  PatientFormService& form = self->services_.recording.patientForm();
  RecordingStateNotifier& session = self->services_.recording.recording();
  // No save may reach the row while it is deleted: the pending one is cancelled, a running one
  // ends first.
  co_await form.suspendSaves(id);
  logInfo(QStringLiteral("[PATIENT_DELETE] Pending saves cancelled before deletion"));
  // Kept beyond the catch block, so that clean-up and message can follow it and the success path
  // below is skipped.
  std::exception_ptr failure;
  try {
    logInfo(QStringLiteral("[PATIENT_DELETE] Attempting to delete from database..."));
    co_await deletePatientRow(client, id, ConsultationPatientRows::kQueryLimit);
    logInfo(QStringLiteral("[PATIENT_DELETE] Database deletion successful"));
  } catch (...) {
    failure = std::current_exception();
    logWarning(QStringLiteral("[PATIENT_DELETE] ERROR: Failed to delete patient"));
    logWarning(QStringLiteral("[PATIENT_DELETE] Error: ") + describeError(failure));
  }
  if (failure) {
    // Comes before the check of the screen: saving was suspended on the shared form, and it has to
    // resume even when the screen has closed meanwhile.
    form.resumeSaves();
    if (!self) co_return;
    // The patient still has a screen here, so the doctor can try again.
    self->deleting_ = false;
    self->showMessage(
        QStringLiteral("error"),
        translateWithParams(
            self->strings(), QStringLiteral("error.deletePatientError"),
            {{QStringLiteral("error"), localizedErrorMessage(self->strings(), failure)}}));
    co_return;
  }
  logInfo(QStringLiteral("[PATIENT_DELETE] Removing patient from cache..."));
  // The cache entry goes only after the database confirmed the deletion, and it goes whether or
  // not the screen is still open.
  cache.remove(id);
  // A recording of the deleted patient has nothing left to document.
  if (session.state().patientId == id && session.state().state != RecordingState::idle) {
    logInfo(QStringLiteral("[PATIENT_DELETE] Stopping the recording of the deleted patient"));
    session.stop(true);
  }
  // The form is shared and may have moved to another patient during the awaits. It is reset only
  // while it still holds the deleted one; otherwise the other patient's entries stay and just the
  // saving resumes.
  if (form.patientId() == id) {
    logInfo(QStringLiteral("[PATIENT_DELETE] Clearing PatientFormProvider state..."));
    form.reset();
  } else {
    form.resumeSaves();  // the row is gone: a save for it would find nothing
  }
  if (!self) co_return;
  // The screen's own message bar goes with the screen: the window's toast says it instead.
  self->services_.toasts.showToast(QStringLiteral("success"),
                                   self->strings().tr(QStringLiteral("patient.deleteSuccess")),
                                   static_cast<int>(kMessageDuration.count()));
  // Popping comes last, because it closes the screen that the lines above still use through self.
  self->screen_.navigation.pop();
}

// ---- re-categorisation ----

bool ConsultationPatientActions::canRecategorize() const {
  // Either transcript is enough, so a patient with only a temporary one can be re-categorised too.
  // The running flag is part of the answer, which is why runRecategorizeAll() emits changed()
  // whenever it flips it.
  const PatientFormData& form = services_.recording.patientForm().form();
  return !patientId().isEmpty() &&
         (!form.transcript.isEmpty() || !form.temporaryTranscript.isEmpty()) &&
         services_.recording.recording().state().state == RecordingState::idle &&
         !isRecategorizing_;
}

void ConsultationPatientActions::recategorizeAll() {
  runRecategorizeAll(this);
}

QCoro::Task<> ConsultationPatientActions::runRecategorizeAll(Self self) {
  // The patient, the running flag and the transcript are checked again here, because
  // recategorizeAll() can be called without asking canRecategorize() first.
  if (self->patientId().isEmpty()) {
    logInfo(QStringLiteral("[RECATEGORIZE] Cannot recategorize - patient ID is empty"));
    co_return;
  }
  if (self->isRecategorizing_) co_return;
  // A reference into the shared form, read only before the await. Afterwards its content may
  // belong to another patient, so applyRecategorization() fetches the form anew.
  const PatientFormData& form = self->services_.recording.patientForm().form();
  if (form.transcript.isEmpty() && form.temporaryTranscript.isEmpty()) {
    self->showMessage(QStringLiteral("warning"),
                      self->strings().tr(QStringLiteral("categorization.noTranscript")));
    co_return;
  }
  // A copy of the id the request is made for; the answer is compared with it when it arrives.
  const QString id = self->patientId();
  self->isRecategorizing_ = true;
  emit self->changed();
  logInfo(QStringLiteral("[RECATEGORIZE] Starting recategorization for patient: ") + id);
  std::optional<QString> failure;
  try {
    const Json answer = co_await self->services_.recategorization.rerun(
        id, self->services_.outputMode.outputMode(), self->services_.outputMode.recommendation());
    if (!self) co_return;
    // Called inside the try, so an exception while merging is reported like a failed request and
    // the flag below is still cleared.
    self->applyRecategorization(answer, id);
  } catch (const RerunCategorizationException& error) {
    logWarning(QStringLiteral("[RECATEGORIZE] Error: ") + error.message());
    // This exception's own message is shown to the doctor, while other errors go through
    // describeError().
    failure = error.message();
  } catch (...) {
    failure = describeError(std::current_exception());
    logWarning(QStringLiteral("[RECATEGORIZE] Unexpected error: ") + *failure);
  }
  if (!self) co_return;
  // Success, a discarded answer and failure all pass here while the screen exists, so the action
  // becomes available again in each case.
  self->isRecategorizing_ = false;
  emit self->changed();
  if (failure) {
    self->showMessage(QStringLiteral("error"),
                      translateWithParams(self->strings(), QStringLiteral("categorization.error"),
                                          {{QStringLiteral("error"), *failure}}));
  }
}

void ConsultationPatientActions::applyRecategorization(const Json& answer,
                                                       const QString& answeredFor) {
  PatientFormService& form = services_.recording.patientForm();
  // Both the screen and the shared form must still be on the patient asked for. If the request was
  // made for A and the form has since loaded B, applying the answer would write A's texts into B's
  // record. The result is then dropped with a log line and no message.
  if (patientId() != answeredFor || form.patientId() != answeredFor) {
    logInfo(QStringLiteral("[RECATEGORIZE] Patient changed during categorization (%1 -> %2). "
                           "Discarding result.")
                .arg(answeredFor, patientId()));
    return;
  }
  FieldProtectionNotifier& protection = services_.recording.fieldProtection();
  // The merge sorts the answer by the field locks: texts for locked fields come back in
  // heldForDoctor, the ones to write in updates. It gives nothing when the answer belongs to a
  // different patient.
  const std::optional<RecategorizationMerge> merge =
      mergeRecategorization(answer, answeredFor, form.form(),
                            [&protection](const QString& key) { return protection.isLocked(key); });
  if (!merge) {
    logInfo(QStringLiteral("[RECATEGORIZE] Result names another patient. Discarding result."));
    return;
  }
  // The doctor's locked texts stay; the new ones wait beside them to be accepted.
  for (auto held = merge->heldForDoctor.cbegin(); held != merge->heldForDoctor.cend(); ++held)
    protection.setPendingAiVersion(held.key(), held.value());
  // With no updates the form is left untouched, for instance when the new texts were all held
  // back; the success message is still shown.
  if (!merge->updates.empty()) form.applyTemplateFields(merge->updates);
  logInfo(QStringLiteral("[RECATEGORIZE] Successfully updated form data"));
  showMessage(QStringLiteral("success"), strings().tr(QStringLiteral("categorization.success")));
}

}  // namespace tirva
