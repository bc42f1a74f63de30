/*
 * Keeps the open patient's form as an immutable object that is swapped, not edited. Typing, loaded
 * rows, regenerated fields and backend messages end in replaceForm and scheduleAutoSave; the timer
 * then calls save, which hands a snapshot of patient id, form and generation to saveQueue_. The
 * queue reports back through saveFinished, and snapshots that failed stay in failedSaves_ for a
 * later save. Field locks live in companions_.protection, which the same methods update along with
 * the text.
 */
#include "app/recording/form/patient_form_service.h"

#include "app/config/config_json_fields.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/regenerated_field.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include <QPointer>

#include <utility>

namespace tirva {

namespace {

const char* const kCustomFieldsKey = "custom_fields";

QString quoted(const QString& text) {
  return u'"' + text + u'"';
}

// The text form of a row value; absent and null give the empty text.
QString columnText(const Json& row, const QString& column) {
  const Json* value = config_json::find(row, column.toUtf8().constData());
  return value ? config_json::plainText(*value) : QString();
}

}  // namespace

PatientFormService::PatientFormService(Clock& clock, PatientRowStore& store,
                                       PatientFormCompanions companions, QObject* parent)
    : QObject(parent),
      companions_(companions),
      autoSave_(clock.createTimer()),
      saveQueue_(clock, store,
                 [this](const PatientFormSnapshot& snapshot, std::exception_ptr failure) {
                   saveFinished(snapshot, std::move(failure));
                 }) {
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  connect(autoSave_.get(), &ClockTimer::timeout, this, [this] { save(); });
}

// Destroying the timer cancels a pending auto-save; the owner flushes first.
PatientFormService::~PatientFormService() = default;

// Setting the same id again keeps the form and its pending save. For a new id the snapshot must be
// taken first, while patientId_, form_ and generation_ still belong to the previous patient; the
// later swap of form_ does not touch it.
void PatientFormService::setPatientId(const QString& id) {
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] setPatientId called with: ") + quoted(id));
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Previous patient ID: ") + quoted(patientId_));
  if (id != patientId_) {
    logInfo(
        QStringLiteral("[PATIENT_FORM_SERVICE] Patient ID changed - saving pending changes "
                       "of the previous patient and resetting form data"));
    // What was typed for the previous patient goes to the previous patient's row first.
    if (autoSave_->isActive() || failedSaves_.contains(patientId_))
      requestSave({patientId_, form_, generation_});
    autoSave_->stop();
    // A write of the previous patient may fail after the switch. Its snapshot carries the old
    // number, say 4 against 5 now, so saveFinished keeps its error off the new form.
    ++generation_;
    replaceForm(PatientFormData::empty());
    companions_.icdProvenance.clear();
    companions_.protection.clear();
    companions_.voiceMode.reset();
  }
  if (id.isEmpty())
    logWarning(QStringLiteral("[PATIENT_FORM_SERVICE] WARNING: Setting empty patient ID!"));
  patientId_ = id;
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Patient ID updated to: ") + quoted(id));
}

void PatientFormService::updateField(const QString& key, const QString& value,
                                     FieldUpdateSource source) {
  // Typing locks the field only when the text really differs, which has to be compared before the
  // form is replaced. A voice correction locks even when the text is the same; other sources leave
  // the lock as it is.
  const bool locks = source == FieldUpdateSource::voiceCorrection ||
                     (source == FieldUpdateSource::doctorTyping && value != fieldValue(key));
  if (locks) companions_.protection.lock(key);
  replaceForm(form_->withField(key, value));
  scheduleAutoSave();
}

void PatientFormService::clearErrorMessage() {
  if (!form_->errorMessage.isEmpty())
    replaceForm(form_->withField(QStringLiteral("errorMessage"), {}));
}

// Each call starts the delay anew: changes at 0 s and 1.5 s lead to one save at 3.5 s.
void PatientFormService::scheduleAutoSave() {
  autoSave_->start(kAutoSaveDelay, true);
}

QCoro::Task<> PatientFormService::save() {
  autoSave_->stop();
  logInfo(QStringLiteral("[PATIENT_SAVE] Starting save operation..."));
  // Queued ahead of the open patient's snapshot, but not awaited: the caller waits only for its
  // own write.
  retryFailedSavesOfOtherPatients();
  // A named snapshot: GCC 12 destroys braced temporaries inside a co_await expression twice.
  PatientFormSnapshot current{patientId_, form_, generation_};
  co_await requestSave(std::move(current));
}

