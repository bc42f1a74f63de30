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

// Who asks for an import: the doctor's own global hotkey (with its letter import), or another
// program (a launch link, a GDT file of the practice system).
enum class ImportOrigin { hotkey, foreign };

// Asks the doctor whether the patient of `identifier` may replace the running consultation
// (the recording stops); true to go on.
using ImportSwitchConfirmation = std::function<QCoro::Task<bool>(QString identifier)>;

// What an import works with; everything outlives the service.
struct PatientImportServices {
  Clock& clock;
  ScreenContext& screen;
  HostedClient& client;
  PatientIdentity& identity;
  ApplicationWindowFocus& windowFocus;
  // The state container's recording; throws while the container does not hold one.
  std::function<RecordingSubsystem&()> recording;
  ImportOrigin origin = ImportOrigin::hotkey;
  // A foreign import asks it before it stops a session; without it, it never does.
  ImportSwitchConfirmation confirmSwitch = {};
};

// Turns an identifier read from outside (the practice system's window, a GDT file, a deep link,
// a letter) into the patient's row and opens the consultation screen for it: it finds the
// stored patient (ExistingPatientLookup), announces it in a toast, brings the application to
// the front and pushes "/conversation", first closing the consultation screens of earlier
// imports. The screen of the session's own patient stays as it is, and nothing opens before the
// user has passed the second factor. Only the hotkey's screens record on their own; a foreign
// import stops a running session only after the doctor confirmed; a patient declined is not
// announced, asked about or opened again while the kept consultation's patient is the
// session's, and a question whose recording is over by the time it is answered opens nothing.
// Each caller owns its own instance. Log lines carry patient ids, never the identifier.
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
  static inline const QString kDeclined =
      QStringLiteral("Not opened: the doctor kept the running consultation");

  // Asked once, after the lookup and before the import touches the session, the form or the
  // screens, with the time the switch may still take (the bounded stop of a running session):
  // false (the caller gave up, or would before the switch is done) ends the import with nothing
  // changed; true commits it to its end.
  using StillWanted = std::function<bool(std::chrono::milliseconds stillNeeded)>;

  explicit PatientImportService(PatientImportServices services);

  // Never throws: every failure ends in a result with `success` false. `windowHandle` is the
  // practice-system window the identifier came from, `insuranceType` "Privat", "GKV" or none.
  QCoro::Task<PatientImportResult> importPatient(QString identifier,
                                                 std::optional<qint64> windowHandle = {},
                                                 std::optional<QString> insuranceType = {},
                                                 StillWanted stillWanted = {});

  // `importPatient` for a caller with a time limit: an import that has not begun to switch
  // when `limit` passes is given up with nothing changed (TimeoutError); one that has begun is
  // carried through, and its result answered, so that no patient switch stops half done.
  QCoro::Task<PatientImportResult> importWithin(std::chrono::milliseconds limit, QString identifier,
                                                std::optional<qint64> windowHandle = {},
                                                std::optional<QString> insuranceType = {});

  // The error toast of a failed import.
  void showImportError(const QString& errorText);

  // A consultation screen that an import opened, which the next import closes.
  static bool isImportedConsultation(const Route& route);

private:
  enum class Navigation { navigated, noContext, declined };

  void showPatientDetectedToast(const std::optional<QString>& patientId, const QString& identifier);
  QCoro::Task<Navigation> navigateToPatient(std::optional<qint64> windowHandle,
                                            std::optional<QString> insuranceType,
                                            std::optional<QString> patientId, QString identifier);
  bool isSamePatient(const std::optional<QString>& patientId);
  std::optional<QString> sessionPatient();
  // Whether the doctor declined `identifier` for the consultation still open.
  bool declinedBefore(const QString& identifier);
  // How long the switch to `patientId` may take: the stop's limit while another patient's
  // session runs, else nothing.
  std::chrono::milliseconds switchTime(const std::optional<QString>& patientId);
  // A foreign import while a session runs: whether the doctor lets it replace the session.
  QCoro::Task<bool> switchAllowed(QString identifier);
  QCoro::Task<> prepareSwitch(std::optional<QString> patientId);

  PatientImportServices services_;
  ExistingPatientLookup lookup_;
  // The identifier the doctor declined, and the patient whose consultation was kept.
  struct Declined {
    QString identifier;
    std::optional<QString> keptPatient;
  };
  std::optional<Declined> declined_;
};

}  // namespace tirva
