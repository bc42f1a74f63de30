#include "app/patients/patient_import_service.h"

#include "app/crash/known_patient_texts.h"
#include "app/patients/screen_context.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/screen_navigation.h"

#include <QVariantMap>

namespace tirva {

namespace {

void logImport(const QString& text) {
  logInfo(QStringLiteral("PatientImportService: ") + text);
}

bool wanted(const PatientImportService::StillWanted& stillWanted,
            std::chrono::milliseconds stillNeeded) {
  return !stillWanted || stillWanted(stillNeeded);
}

// Between an import and its caller's time limit, whichever comes first: the import's claim
// (it is about to switch) or the caller's abandonment (nothing may change any more).
class ImportClaim {
public:
  bool claim() { return decide(State::claimed); }
  bool abandon() { return decide(State::abandoned); }

private:
  enum class State { open, claimed, abandoned };
  bool decide(State wanted) {
    if (state_ == State::open) state_ = wanted;
    return state_ == wanted;
  }
  State state_ = State::open;
};

}  // namespace

PatientImportService::PatientImportService(PatientImportServices services)
    : services_(std::move(services)), lookup_(services_.client, services_.identity) {}

bool PatientImportService::isImportedConsultation(const Route& route) {
  return route.name == kRoute && route.arguments.toMap().value(QStringLiteral("imported")).toBool();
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
    // Decided before anything of the session, the form or the screens changes: an import
    // given up here leaves them exactly as they were, one that goes on is carried through.
    if (!wanted(stillWanted, switchTime(patientId))) {
      logImport(QStringLiteral("Import no longer wanted by its caller - not navigating"));
      co_return PatientImportResult::failed(kAbandoned, patientId);
    }
    // Asked once: while the consultation the doctor kept is open, the same import (a file the
    // practice system leaves in place comes back with every scan) neither announces itself nor
    // raises the window, and after its recording it does not open by itself.
    if (declinedBefore(identifier)) {
      logImport(QStringLiteral("Declined before while the kept consultation is open - not opened"));
      co_return PatientImportResult::failed(kDeclined, patientId);
    }
    showPatientDetectedToast(patientId, identifier);
    co_await services_.windowFocus.bringAppToFront();
    const Navigation navigation =
        co_await navigateToPatient(windowHandle, std::move(insuranceType), patientId, identifier);
    switch (navigation) {
      case Navigation::navigated:
        co_return PatientImportResult::succeeded(patientId);
      case Navigation::declined:
        co_return PatientImportResult::failed(kDeclined, patientId);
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

std::chrono::milliseconds PatientImportService::switchTime(
    const std::optional<QString>& patientId) {
  if (isSamePatient(patientId)) return std::chrono::milliseconds{0};
  try {
    if (services_.recording().recording().state().state == RecordingState::idle)
      return std::chrono::milliseconds{0};
  } catch (...) {
    // No recording to stop.
    return std::chrono::milliseconds{0};
  }
  return kStopRecordingLimit;
}

std::optional<QString> PatientImportService::sessionPatient() {
  try {
    return services_.recording().recording().state().patientId;
  } catch (...) {
    return std::nullopt;  // no session, no patient
  }
}

bool PatientImportService::declinedBefore(const QString& identifier) {
  if (!declined_) return false;
  // The kept consultation is over: a later import of the patient is a new one.
  if (declined_->keptPatient != sessionPatient()) {
    declined_.reset();
    return false;
  }
  return declined_->identifier == identifier;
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

QCoro::Task<bool> PatientImportService::switchAllowed(QString identifier) {
  if (services_.origin != ImportOrigin::foreign) co_return true;
  RecordingStateNotifier& session = services_.recording().recording();
  if (session.state().state == RecordingState::idle) co_return true;
  const quint64 asked = session.sessionNumber();
  const std::optional<QString> kept = session.state().patientId;
  logImport(QStringLiteral("A recording runs - asking before an outside import replaces it"));
  const bool allowed = services_.confirmSwitch && co_await services_.confirmSwitch(identifier);
  // The answer was about the recording that ran when it was asked: once another import replaced
  // it, or it ended, the question no longer stands and nothing opens on it.
  if (session.sessionNumber() != asked || session.state().state == RecordingState::idle) {
    logImport(QStringLiteral("The recording asked about is over - not opened"));
    co_return false;
  }
  logImport(allowed ? QStringLiteral("The doctor let the outside import replace the recording")
                    : QStringLiteral("The doctor kept the recording - not opened"));
  if (!allowed) declined_ = Declined{identifier, kept};
  co_return allowed;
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

QCoro::Task<PatientImportResult> PatientImportService::importWithin(
    std::chrono::milliseconds limit, QString identifier, std::optional<qint64> windowHandle,
    std::optional<QString> insuranceType) {
  auto claim = std::make_shared<ImportClaim>();
  auto outcome = std::make_shared<Settlement<PatientImportResult>>();
  Clock& clock = services_.clock;
  const qint64 deadlineMs = clock.elapsedMs() + limit.count();
  // Named first: GCC 12 mishandles a lambda made inside a co_await expression.
  StillWanted stillWanted = [claim, &clock, deadlineMs](std::chrono::milliseconds stillNeeded) {
    // A switch that might not end within the limit is not begun.
    if (clock.elapsedMs() + stillNeeded.count() > deadlineMs) {
      claim->abandon();
      return false;
    }
    return claim->claim();
  };
  settleFrom(importPatient(std::move(identifier), windowHandle, std::move(insuranceType),
                           std::move(stillWanted)),
             outcome);
  std::optional<PatientImportResult> result;
  try {
    result = co_await withTimeout(services_.clock, limit, outcome->wait(),
                                  QStringLiteral("Patient import"));
  } catch (const TimeoutError&) {
    if (claim->abandon()) throw;
  }
  if (!result) {
    logImport(QStringLiteral("Time limit passed while the switch runs - waiting for its end"));
    result = co_await outcome->wait();
  }
  // Given up early, because the switch could not have ended in time: a time-out all the same.
  if (!result->success && result->errorMessage == kAbandoned)
    throw TimeoutError(
        QStringLiteral("Patient import would not end within %1 ms").arg(limit.count()));
  co_return *result;
}

QCoro::Task<PatientImportService::Navigation> PatientImportService::navigateToPatient(
    std::optional<qint64> windowHandle, std::optional<QString> insuranceType,
    std::optional<QString> patientId, QString identifier) {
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
  if (!co_await switchAllowed(identifier)) co_return Navigation::declined;
  if (!services_.screen.available()) {
    logImport(QStringLiteral("Navigation failed - context not available"));
    co_return Navigation::noContext;
  }
  co_await prepareSwitch(patientId);

  // Only the doctor's own hotkey opens a screen that may start the microphone by itself.
  QVariantMap arguments{{QStringLiteral("patientId"), patientId.value_or(QString())},
                        {QStringLiteral("patientName"), QString()},
                        {QStringLiteral("initialRawPatientIdentifier"), identifier},
                        {QStringLiteral("imported"), true},
                        {QStringLiteral("fromHotkey"), services_.origin == ImportOrigin::hotkey}};
  if (windowHandle) arguments.insert(QStringLiteral("emrWindowHandle"), *windowHandle);
  if (insuranceType) arguments.insert(QStringLiteral("insuranceType"), *insuranceType);
  logImport(patientId ? QStringLiteral("Fast path complete for an existing patient")
                      : QStringLiteral("Slow path required for a new patient"));

  if (!services_.screen.available()) {
    logImport(QStringLiteral("Navigation failed - context not available"));
    co_return Navigation::noContext;
  }
  services_.screen.navigator().pushRemovingWhile(kRoute, arguments, isImportedConsultation);
  co_return Navigation::navigated;
}

}  // namespace tirva