QCoro::Task<> PatientFormService::flush() {
  QPointer<PatientFormService> self(this);
  // A failed save of another patient also leads here, since save is what queues the retries. It
  // does not await them, hence whenIdle afterwards. The service may be gone once save returns, so
  // self is checked before saveQueue_ is used.
  if (autoSave_->isActive() || saveFailed()) co_await save();
  if (!self) co_return;
  PatientFormSaveQueue& queue = saveQueue_;
  co_await queue.whenIdle();
}

// A skipped save completes like a written one, so callers cannot tell them apart. Callers that do
// not await still get the snapshot queued, because the body runs at once up to the first real
// wait.
QCoro::Task<> PatientFormService::requestSave(PatientFormSnapshot snapshot) {
  logInfo(QStringLiteral("[PATIENT_SAVE] Current patient ID: ") + quoted(snapshot.patientId));
  if (snapshot.patientId.isEmpty()) {
    logWarning(QStringLiteral("[PATIENT_SAVE] WARNING: Skipping save - Patient ID is empty"));
    logWarning(QStringLiteral("[PATIENT_SAVE] This may indicate patient was not properly created"));
    co_return;
  }
  if (!snapshot.form->hasContent()) {
    logInfo(QStringLiteral("[PATIENT_SAVE] INFO: Skipping save - No data to save"));
    logInfo(QStringLiteral("[PATIENT_SAVE] State has data: false"));
    co_return;
  }
  if (!suspendedPatient_.isEmpty() && snapshot.patientId == suspendedPatient_) {
    logInfo(QStringLiteral("[PATIENT_SAVE] Skipping save - the patient's row is being deleted"));
    co_return;
  }
  co_await saveQueue_.enqueue(std::move(snapshot));
}

void PatientFormService::saveFinished(const PatientFormSnapshot& snapshot,
                                      std::exception_ptr failure) {
  if (!failure) {
    forgetFailedSave(snapshot.patientId);
    return;
  }
  // The signal marks only the step between no failed patient and some. With two patients failed,
  // the first success stays silent and the second one emits it in forgetFailedSave.
  const bool wasFailed = saveFailed();
  failedSaves_.insert(snapshot.patientId, snapshot);
  if (!wasFailed) emit saveFailedChanged();
  // The error belongs on the screen only while the form still shows that patient.
  if (snapshot.generation == generation_) {
    PatientFormData next = *form_;
    next.errorMessage = kSaveErrorPrefix + describeError(failure);
    replaceForm(std::move(next));
  }
}

void PatientFormService::retryFailedSavesOfOtherPatients() {
  // A copy: a write that finishes at once changes the map.
  const QList<PatientFormSnapshot> snapshots = failedSaves_.values();
  for (const PatientFormSnapshot& snapshot : snapshots) {
    // The open patient is left out because save queues its current form, which is newer than the
    // failed snapshot. The others stay in failedSaves_ until a write succeeds.
    if (snapshot.patientId != patientId_) saveQueue_.enqueue(snapshot);
  }
}

void PatientFormService::forgetFailedSave(const QString& patientId) {
  if (failedSaves_.remove(patientId) > 0 && !saveFailed()) emit saveFailedChanged();
}

void PatientFormService::loadFromDatabase(const Json& row) {
  const Json record = row.is_object() ? row : Json::object();
  // Starts from a blank form, not from the current one, so a column that is absent or null ends up
  // empty, and a row that is no object empties the whole form.
  PatientFormData next;
  const Json* customFields = config_json::find(record, kCustomFieldsKey);
  if (!customFields) {
    logInfo(QStringLiteral(
        "[PATIENT_FORM_SERVICE] No custom_fields in database data, initializing empty"));
  } else {
    if (customFields->is_object()) next.customFields = *customFields;
    logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Loaded %1 custom fields from database")
                .arg(next.customFields.size()));
  }
  for (const PatientFormText& text : patientFormTexts()) {
    if (!text.column.isEmpty()) next.*text.member = columnText(record, text.column);
  }
  replaceForm(std::move(next));
  logInfo(
      QStringLiteral("[PATIENT_FORM_SERVICE] Template data loaded, scheduling save to Supabase"));
  scheduleAutoSave();
}

