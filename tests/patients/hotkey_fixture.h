#pragma once

#include "app/auth/auth_service.h"
#include "app/auth/local_data.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/core/language_state.h"
#include "app/detection/patient_detection.h"
#include "app/detection/window_selection_dialog_state.h"
#include "app/detection/window_selection_presenter.h"
#include "app/patients/application_window_focus.h"
#include "app/patients/hotkey_service.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/patient_services.h"
#include "app/patients/screen_context.h"
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/test_audio.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"
#include "devstack/backend/session_endpoint.h"
#include "native/desktop_sim/desktop_sim.h"
#include "tests/support/simulated_automation_service.h"

#include "tests/support/automation_config_file.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

inline const QString kPatientApiKey = QStringLiteral("praxis-api-key-27");

class SilentDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// The patient import and the hotkey flow as start-up composes them, over the devstack (an aal2
// account with its password hash and API key), the backend's session stand-in with the test
// audio, a simulated desktop with its UI automation, and a manual clock. The shell's window is
// not shown: the navigator shows "/home" and toasts are recorded with their title and text. Every
// text a test lists in `patientTexts` must appear in no log line.
class HotkeyFixture : public ::testing::Test {
protected:
  HotkeyFixture() { resetConfigPathForTesting(); }
  ~HotkeyFixture() override { resetConfigPathForTesting(); }

  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    ASSERT_NE(backendPort, 0);
    runTask(account.store.write(AuthService::kUserPasswordKey, sha256Hex(kAccountPassword)));
    devstack.control("POST", "/rows",
                     Json{{"table", "users"},
                          {"on_conflict", "user_id"},
                          {"rows", Json::array({{{"user_id", account.id},
                                                 {"username", "Dr. Kern"},
                                                 {"api_key", kPatientApiKey}}})}});
    endpoint.setDefaultScript(devstack::ConnectionScript::consultation());
    runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, true));
    QObject::connect(&services, &ScreenServices::toastRequested,
                     [this](const QString& kind, const QString& title, const QString& text, int) {
                       toasts.append({kind, title, text});
                     });
    screen.attach(services, *language);
    navigator.push(QStringLiteral("/home"));
  }
  void TearDown() override {
    recording.recording().dispose();
    TestAudio::stop();
    QCoreApplication::processEvents();
    // What the flow did, to read a failure by (log lines never carry patient data).
    if (HasFailure()) std::cerr << logs.lines().join(u'\n').toStdString() << "\n";
    for (const QString& text : patientTexts) {
      for (const QString& line : logs.lines())
        EXPECT_FALSE(line.contains(text, Qt::CaseInsensitive))
            << "a log line carries patient data: " << line.toStdString();
    }
  }

  // The ciphertext the application writes for `identifier`.
  QString encrypted(const QString& identifier) {
    return runTask(identity.crypto().encrypt(identifier, sha256Hex(kAccountPassword)));
  }
  // A patient row of the account; answers its id.
  QString seedPatient(const QString& patientnumber) {
    return seedPatients({patientnumber}).front();
  }
  // Patient rows of the account in one call, in this order; answers their ids.
  QStringList seedPatients(const QStringList& patientnumbers) {
    Json rows = Json::array();
    for (const QString& patientnumber : patientnumbers)
      rows.push_back({{"user_id", account.id}, {"patientnumber", patientnumber}});
    const Json stored =
        devstack.control("POST", "/rows", Json{{"table", "patients"}, {"rows", rows}});
    QStringList ids;
    for (const Json& row : stored) ids.append(QString::number(row.at("id").get<qint64>()));
    return ids;
  }

  void writeConfig(const Json& document) { writeAutomationConfig(document); }
  // The practice-system window of the configuration: found by "Praxis", recorded with the
  // title of the patient file.
  void configurePracticeWindow() {
    writeConfig(Json{{"version", "2.0"},
                     {"emrWindow",
                      {{"status", "valid"},
                       {"searchCriteria", "Praxis"},
                       {"windowTitle", "Praxis Dr. Kern - Patientenakte"}}}});
  }
  // A visible practice-system window on top of the others.
  desktop_sim::Handle addWindow(const QString& title) {
    sim.setProcessImage(4711, u"C:\\Programme\\Praxis\\praxis.exe");
    return sim.addWindow(
        {.title = title.toStdU16String(), .className = u"PraxisMain", .processId = 4711});
  }
  // This application's own main window on the desktop.
  desktop_sim::Handle addOwnWindow(bool iconic = false) {
    return sim.addWindow(
        {.title = u"Tirva", .className = u"Qt", .processId = kOwnProcess, .iconic = iconic});
  }

  // Advances the manual clock in small steps, letting the network and the event loop follow.
  void run(std::chrono::milliseconds total,
           std::chrono::milliseconds step = std::chrono::milliseconds{10}) {
    for (std::chrono::milliseconds done{0}; done < total; done += step) {
      clock.advance(step);
      QCoreApplication::processEvents();
    }
  }
  // Runs the manual clock on until `condition` holds (a real-time bound, not a product delay).
  bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
      if (bound.elapsed() > 20'000) return false;
      run(std::chrono::milliseconds{10});
    }
    return true;
  }

  const Route& top() const { return *navigator.current(); }
  QVariantMap topArguments() const { return top().arguments.toMap(); }

  RecordingPlatform recordingPlatform() {
    return {clock,
            account.client,
            [this] { return auth.getValidToken(); },
            [this] { return QStringLiteral("ws://127.0.0.1:%1").arg(backendPort); },
            capture,
            preferences,
            diagnostics,
            services,
            navigator,
            TestAudio::defaultAssetFolder()};
  }

  static constexpr std::uint32_t kOwnProcess = 31337;

  LogCapture logs;
  QStringList patientTexts;
  TempFolder folder;
  QString appData = folder.bindVariable("APPDATA", "roaming");
  HostedDevstack devstack;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  HostedAccount account{devstack, clock, QStringLiteral("praxis@kern.example")};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  LocalDataOwners localData;
  AuthService auth{account.client, account.store, localData};
  Navigator navigator;
  ScreenServices services{navigator, *language};
  QList<test::ShownToast> toasts;
  QHttpServer backend;
  devstack::SessionEndpoint endpoint{backend, clock,
                                     [](const QString& token) { return !token.isEmpty(); }};
  quint16 backendPort = backend.listen(QHostAddress::LocalHost, 0);
  FakeAudioCaptureBackend capture;
  SilentDiagnostics diagnostics;
  RecordingSubsystem recording{recordingPlatform(), language.get(),
                               [] { return std::optional<QStringList>(); }};
  PatientIdentity identity{account.client, account.store, localData, clock};

  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  SimulatedAutomationService automation{sim, [this] { return folder.filePath("automation.log"); }};
  AutomationConfigLoader loader{clock};
  PatientDetection detection{{clock, preferences, loader, desktop, automation}};
  ScreenContext screen{navigator};
  WindowSelectionPresenter windowSelection;
  ApplicationWindowFocus windowFocus{desktop, detection.windows, preferences, {}, kOwnProcess};
  PatientImportService importer{{clock, screen, account.client, identity, windowFocus,
                                 [this]() -> RecordingSubsystem& { return recording; }}};
  QNetworkAccessManager network;
  HotkeyService hotkey{{clock, preferences, desktop, automation, loader, detection, importer,
                        screen, windowSelection,
                        [this]() -> RecordingSubsystem& { return recording; },
                        [this] { return std::make_unique<CdpClient>(clock, network); }}};
};

}  // namespace tirva::test
