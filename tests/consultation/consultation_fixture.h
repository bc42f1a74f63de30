#pragma once

#include "app/auth/auth_service.h"
#include "app/auth/local_data.h"
#include "app/codes/catalog_assets.h"
#include "app/codes/code_catalogs.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/core/language_state.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/category_configurations_state.h"
#include "app/documentation/output_mode_notifier.h"
#include "app/documentation/output_mode_service.h"
#include "app/patients/patient_services.h"
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/test_audio.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"
#include "devstack/backend/categorize_endpoint.h"
#include "devstack/backend/events_endpoint.h"
#include "devstack/backend/session_endpoint.h"
#include "native/desktop_sim/desktop_sim.h"

#include "tests/consultation/recorded_sounds.h"
#include "tests/patients/test_notices.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QHttpServer>
#include <QPointer>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

inline const QString kSchmidt = QStringLiteral("Schmidt, Eva 05.03.1980");

class DiscardingDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// The consultation screen's services as the application composes them, over the devstack (an
// aal2 account with its password hash and API key), the backend's stand-in (sessions answering
// with the scripted consultation, the re-run of the categorisation, usage events taken), the
// test audio, the bundled code catalogues, a simulated desktop whose sounds are recorded, and a
// manual clock on 4 March 2025.
class ConsultationFixture : public ::testing::Test {
protected:
  // The fixture is a virtual base of the screen's and the send flow's fixtures, so a test made
  // over them builds it with this constructor: a program whose every case wants other options
  // sets `defaultDevstack` before the first case.
  ConsultationFixture()
      : ConsultationFixture(defaultDevstack ? defaultDevstack() : HostedDevstack::Options{}) {}
  explicit ConsultationFixture(const HostedDevstack::Options& options) : devstack(options) {}

public:
  static inline std::function<HostedDevstack::Options()> defaultDevstack;

protected:
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    ASSERT_NE(backendPort, 0);
    runTask(account.store.write(AuthService::kUserPasswordKey, sha256Hex(kAccountPassword)));
    devstack.control("POST", "/rows",
                     Json{{"table", "users"},
                          {"on_conflict", "user_id"},
                          {"rows", Json::array({{{"user_id", account.id},
                                                 {"username", "Dr. Weber"},
                                                 {"specialty", "hno_praxis"},
                                                 {"api_key", "praxis-api-key-7"}}})}});
    endpoint.setDefaultScript(devstack::ConnectionScript::consultation());
    runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, true));
    QObject::connect(&services, &ScreenServices::toastRequested,
                     [this](const QString& kind, const QString& title, const QString& text, int) {
                       toasts.append(kind + u':' + title);
                       toastTexts.append(text);
                     });
  }
  void TearDown() override {
    // A categories load a screen started may still be on its way: its query runs on the
    // fixture's client, so it ends before the fixture does.
    waitUntil([this] { return !categories.loading(); });
    pages.clear();
    recording.recording().dispose();
    TestAudio::stop();
    // A category load the case started ends with it: it reads this fixture's client and
    // service when it resumes.
    EXPECT_TRUE(test::waitUntil([&] { return !categories.loading(); }));
    QCoreApplication::processEvents();
  }

  // Opens "/conversation" with `arguments` and answers its state, as the page would make it.
  ConversationPageState* open(const QVariantMap& arguments) {
    navigator.push(QStringLiteral("/conversation"), arguments);
    auto* page = new ConversationPageState(consultation.services(),
                                           ConsultationParameters::fromRouteArguments(arguments));
    pages.emplace_back(page);
    return page;
  }
  // Opened by an import of a patient not in the database yet.
  ConversationPageState* openImport(const QString& identifier, const QString& patientId = {}) {
    return open({{"patientId", patientId},
                 {"patientName", ""},
                 {"initialRawPatientIdentifier", identifier},
                 {"fromHotkey", true}});
  }
  ConversationPageState* openFromList(const QString& patientId, const QString& ciphertext) {
    return open({{"patientId", patientId}, {"patientName", ciphertext}, {"fromHotkey", false}});
  }
  // Leaves the screen as the shell does: its route goes, the screen now on top is activated,
  // and then the state that left is disposed and deleted.
  void closePage(ConversationPageState* page) {
    navigator.pop();
    activateTop(page);
    page->dispose();
    std::erase_if(pages, [page](const auto& owned) { return owned.get() == page; });
  }
  // What the shell tells the screen on top once the one above it (`left`) went.
  void activateTop(const ConversationPageState* left) {
    for (const auto& owned : pages)
      if (owned.get() != left && owned->isTopRoute()) owned->pageActivated();
  }
  static bool settled(ConversationPageState* page) {
    return page && !page->ui().isLoading() &&
           (page->isInitialized() || !page->errorMessage().isEmpty());
  }
  bool waitSettled(ConversationPageState* page) {
    return waitUntil([&] { return settled(page); });
  }

  // The ciphertext the application writes for `identifier`.
  QString encrypted(const QString& identifier) {
    return runTask(patients.crypto().encrypt(identifier, sha256Hex(kAccountPassword)));
  }
  // One row of the account's in `table`, as stored.
  Json seedRow(const char* table, Json row) {
    row["user_id"] = account.id;
    return devstack.control("POST", "/rows", Json{{"table", table}, {"rows", Json::array({row})}})
        .at(0);
  }
  QString seedPatient(const Json& columns) {
    return QString::number(seedRow("patients", columns).at("id").get<qint64>());
  }
  // A quick template of the account's; its id.
  QString seedTemplate(const Json& columns) {
    return seedRow("user_schnellvorlagen", columns).at("id").get<QString>();
  }
  void removePatient(const QString& id) {
    HostedQuery query = account.client.from(QStringLiteral("patients"));
    query.remove().eq(QStringLiteral("id"), Json(id));
    runTask(query.execute(std::chrono::seconds(5)));
  }
  Json storedPatients() { return devstack.control("GET", QStringLiteral("/rows?table=patients")); }
  Json storedPatient(const QString& id) {
    for (const Json& row : storedPatients()) {
      if (QString::number(row.at("id").get<qint64>()) == id) return row;
    }
    return nullptr;
  }
  int patientInserts() {
    return devstack.countRequests("POST", QStringLiteral("/rest/v1/patients"));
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
  // While work runs on a worker the clock waits for it, so that a busy machine's slow file
  // write does not meet its own manual-clock time limit.
  bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
      if (bound.elapsed() > 20'000) return false;
      if (QThreadPool::globalInstance()->activeThreadCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      else
        run(std::chrono::milliseconds{10});
    }
    return true;
  }

  // The backend stand-in's REST base.
  QString httpBase() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(backendClientPort());
  }
  // The port the application's clients reach the backend's stand-in at (a relay's, if set).
  quint16 backendClientPort() const { return backendRelayPort ? backendRelayPort : backendPort; }

  RecordingPlatform recordingPlatform() {
    return {clock,
            account.client,
            [this] { return auth.getValidToken(); },
            [this] { return QStringLiteral("ws://127.0.0.1:%1").arg(backendClientPort()); },
            capture,
            preferences,
            diagnostics,
            services,
            navigator,
            TestAudio::defaultAssetFolder(),
            [this] { return httpBase(); }};
  }

  LogCapture logs;
  TempFolder folder;
  HostedDevstack devstack;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  HostedAccount account{devstack, clock, QStringLiteral("praxis@hno.example")};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  LocalDataOwners localData;
  AuthService auth{account.client, account.store, localData};
  Navigator navigator;
  ScreenServices services{navigator, *language};
  QStringList toasts;      // "kind:title"
  QStringList toastTexts;  // the texts of those toasts, in the same order
  CategoryConfigurationService categoryService{account.client};
  CategoryConfigurationsState categories{categoryService};
  OutputModeService outputModeService{account.client};
  OutputModeNotifier outputMode{outputModeService};
  QHttpServer backend;
  devstack::SessionEndpoint endpoint{backend, clock,
                                     [](const QString& token) { return !token.isEmpty(); }};
  devstack::EventsEndpoint usageEvents{backend,
                                       [](const QString& token) { return !token.isEmpty(); }};
  quint16 backendPort = backend.listen(QHostAddress::LocalHost, 0);
  quint16 backendRelayPort = 0;
  devstack::CategorizeEndpoint categorizations{
      backend, clock, [](const QString& token) { return !token.isEmpty(); }};
  desktop_sim::Desktop simulatedDesktop;
  RecordedSounds* sounds = nullptr;  // owned by `desktop`
  Desktop desktop{desktopWithRecordedSounds(simulatedDesktop, sounds)};
  FakeAudioCaptureBackend capture;
  DiscardingDiagnostics diagnostics;
  RecordingSubsystem recording{recordingPlatform(), language.get(),
                               [] { return std::optional<QStringList>(); }};
  TestNotices notices{clock, account, preferences, folder.path()};
  PatientWiring patients{navigator,     *language, auth,  account.client,
                         account.store, localData, clock, notices.services()};
  CodeCatalogs codeCatalogs{catalogAssetFolder(), hostedRegisterDependencies(account.client)};
  ConsultationWiring consultation{ConsultationPlatform{
      navigator, *language, services, clock, preferences, account.client, patients.credentials(),
      patients.crypto(), patients.cache(), recording, outputMode, categories, capture, codeCatalogs,
      desktop, [this] { return httpBase(); }, noAudioCuePath()}};
  std::vector<std::unique_ptr<ConversationPageState>> pages;
};

}  // namespace tirva::test
