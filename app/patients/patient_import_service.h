#pragma once

#include "app/patients/application_window_focus.h"
#include "app/patients/existing_patient_lookup.h"
#include "app/patients/patient_import_result.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class HostedClient;
class PatientIdentity;
class RecordingSubsystem;
class ScreenContext;
struct Route;

// What an import works with; everything outlives the service.
struct PatientImportServices {
  Clock& clock;
  ScreenContext& screen;
  HostedClient& client;
  PatientIdentity& identity;
  ApplicationWindowFocus& windowFocus;
  // The state container's recording; throws while the container does not hold one.
  std::function<RecordingSubsystem&()> recording;
};

// Turns an identifier read from outside (the practice system's window, a GDT file, a deep link,
// a letter) into the patient's row and opens the consultation screen for it: it finds the
// stored patient (ExistingPatientLookup), announces it in a toast, brings the application to
// the front and pushes "/conversation", first closing the consultation screens of earlier
// imports. The screen of the session's own patient stays as it is, and nothing opens before the
// user has passed the second factor. Each caller owns its own instance. Log lines carry patient ids, never the identifier.
class PatientImportService {
public:
  static constexpr std::chrono::milliseconds kStopRecordingLimit{3000};
  static constexpr int kDetectedToastMs = 2000;
  static constexpr int kErrorToastMs = 5000;
  static inline const QString kRoute = QStringLiteral("/conversation");
  static inline const QString kNoNavigationContext =
      QStringLiteral("Navigation context not available");
  static inline const QString kAbandoned = QStringLiteral("Import abandoned by its caller");
  static inline const QString kNotSignedIn = QStringLiteral("No user logged in");

  // Whether the caller still waits for this import; a caller whose time limit passed says no,
  // and the import then changes no screen.
  using StillWanted = std::function<bool()>;

  explicit PatientImportService(PatientImportServices services);

  // Never throws: every failure ends in a result with `success` false. `windowHandle` is the
  // practice-system window the identifier came from, `insuranceType` "Privat", "GKV" or none.
  QCoro::Task<PatientImportResult> importPatient(QString identifier,
                                                 std::optional<qint64> windowHandle = {},
                                                 std::optional<QString> insuranceType = {},
                                                 StillWanted stillWanted = {});

  // The error toast of a failed import.
  void showImportError(const QString& errorText);

  // A consultation screen that an import opened, which the next import closes.
  static bool isImportedConsultation(const Route& route);

private:
  enum class Navigation { navigated, noContext, abandoned };

  void showPatientDetectedToast(const std::optional<QString>& patientId, const QString& identifier);
  QCoro::Task<Navigation> navigateToPatient(std::optional<qint64> windowHandle,
                                            std::optional<QString> insuranceType,
                                            std::optional<QString> patientId, QString identifier,
                                            StillWanted stillWanted);
  bool isSamePatient(const std::optional<QString>& patientId);
  QCoro::Task<> prepareSwitch(std::optional<QString> patientId);

  PatientImportServices services_;
  ExistingPatientLookup lookup_;
};

}  // namespace tirva
