#pragma once

#include "app/consultation/screen/consultation_parameters.h"
#include "app/consultation/screen/consultation_patient_rows.h"
#include "app/core/app_strings.h"
#include "app/patients/patient_name_crypto.h"
#include "app/ui/screen_state.h"
#include "app/ui/target_guard.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConversationUiNotifier;
class MessageBarState;
class ScreenshotService;
struct ConsultationServices;

// The consultation screen's steps on its patient and the patient's row: binding the session and
// the form to it, finding, loading, creating and recreating the row, the name, and the small
// reads and writes of age, gender, bound template and stored duration. Every step after an
// await checks that the screen is still shown and still shows the same patient; what reaches
// the form or the toasts goes only while the screen acts on the session.
class ConsultationPatientSteps final : public QObject {
  Q_OBJECT
public:
  static constexpr int kScreenshotErrorToastMs = 3000;
  static inline const QString kPatientNotFound =
      QStringLiteral("Patient nicht gefunden. Bitte erneut importieren.");

  struct Screen {
    const ConsultationParameters& parameters;
    ConversationUiNotifier& ui;
    MessageBarState& messages;
    std::function<bool()> isShown;
    std::function<bool()> actsOnSession;
  };

  ConsultationPatientSteps(ConsultationServices& services, Screen screen, QObject* parent);

  bool isShown() const { return isShown_(); }
  const QString& id() const { return id_; }
  const QString& encryptedName() const { return encryptedName_; }

  // The page is on screen: the session and the form take its patient, and a known patient's
  // stored duration, gender and bound template are read.
  void bindShownPatient();
  // The page is shown again after a page above it closed: its patient comes back.
  void restoreShownPatient();
  using Self = StateGuard<ConsultationPatientSteps>;
  // Finds, loads or creates the patient's row.
  static QCoro::Task<> initialize(Self self);
  static QCoro::Task<> loadInitialPatientData(Self self);
  // The gender toggle: the gender already set clears it.
  void chooseGender(const QString& gender);

private:
  // The patient `id` while the screen acts on the session and still shows that patient.
  TargetGuard<QString> boundPatient(QString id) const;
  // A row answer the screen does not take: its loading ends (not a later load's).
  void dropRowAnswer(const QString& id);
  AppStrings strings() const;
  void showToast(const QString& kind, const QString& titleKey, const QString& textKey,
                 int durationMs);

  void bindPatient(const QString& id);
  void onPatientChanged();
  static QCoro::Task<> createPatient(Self self);
  static QCoro::Task<> decryptName(Self self);
  QCoro::Task<NameDecryption> decryptPatientName(QString ciphertext);
  static QCoro::Task<> recoverMissingPatient(Self self);
  // The row found or made for the screen's patient: the screen, the form and the session take it.
  void takePatient(const QString& id);
  void showInitializationError(const std::exception_ptr& error);
  static QCoro::Task<> updatePatientAge(Self self, QString patientId, QString identifier);
  static QCoro::Task<> loadGenderAndTemplateBinding(Self self, QString patientId);
  static QCoro::Task<> loadInitialDuration(Self self, QString patientId);
  QCoro::Task<> savePatientGender(std::optional<QString> gender, QString patientId);
  // One picture of the practice-system window the patient was just created from, for the
  // backend's recognition; not awaited by the opening.
  static QCoro::Task<> takeScreenshot(Self self);
  QCoro::Task<QString> requirePasswordHash(QString missingText, QString logLine);
  void showFormError(const QString& text);

  ConsultationServices& services_;
  const ConsultationParameters& parameters_;
  ConversationUiNotifier& ui_;
  MessageBarState& messages_;
  std::function<bool()> isShown_;
  std::function<bool()> actsOnSession_;
  ConsultationPatientRows rows_;
  // Shared with a capture under way, which may outlast the screen.
  std::shared_ptr<ScreenshotService> screenshots_;
  QString id_;
  QString encryptedName_;
};

}  // namespace tirva
