#pragma once

#include "app/platform/base/json.h"
#include "app/recording/field_protection/field_protection_state.h"
#include "app/recording/form/patient_form_data.h"
#include "app/recording/form/patient_form_save_queue.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class ClockTimer;
class FieldProtectionNotifier;
class IcdProvenanceNotifier;
class PatientRowStore;
class VoiceModeNotifier;

// The state holders of the open consultation that the form service resets on a patient change.
struct PatientFormCompanions {
  FieldProtectionNotifier& protection;
  IcdProvenanceNotifier& icdProvenance;
  VoiceModeNotifier& voiceMode;
};

// Holds the documentation of the one open patient and is its only writer. Binds the form to a
// patient row, saves it kAutoSaveDelay after the last change, and resets it when the patient
// changes. Saves never lose typed content: a change of patient first saves what is pending to
// the previous patient's row, saves run one at a time with the newest content, and a failed
// save is kept, shown (`saveFailed`, the form's error message) and tried again on the next
// change.
class PatientFormService : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY formChanged)
  Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY saveFailedChanged)

public:
  static constexpr std::chrono::milliseconds kAutoSaveDelay{2000};
  // How the form's error message of a failed save begins.
  static inline const QString kSaveErrorPrefix = QStringLiteral("Fehler beim Speichern: ");

  PatientFormService(Clock& clock, PatientRowStore& store, PatientFormCompanions companions,
                     QObject* parent = nullptr);
  ~PatientFormService() override;

  const PatientFormData& form() const { return *form_; }
  // The current value itself; a new object after every change.
  std::shared_ptr<const PatientFormData> formValue() const { return form_; }
  const QString& patientId() const { return patientId_; }
  QString errorMessage() const { return form_->errorMessage; }
  // True while the newest content of some patient could not be written.
  bool saveFailed() const { return !failedSaves_.isEmpty(); }

  void setPatientId(const QString& id);
  // Sets one field; the source decides whether the doctor now owns the field.
  void updateField(const QString& key, const QString& value, FieldUpdateSource source);
  QString fieldValue(const QString& key) const { return form_->fieldValue(key); }
  // Takes a shown error message away. It is no content, so no save is scheduled for it.
  void clearErrorMessage();
  void scheduleAutoSave();
  // Completes when the row is written, or the save was skipped or failed (never throws).
  QCoro::Task<> save();
  // Leaving the application: writes at once what still waits (a pending auto-save, failed
  // saves) and completes when no write runs any more. Never throws.
  QCoro::Task<> flush();
  // Replaces the whole form from a row of "patients" (or a map with the same keys).
  void loadFromDatabase(const Json& row);
  // Overwrites the columns present in `values`; locks nothing.
  void applyTemplateFields(const Json& values);
  // Merges one backend message into the form: transcript, category texts, error and billing
  // texts, ICD provenance. Locked fields keep the doctor's text (the server text waits as a
  // pending version) unless the message's source overrides; fields of a bound template take
  // only updates that keep its markers. `categoryKeys` are the user's category keys in list
  // order, none while the categories are not loaded (a fixed default mapping applies then).
  void applyServerUpdate(const QString& message, const std::optional<QStringList>& categoryKeys);
  // The re-run of one category answered for `requestedPatientId`: only that field takes the
  // answer and is unlocked. False (logged) when the patient changed, the answer names another
  // patient or lacks the field.
  bool applyRegeneratedField(const QString& key, const Json& answer,
                             const QString& requestedPatientId);
  // Takes the held-back server text of a locked field: the field is unlocked and gets the text.
  void acceptPendingAiVersion(const QString& key);
  // Empties the form and forgets the patient (used when the patient is deleted, so its waiting
  // and failed saves are dropped too).
  void reset();
  // Before the patient's row is deleted: its pending auto-save and waiting write are cancelled,
  // and no save of it is asked for until `resumeSaves` or `reset`. Completes once no write runs
  // any more, so none races the deletion.
  QCoro::Task<> suspendSaves(QString patientId);
  // The deletion failed: saves of the patient go on, and what the form holds is saved after
  // the usual delay.
  void resumeSaves();

signals:
  void formChanged();
  void saveFailedChanged();

private:
  void replaceForm(PatientFormData next);
  void replaceForm(std::shared_ptr<const PatientFormData> next);
  // Queues the snapshot's write unless it has no patient or no content (logged).
  QCoro::Task<> requestSave(PatientFormSnapshot snapshot);
  void saveFinished(const PatientFormSnapshot& snapshot, std::exception_ptr failure);
  void retryFailedSavesOfOtherPatients();
  void forgetFailedSave(const QString& patientId);

  PatientFormCompanions companions_;
  std::unique_ptr<ClockTimer> autoSave_;
  PatientFormSaveQueue saveQueue_;
  std::shared_ptr<const PatientFormData> form_ = PatientFormData::empty();
  QString patientId_;
  quint64 generation_ = 0;  // grows with every patient change; stale save outcomes are ignored
  QMap<QString, PatientFormSnapshot> failedSaves_;  // patient id -> newest unwritten snapshot
  QString suspendedPatient_;                        // whose row is being deleted
};

}  // namespace tirva
