#include "app/patients/patient_import_service.h"

#include "app/crash/known_patient_texts.h"
#include "app/patients/screen_context.h"
#include "app/platform/async.h"
#include "app/platform/errors.h"
#include "app/platform/hosted_client.h"
#include "app/platform/log.h"
#include "app/recording/patient_form_service.h"
#include "app/recording/recording_state_notifier.h"
#include "app/recording/recording_subsystem.h"
#include "app/ui/screen_navigation.h"

#include <QVariantMap>

namespace tirva {

namespace {

void logImport(const QString& text) {
  logInfo(QStringLiteral("PatientImportService: ") + text);
}

bool wanted(const PatientImportService::StillWanted& stillWanted) {
  return !stillWanted || stillWanted();
}

}  // namespace

PatientImportService::PatientImportService(PatientImportServices services)
    : services_(std::move(services)), lookup_(services_.client, services_.identity) {}

bool PatientImportService::isImportedConsultation(const Route& route) {
  return route.name == kRoute &&
         route.arguments.toMap().value(QStringLiteral("fromHotkey")).toBool();
}

QCoro::Task<PatientImportResult> PatientImportService::importPatient(
    QString identifier, std::optional<qint64> windowHandle, std::optional<QString> insuranceType,
    StillWanted stillWanted) {
  KnownPatientTexts::instance().rememberPatient(identifier);
  logImport(QStringLiteral("Starting cache-first patient import"));
  // The consultation screen works only for a user past the second factor: no import opens it
  // over the sign-in screens.
  if (services_.client.auth().assuranceLevel().currentLevel != QLatin1String("aal2")) {
    logImport(QStringLiteral("No signed-in user - nothing is opened"));
    showImportError(services_.screen.strings().tr(QStringLiteral("error.sessionExpired")));
    co_return PatientImportResult::failed(kNotSignedIn);
  }
  std::optional<QString> patientId;
  try {
    patientId = co_await lookup_.findExistingPatient(identifier);
    if (!wanted(stillWanted)) {
      logImport(QStringLiteral("Import no longer wanted by its caller - not navigating"));
      co_return PatientImportResult::failed(kAbandoned, patientId);
    }
    showPatientDetectedToast(patientId, identifier);
    co_await services_.windowFocus.bringAppToFront();
    const Navigation navigation = co_await navigateToPatient(
        windowHandle, std::move(insuranceType), patientId, identifier, std::move(stillWanted));
    switch (navigation) {
      case Navigation::navigated:
        co_return PatientImportResult::succeeded(patientId);
      case Navigation::abandoned:
        co_return PatientImportResult::failed(kAbandoned, patientId);
      case Navigation::noContext:
        break;
    }
    co_return PatientImportResult::failed(kNoNavigationContext, patientId);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logImport(QStringLiteral("Error in patient import: ") + describeError(error));
    showImportError(describeError(error));
    co_return PatientImportResult::failed(describeError(error), patientId);
  }
}

void PatientImportService::showPatientDetectedToast(const std::optional<QString>& patientId,
                                                    const QString& identifier) {
  ScreenContext& screen = services_.screen;
  const AppStrings strings = screen.strings();
  const QString text =
      strings.tr(patientId ? QStringLiteral("hotkey.toast.patientDetected.openExisting")
                           : QStringLiteral("hotkey.toast.patientDetected.openNew"));
  screen.showToast(QStringLiteral("success"),
                   strings.tr(QStringLiteral("hotkey.toast.patientDetected.title")),
                   text + identifier, kDetectedToastMs);
}

void PatientImportService::showImportError(const QString& errorText) {
  ScreenContext& screen = services_.screen;
  const AppStrings strings = screen.strings();
  screen.showToast(
      QStringLiteral("error"), strings.tr(QStringLiteral("hotkey.toast.quickAccessError.title")),
      strings.tr(QStringLiteral("hotkey.toast.quickAccessError.description")) + errorText,
      kErrorToastMs);
}

bool PatientImportService::isSamePatient(const std::optional<QString>& patientId) {
  if (!patientId || patientId->isEmpty()) return false;
  try {
    return services_.recording().recording().state().patientId == *patientId;
  } catch (...) {
    logImport(QStringLiteral("Same-patient check failed: ") +
              describeError(std::current_exception()));
    return false;
  }
}

QCoro::Task<> PatientImportService::prepareSwitch(std::optional<QString> patientId) {
  try {
    RecordingSubsystem& recording = services_.recording();
    RecordingStateNotifier& session = recording.recording();
    if (session.state().state != RecordingState::idle) {
      logImport(QStringLiteral("Stopping active recording before patient switch"));
      try {
        co_await withTimeout(services_.clock, kStopRecordingLimit, session.stop(true),
                             QStringLiteral("stopRecording"));
      } catch (const TimeoutError&) {
        logImport(QStringLiteral("stopRecording timed out - proceeding with switch"));
      }
    }
    const QString id = patientId.value_or(QString());
    recording.patientForm().setPatientId(id);
    logImport(QStringLiteral("Form reset to patient \"%1\" before navigation").arg(id));
  } catch (...) {
    logImport(QStringLiteral("Error preparing the patient switch: ") +
              describeError(std::current_exception()));
  }
}

QCoro::Task<PatientImportService::Navigation> PatientImportService::navigateToPatient(
    std::optional<qint64> windowHandle, std::optional<QString> insuranceType,
    std::optional<QString> patientId, QString identifier, StillWanted stillWanted) {
  if (!services_.screen.available()) {
    logImport(QStringLiteral("Navigation failed - context not available"));
    co_return Navigation::noContext;
  }
  if (isSamePatient(patientId)) {
    logImport(QStringLiteral("Patient %1 already open - skipping navigation, keeping page and "
                             "any active recording")
                  .arg(*patientId));
    co_return Navigation::navigated;
  }
  co_await prepareSwitch(patientId);

  QVariantMap arguments{{QStringLiteral("patientId"), patientId.value_or(QString())},
                        {QStringLiteral("patientName"), QString()},
                        {QStringLiteral("initialRawPatientIdentifier"), identifier},
                        {QStringLiteral("fromHotkey"), true}};
  if (windowHandle) arguments.insert(QStringLiteral("emrWindowHandle"), *windowHandle);
  if (insuranceType) arguments.insert(QStringLiteral("insuranceType"), *insuranceType);
  logImport(patientId ? QStringLiteral("Fast path complete for an existing patient")
                      : QStringLiteral("Slow path required for a new patient"));

  // The stop above may take its 3 s; a caller that gave up meanwhile gets no new screen.
  if (!wanted(stillWanted)) {
    logImport(QStringLiteral("Import no longer wanted by its caller - not navigating"));
    co_return Navigation::abandoned;
  }
  if (!services_.screen.available()) {
    logImport(QStringLiteral("Navigation failed - context not available"));
    co_return Navigation::noContext;
  }
  services_.screen.navigator().pushRemovingWhile(kRoute, arguments, isImportedConsultation);
  co_return Navigation::navigated;
}

}  // namespace tirva