bool PatientFormService::applyRegeneratedField(const QString& key, const Json& answer,
                                               const QString& requestedPatientId) {
  if (patientId_.isEmpty() || patientId_ != requestedPatientId) {
    logInfo(QStringLiteral("[FIELD_PROTECTION] regenerate discarded - patient changed (now ") +
            quoted(patientId_) + QStringLiteral(", requested for ") + quoted(requestedPatientId) +
            u')');
    return false;
  }
  // An answer without a patient id passes; only one that names a different patient is refused.
  if (const QString answered = answeredPatientId(answer);
      !answered.isEmpty() && answered != patientId_) {
    logInfo(QStringLiteral("[FIELD_PROTECTION] regenerate discarded - result patientID ") +
            quoted(answered) + QStringLiteral(" does not match ") + quoted(patientId_));
    return false;
  }
  const std::optional<Json> update = regeneratedFieldUpdate(key, answer, *form_);
  if (!update) {
    logInfo(QStringLiteral("[FIELD_PROTECTION] regenerate for ") + quoted(key) +
            QStringLiteral(" returned no such field - keeping the doctor version"));
    return false;
  }
  applyTemplateFields(*update);
  // Unlocked only once the new text is in the form, so a refused answer leaves the doctor's lock
  // in place.
  companions_.protection.unlock(key);
  return true;
}

// Starts from the current form, so absent columns keep their text while a null one empties it.
// custom_fields is replaced as a whole, not merged: callers must pass every custom text that
// should survive.
void PatientFormService::applyTemplateFields(const Json& values) {
  const Json record = values.is_object() ? values : Json::object();
  PatientFormData next = *form_;
  for (const PatientFormText& text : patientFormTexts()) {
    if (!text.column.isEmpty() && record.contains(text.column.toStdString()))
      next.*text.member = columnText(record, text.column);
  }
  if (const auto customFields = record.find(kCustomFieldsKey); customFields != record.end())
    next.customFields = customFields->is_object() ? *customFields : Json::object();
  replaceForm(std::move(next));
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Merged %1 fields, scheduling save")
              .arg(record.size()));
  scheduleAutoSave();
}

void PatientFormService::acceptPendingAiVersion(const QString& key) {
  const std::optional<QString> pending = companions_.protection.pendingAiVersion(key);
  if (!pending) return;
  logInfo(QStringLiteral("[FIELD_PROTECTION] accept AI version for ") + quoted(key));
  // The aiAccept source does not lock, so the field stays open to later server texts.
  companions_.protection.unlock(key);
  updateField(key, *pending, FieldUpdateSource::aiAccept);
}

void PatientFormService::reset() {
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Resetting patient form state"));
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Previous patient ID: ") + quoted(patientId_));
  autoSave_->stop();
  // Both calls need the old id, so they come before patientId_ is cleared. The higher generation
  // keeps the failure of a write still running off the emptied form.
  saveQueue_.drop(patientId_);
  forgetFailedSave(patientId_);
  ++generation_;
  suspendedPatient_.clear();
  replaceForm(PatientFormData::empty());
  companions_.icdProvenance.clear();
  patientId_.clear();
  companions_.protection.clear();
  logInfo(QStringLiteral("[PATIENT_FORM_SERVICE] Reset complete - patient ID cleared"));
}

// Drops the waiting write, then blocks new ones, then waits for the running one, which cannot be
// recalled. The wait covers the whole queue, other patients' writes included.
QCoro::Task<> PatientFormService::suspendSaves(QString patientId) {
  if (patientId == patientId_) autoSave_->stop();
  saveQueue_.drop(patientId);
  suspendedPatient_ = patientId;
  logInfo(QStringLiteral("[PATIENT_SAVE] Saves suspended for patient ") + quoted(patientId));
  PatientFormSaveQueue& queue = saveQueue_;
  co_await queue.whenIdle();
}

void PatientFormService::resumeSaves() {
  if (suspendedPatient_.isEmpty()) return;
  // Another patient may have been opened meanwhile; the form then holds nothing of the suspended
  // one, and no save is scheduled.
  const bool current = std::exchange(suspendedPatient_, QString()) == patientId_;
  logInfo(QStringLiteral("[PATIENT_SAVE] Saves resumed for patient ") + quoted(patientId_));
  if (current && form_->hasContent()) scheduleAutoSave();
}

void PatientFormService::replaceForm(PatientFormData next) {
  replaceForm(std::make_shared<const PatientFormData>(std::move(next)));
}

// The old object lives on unchanged in the snapshots that hold it, so a queued save writes the
// text as it was when asked for.
void PatientFormService::replaceForm(std::shared_ptr<const PatientFormData> next) {
  form_ = std::move(next);
  emit formChanged();
}

}  // namespace tirva
