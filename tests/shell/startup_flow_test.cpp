/*
 * Runs start-up on a manual clock and temporary folders, from loading the settings to shutdown.
 * preloadSettings runs the loads of a PreloadContext under a time limit; AppRuntime::bootstrapApp
 * reads the .env file, makes the services and the global state container and has the shell shown,
 * with runStartup around it to report a failure. The fixtures supply the callbacks and count or
 * record what reaches them. The environment, the configuration path, the category cache and the
 * global container outlast a single test, so the fixtures reset what their tests touch. The
 * recording is composed into the container after the bootstrap.
 */
#include "app/auth/local_data.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/crash/crash_reporter.h"
#include "app/crash/crash_reporting.h"
#include "app/detection/patient_validator.h"
#include "app/dictation/speech_to_cursor.h"
#include "app/documentation/category_configuration_service.h"
#include "app/patients/screen_context.h"
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/shell/app_shell.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"
#include "app/shell/route_observer.h"
#include "app/shell/screen_services.h"
#include "app/shell/startup.h"
#include "tests/support/simulated_automation_service.h"

#include "devstack/collector/crash_collector.h"
#include "native/desktop_sim/desktop_sim.h"

#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// A load that has ended by the time the call returns, since it never waits for anything.
QCoro::Task<> instantly() {
  co_return;
}

// Calls done after delay on the given clock. The clock is a reference and must outlive the task,
// while delay and done are copied into the coroutine and survive the caller's expressions.
QCoro::Task<> sleepThen(Clock& clock, std::chrono::milliseconds delay, std::function<void()> done) {
  co_await clock.sleep(delay);
  done();
}

// A finished flag for a task that runs while the test drives the manual clock.
QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool& done) {
  // An exception from the task passes through here and leaves done false, so the flag means an end
  // without an error.
  co_await std::move(task);
  done = true;
}

// Runs preloadSettings with loads the test can replace. The preferences file and the folder for
// APPDATA lie in a temporary folder, and the configuration path is reset on both sides of a test
// so that a path found in one does not carry over to the next.
class PreloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder.bindVariable("APPDATA", "appdata");
    resetConfigPathForTesting();
  }
  void TearDown() override { resetConfigPathForTesting(); }

  // Fills every load the test left empty with one that ends at once, so a test names just the load
  // it is about. The lambdas refer to the fixture; the category count is read when it is asked
  // for, not when the context is built.
  PreloadContext context(PreloadLoads loads = {}) {
    const auto quick = [] { return instantly(); };
    if (!loads.appConfig) loads.appConfig = quick;
    if (!loads.automationConfig) loads.automationConfig = quick;
    if (!loads.setupData) loads.setupData = quick;
    if (!loads.categories) loads.categories = quick;
    return PreloadContext{clock, preferences,
                          [this] {
                            ++registrations;
                            return instantly();
                          },
                          loads, [this] { return cachedCategories; }};
  }

  test::TempFolder folder;
  ManualClock clock;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  int registrations = 0;
  int cachedCategories = 0;
};

TEST_F(PreloadTest, ASlowCategoryLoadTimesOutAfterFiveSecondsAndStillFillsTheCacheLater) {
  PreloadLoads loads;
  // Six seconds is one more than the limit, so the load ends after start-up has moved on.
  loads.categories = [this] { return sleepThen(clock, 6s, [this] { cachedCategories = 8; }); };
  test::LogCapture log;
  bool done = false;
  QCoro::Task<> preload = flagWhenDone(preloadSettings(context(loads)), done);
  // One millisecond before the limit nothing may have ended; the next step reaches exactly 5000
  // ms.
  clock.advance(4999ms);
  EXPECT_FALSE(done);
  clock.advance(1ms);
  ASSERT_TRUE(done);  // start-up goes on
  // The last three lines are compared in order. A timeout is a warning and still leads to the
  // success line, and the count is 0 because the slow load has not filled the cache yet.
  EXPECT_EQ(
      log.lines().mid(log.lines().size() - 3),
      (QStringList{"Main: WARNING - Settings preload timed out after 5 seconds",
                   "Main: All settings preloaded successfully", "Main: Categories loaded: 0"}));
  // Brings the clock to 6 s, when the load that was left running ends and sets the count.
  clock.advance(1s);
  EXPECT_EQ(cachedCategories, 8);  // the load was not cancelled
}

// One load fails at once while another needs two seconds. The preload must wait for the slow one
// and report the failure afterwards, so no load is still running when the error is handled.
TEST_F(PreloadTest, ALoadFailureIsReportedOnceAllLoadsHaveEnded) {
  PreloadLoads loads;
  bool slowEnded = false;
  loads.automationConfig = [this, &slowEnded] {
    return sleepThen(clock, 2s, [&slowEnded] { slowEnded = true; });
  };
  loads.setupData = []() -> QCoro::Task<> {
    throw StorageError(QStringLiteral("disk gone"));
    // Not reached, but it makes the lambda a coroutine: the exception is then kept in the task and
    // appears where the task is awaited, not where the load is called.
    co_return;
  };
  test::LogCapture log;
  bool done = false;
  QCoro::Task<> preload = flagWhenDone(preloadSettings(context(loads)), done);
  clock.advance(1s);
  // After one second the failure has already happened, yet the preload is still waiting for the
  // load that ends at 2 s.
  EXPECT_FALSE(done);
  clock.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  EXPECT_TRUE(slowEnded);
  EXPECT_TRUE(log.contains("Main: WARNING - Failed to preload settings: disk gone"));
  // Unlike the timeout, a failed load suppresses the success line.
  EXPECT_FALSE(log.contains("Main: All settings preloaded successfully"));
}

TEST_F(PreloadTest, OnlyModeApiRegistersTheProtocolAndTheRemovedPreferencesGo) {
  // Stored beforehand so that their absence at the end shows a removal.
  for (const char* key : {"pending_config_sync", "local_action_count", "supabase_action_count"})
    test::runTask(preferences.setInt(key, 3));
  // The mode is compared exactly: "API" in capitals does not register the protocol.
  const std::pair<const char*, int> cases[] = {{"API", 0}, {"native", 0}, {"api", 1}};
  for (const auto& [mode, expected] : cases) {
    // Counted afresh for each mode, because the fixture and its counter serve all three runs.
    registrations = 0;
    test::runTask(preferences.setString("automation_mode", mode));
    test::runTask(preloadSettings(context()));
    EXPECT_EQ(registrations, expected) << mode;
  }
  for (const char* key : {"pending_config_sync", "local_action_count", "supabase_action_count"})
    EXPECT_FALSE(test::runTask(preferences.contains(key))) << key;
}

// A casefile address of the practice network that earlier versions sent to in plain HTTP
// keeps sending after the update: the first start allows it, once.
TEST_F(PreloadTest, AStoredPracticeNetworkAddressKeepsSendingAfterTheUpdate) {
  ApiIntegrationConfiguration config;
  config.activeProvider = ApiProvider::duria;
  config.duria = DuriaConfiguration{};
  // The address is stored without touching allowInsecureTransport, so the flag found after the
  // preload was set by the preload.
  config.duria->baseUrl = QStringLiteral("http://192.168.1.20:52773/api/duria");
  test::runTask(ApiIntegrationConfiguration::save(preferences, config));
  test::runTask(preloadSettings(context()));
  const auto stored = test::runTask(ApiIntegrationConfiguration::load(preferences));
  // Both the configuration and its duria part are optional; the check stops the test before the
  // next line would read a missing one.
  ASSERT_TRUE(stored && stored->duria);
  EXPECT_TRUE(stored->duria->allowInsecureTransport);
}

TEST_F(PreloadTest, AHangingProtocolRegistrationIsSkippedAfterThreeSeconds) {
  test::runTask(preferences.setString("automation_mode", "api"));
  PreloadContext hanging = context();
  // Takes an hour on the manual clock, so within this test the registration can end through its
  // own limit alone. That limit of 3 s lies below the 5 s for the settings, and the preload still
  // reports success.
  hanging.registerUrlProtocol = [this] { return clock.sleep(1h); };
  test::LogCapture log;
  bool done = false;
  QCoro::Task<> preload = flagWhenDone(preloadSettings(std::move(hanging)), done);
  clock.advance(3s);
  ASSERT_TRUE(done);
  EXPECT_TRUE(
      log.contains("Main: Tirva protocol registration skipped: URL protocol "
                   "registration timed out after 3000 ms"));
  EXPECT_TRUE(log.contains("Main: All settings preloaded successfully"));
}

// Holds everything an AppRuntime is given, with a simulated desktop, a secure store in memory and
// counters in place of the shell and the native backup. Tests write the .env file first and then
// call makeRuntime, since the bootstrap reads the file.
class BootstrapTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder.bindVariable("APPDATA", "appdata");
    folder.bindVariable("TMPDIR", "tmp");
    resetConfigPathForTesting();
    // The cache is static and may hold categories from an earlier test, while the bootstrap tests
    // expect a count of 0.
    CategoryConfigurationService::clearCache();
  }
  // The runtime goes first, while the members it refers to still exist. The global container
  // belongs to no fixture and would otherwise be found initialized by the next test.
  void TearDown() override {
    runtime.reset();
    GlobalProviderContainer::disposeProviderContainer();
    resetConfigPathForTesting();
  }

  // Opening for writing empties the file, so a test can call this repeatedly. The file is closed,
  // and so written out, when the function returns. A failed ASSERT here leaves this helper, not
  // the calling test.
  void writeEnv(const QByteArray& content) {
    QFile file(envPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // Builds the platform from the fixture's members by position, so the order must follow the
  // fields of StartupPlatform. adjust can replace single parts before the runtime takes the
  // platform over. A second call replaces the runtime, and references obtained from the earlier
  // one must not be used afterwards.
  AppRuntime& makeRuntime(std::function<void(StartupPlatform&)> adjust = {}) {
    StartupPlatform platform{clock,
                             preferences,
                             secureStore,
                             localData,
                             navigator,
                             deepLinks,
                             desktop,
                             automation,
                             envPath,
                             [this](DeepLinkQueue& queue) {
                               while (queue.hasPending()) drained << queue.takeNext();
                             },
                             [] { return instantly(); },
                             [this] { return folder.filePath("stc.log"); },
                             [this] { ++shellShown; },
                             [this] { ++nativeBackups; }};
    if (adjust) adjust(platform);
    // The new runtime is complete before the assignment destroys the old one, so for a moment both
    // exist.
    runtime = std::make_unique<AppRuntime>(std::move(platform));
    return *runtime;
  }

  test::TempFolder folder;
  QString envPath = folder.filePath(".env");
  ManualClock clock;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  MemorySecureStore secureStore;
  LocalDataOwners localData;
  Navigator navigator;
  DeepLinkQueue deepLinks;
  // Stands before the desktop and the automation service because both are built on it.
  desktop_sim::Desktop simulatedDesktop;
  Desktop desktop{createSimulatedNativeDesktop(simulatedDesktop)};
  SimulatedAutomationService automation{simulatedDesktop,
                                        [this] { return folder.filePath("automation.log"); }};
  QStringList drained;
  int shellShown = 0;
  int nativeBackups = 0;
  // Declared last, so it is destroyed before the members it refers to even if TearDown did not
  // release it.
  std::unique_ptr<AppRuntime> runtime;
};

TEST_F(BootstrapTest, ABrokenEnvStopsStartUpBeforeAnyWindow) {
  // The first case lacks the address and the second has it but lacks the key, so each message is
  // reached on its own.
  const std::pair<const char*, const char*> cases[] = {
      {"OTHER=1\n",
       "Startup aborted: bundled .env is missing SUPABASE_URL - broken or tampered installation."},
      {"SUPABASE_URL=http://127.0.0.1:9\n",
       "Startup aborted: bundled .env is missing SUPABASE_ANON_KEY - broken or tampered "
       "installation."},
  };
  for (const auto& [content, message] : cases) {
    writeEnv(content);
    AppRuntime& app = makeRuntime();
    CrashReporter reporter(clock, CrashReportOptions{});
    test::LogCapture log;
    // runStartup turns the failed bootstrap into false and a log line, so no exception reaches the
    // test.
    const bool started = test::runTask(runStartup(
        reporter, [&] { return app.bootstrapApp(launchDeepLinks({"scribe_app"})); },
        folder.path()));
    EXPECT_FALSE(started);
    EXPECT_EQ(shellShown, 0);
    EXPECT_FALSE(GlobalProviderContainer::isInitialized());
    // The services exist as an object, but the hotkey in them is still null: start-up stopped
    // before it was made.
    EXPECT_FALSE(app.services().hotkey);
    EXPECT_TRUE(log.contains(QStringLiteral("Main: ") + message)) << message;
  }
}

TEST_F(BootstrapTest, LaunchLinksWaitUntilHomeIsReachedAlsoWhenTheGateReplacesToIt) {
  writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
  AppRuntime& app = makeRuntime();
  test::LogCapture log;
  test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app", "  TIRVA://duria?x=1 ", "x://y"})));
  EXPECT_EQ(shellShown, 1);
  ASSERT_TRUE(GlobalProviderContainer::isInitialized());
  EXPECT_NO_THROW(GlobalProviderContainer::instance().categoryConfigurations());
  EXPECT_NO_THROW(GlobalProviderContainer::instance().codeCatalogs());
  // Compares whole lines, while contains on the capture itself looks for a part of the log.
  for (const char* line :
       {"Main: Preloading all settings...", "Main: All settings preloaded successfully",
        "Main: Categories loaded: 0", "Main: Speech-to-Cursor service initialized"})
    EXPECT_TRUE(log.lines().contains(line)) << line;
  QFile breadcrumbs(folder.filePath("stc.log"));
  ASSERT_TRUE(breadcrumbs.open(QIODevice::ReadOnly));
  // Only the end is compared, as the entry starts with text this test does not fix.
  EXPECT_TRUE(breadcrumbs.readAll().endsWith(
      "[main][-][startup] Diagnostic breadcrumb logger initialized\n"));
  EXPECT_TRUE(app.services().speechToCursor->hasInAppPasteCallback());

  // Made after the bootstrap, so the link is already queued when the shell begins to watch the
  // navigator.
  AppShell shell(navigator, deepLinks, clock, preferences, {}, {});
  navigator.push("/");
  navigator.replace("/login");
  navigator.push("/settings");
  // Would release the link if one of the three routes so far counted as home.
  clock.advance(0ms);
  EXPECT_EQ(deepLinks.pending(), QStringList{"TIRVA://duria?x=1"});
  EXPECT_TRUE(drained.isEmpty());
  navigator.pop();
  navigator.replace("/home");  // the gate and the second factor reach home so
  clock.advance(0ms);
  // The drain given in makeRuntime empties the queue into drained, so the list also shows that the
  // link came through once.
  EXPECT_EQ(drained, QStringList{"TIRVA://duria?x=1"});
}

TEST_F(BootstrapTest, ADiagnosticLogWithoutAFolderIsReportedAndStartUpGoesOn) {
  writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
  devstack::CrashCollector collector{QStringLiteral("5f0c2a7e9b1d4c3a8e6f0b2d4a6c8e01")};
  // listen must succeed before the reporter's address is taken from the collector in the options
  // below.
  ASSERT_NE(collector.listen(), 0);
  CrashReportOptions options;
  options.dsn = collector.dsn();
  CrashReporter reporter(clock, options);
  // Replaces just the path callback; the rest of the platform stays as makeRuntime built it. The
  // error it throws must cost the diagnostic log and nothing else.
  AppRuntime& app = makeRuntime([](StartupPlatform& platform) {
    platform.diagnosticLogPath = []() -> QString {
      throw StorageError(QStringLiteral("APPDATA environment variable not found"));
    };
  });
  test::LogCapture log;
  EXPECT_TRUE(test::runTask(runStartup(
      reporter, [&] { return app.bootstrapApp(launchDeepLinks({"scribe_app"})); }, folder.path())));
  EXPECT_EQ(shellShown, 1);
  EXPECT_TRUE(log.contains(
      "DiagnosticBreadcrumbLogger: no folder for the diagnostic log, it stays off: APPDATA "
      "environment variable not found"));
  // The report travels over a real connection, so the test waits for it. One event together with a
  // successful start shows that the error was reported without ending start-up.
  ASSERT_TRUE(test::waitUntil([&] { return collector.events().size() == 1; }));
  EXPECT_EQ(collector.events().front()["exception"]["values"][0]["type"], "StorageError");
}

TEST_F(BootstrapTest, WithoutAppDataTheConfigurationLivesInThePlatformsDataFolder) {
  // SetUp has bound APPDATA, so it is taken away here before anything has looked up the
  // configuration path.
  qunsetenv("APPDATA");
  const QString dataHome = folder.bindVariable("XDG_DATA_HOME", "data-home");
  writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
  AppRuntime& app = makeRuntime();
  test::LogCapture log;
  test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app"})));
  EXPECT_EQ(shellShown, 1);
  // Without APPDATA the folder lies two levels below XDG_DATA_HOME, and the preload must work with
  // it without a warning.
  EXPECT_EQ(configFolder(), dataHome + "/Kovlen Sarl-s/Kovlen");
  EXPECT_FALSE(log.contains("Main: WARNING - Failed to preload settings"));
}

// Saves twice through the runtime's data service and watches two effects outside it: the
// validator's cached window title and the native backup. No reload is asked for by the test, so
// the runtime must have tied them to the save.
TEST_F(BootstrapTest, ASavedConfigurationReloadsTheWindowCacheAndSchedulesItsBackup) {
  writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
  AppRuntime& app = makeRuntime();
  test::LogCapture log;
  test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app"})));
  // The loader's own start repeats the path and the migration after the preload's.
  EXPECT_EQ(log.lines().count("No legacy config file to migrate"), 2);

  SetupData data;
  data.emrWindow = Json::parse(R"({"status":"valid","searchCriteria":"Praxis Dr. Kern"})");
  ASSERT_TRUE(test::runTask(app.automationData().saveLocalConfig(data)));
  EXPECT_EQ(app.patientValidator().searchCriteria(), QStringLiteral("Praxis Dr. Kern"));
  EXPECT_EQ(nativeBackups, 1);
  EXPECT_TRUE(
      log.contains("[DATA_SERVICE] PatientValidator window cache reloaded after saving "
                   "configuration"));
  EXPECT_FALSE(log.contains("Praxis Dr. Kern"));  // a recorded window title stays out of logs

  // The status decides, not the text: an invalid window clears the criteria although "x" is given.
  // The backup follows this save as well, which brings the count to 2.
  data.emrWindow = Json::parse(R"({"status":"invalid","searchCriteria":"x"})");
  ASSERT_TRUE(test::runTask(app.automationData().saveLocalConfig(data)));
  EXPECT_EQ(app.patientValidator().searchCriteria(), std::nullopt);
  EXPECT_EQ(nativeBackups, 2);
}

TEST_F(BootstrapTest, TheCrashReportUserFollowsTheSignInState) {
  test::HostedDevstack devstack;
  ASSERT_TRUE(devstack.isRunning());
  const QString userId = devstack.createUser("crash@praxis.example", "Sprechstunde-9");
  // Points the runtime at this devstack, so that its own hosted client can sign in the account
  // created above.
  writeEnv("SUPABASE_URL=" + devstack.url().toString().toUtf8() +
           "\nSUPABASE_ANON_KEY=" + devstack.anonKey().toUtf8() + "\n");
  AppRuntime& app = makeRuntime();
  // The user id for crash reports is global, so one left by an earlier test is cleared first.
  setCrashReportUser(std::nullopt);
  test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app"})));
  EXPECT_FALSE(crashReportUserId());
  HostedAuth& auth = app.hostedClient()->auth();
  // Works on the runtime's client directly. The test does not set the crash user itself, so the id
  // must come from the runtime following the change, and it must be there as soon as the sign-in
  // ends.
  test::runTask(auth.signInWithPassword("crash@praxis.example", "Sprechstunde-9", 10s));
  EXPECT_EQ(crashReportUserId(), userId);
  test::runTask(auth.signOut(10s));
  EXPECT_FALSE(crashReportUserId());
}

// Covers two endings: one in the middle of start-up, where a service is missing, and a full one
// that is asked for twice. The first part must leave no global container and no registered hotkey,
// or the second bootstrap would not begin from a clean state.
TEST_F(BootstrapTest, ShutdownDisposesWhatExistsInOrderAndOnlyOnce) {
  writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
  AppRuntime& early = makeRuntime();
  test::runTask(early.bootstrapApp(launchDeepLinks({"scribe_app"})));
  early.services().speechToCursor.reset();  // closed before speech-to-cursor existed
  test::LogCapture log;
  // Has to pass over the missing service. The log then holds no line of it, while the hotkey and
  // the container are still disposed of.
  disposeAppServices(early.services());
  EXPECT_TRUE(early.services().hotkey->isDisposed());
  EXPECT_FALSE(GlobalProviderContainer::isInitialized());
  EXPECT_FALSE(log.contains("[SpeechToCursor]"));

  // This replaces the first runtime, so early must not be used from here on.
  AppRuntime& app = makeRuntime();
  test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app"})));
  // One registration, not two: the hotkey of the first runtime was given back when its services
  // were disposed of.
  EXPECT_EQ(simulatedDesktop.registeredHotkeyCount(), 1u);  // the transfer hotkey, F3
  test::LogCapture shutdownLog;
  app.shutdown();
  // The second call must do nothing. The log is compared as a whole below, so any repeated
  // disposal would add lines and fail the test, as would another order.
  app.shutdown();
  EXPECT_EQ(
      shutdownLog.lines(),
      (QStringList{"HotkeyService: Custom hotkey unregistered via dispose.",
                   "[SpeechToCursor] Disposing service...",
                   "[SpeechToCursor] _cleanup called - _isRecording=false, _audioHelper=false, "
                   "_wsChannel=false, session=0",
                   "[KeyboardService] Stopped monitoring", "[KeyboardService] Disposed",
                   "GDTFileWatcherService: Disposing...", "GDTFileWatcherService: Disposed"}));
  EXPECT_TRUE(app.services().hotkey->isDisposed());
  EXPECT_EQ(simulatedDesktop.registeredHotkeyCount(), 0u);
  EXPECT_FALSE(GlobalProviderContainer::isInitialized());
}

TEST_F(BootstrapTest, AHotkeyPressBeforeTheRecordingExistsEndsQuietly) {
  writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
  AppRuntime& app = makeRuntime();
  test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app"})));
  test::LogCapture log;
  ASSERT_TRUE(simulatedDesktop.pressHotkey(114, 0));  // F3, registered at start-up
  ASSERT_TRUE(test::waitUntil([&] { return !app.services().hotkey->isBusy(); }));
  // The container exists at this point but has no recording, so the press ends in a logged error.
  // The busy flag must be cleared on this path too, or later presses would find the service
  // occupied.
  EXPECT_TRUE(log.contains("HotkeyService: Error accessing GlobalProviderContainer: "));
  EXPECT_TRUE(log.contains("HotkeyService: Flag reset in finally block"));
  // No route was pushed in this test, so a depth of 0 shows that the press opened no screen.
  EXPECT_EQ(navigator.depth(), 0);
}

// Start-up's runtime with the recording the shell composes into the state container, over the
// runtime's hosted client and no backend.
class BootstrapRecordingTest : public BootstrapTest {
protected:
  // Runs the steps in the order they depend on one another: the bootstrap makes the global
  // container, the container gives the language state, the screen services need that state, and
  // the recording needs the services. The hosted client also comes from the runtime, so composing
  // cannot happen earlier.
  AppRuntime& bootstrapWithRecording(std::function<void(StartupPlatform&)> adjust = {}) {
    writeEnv("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n");
    AppRuntime& app = makeRuntime(std::move(adjust));
    test::runTask(app.bootstrapApp(launchDeepLinks({"scribe_app"})));
    LanguageState& language = GlobalProviderContainer::instance().languageState();
    services = std::make_unique<ScreenServices>(navigator, language);
    app.screenContext().attach(*services, language);
    navigator.push(QStringLiteral("/home"));
    // The token task yields nothing and the address is empty, so the recording has no backend to
    // connect to.
    GlobalProviderContainer::instance().composeRecording(
        {clock, *app.hostedClient(),
         []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
         [] { return QString(); }, capture, preferences, diagnostics, *services, navigator,
         folder.path()});
    return app;
  }

  // TearDown releases the runtime and the container before these members are destroyed, so the
  // recording does not outlive what it was given by reference.
  FakeAudioCaptureBackend capture;
  FileDiagnosticLog diagnostics{clock, [this]() -> QCoro::Task<QString> {
                                  co_return folder.filePath(QStringLiteral("audio.log"));
                                }};
  std::unique_ptr<ScreenServices> services;
};

// The dictation logs the consultation recording's state, as the container describes it.
TEST_F(BootstrapRecordingTest, TheDictationLogsTheConsultationRecordingsState) {
  AppRuntime& app = bootstrapWithRecording();
  GlobalProviderContainer::instance().recording().recording().setPatientId(QStringLiteral("27"));
  test::LogCapture log;
  app.services().speechToCursor->onHotkeyDown();
  ASSERT_TRUE(test::waitUntil([&] { return log.contains("Recording snapshot at start: "); }));
  // The description is made again after the log line and compared with it, which works because
  // nothing changes the recording in between. The check for "state=" rules out the texts for a
  // missing container or recording.
  EXPECT_TRUE(log.contains("Recording snapshot at start: " + describeRecordingSnapshot()));
  EXPECT_TRUE(describeRecordingSnapshot().contains(QStringLiteral("state=")));
}

// The hotkey in the mode "gdt" hands the loaded patient to the composed recording start.
TEST_F(BootstrapRecordingTest, TheHotkeyInModeGdtStartsTheLoadedPatientsRecording) {
  // Stored before the bootstrap, so the whole start-up and the later press see the same mode.
  test::runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  QStringList started;
  AppRuntime& app = bootstrapWithRecording([&started](StartupPlatform& platform) {
    platform.startLoadedPatientRecording = [&started](QString patientId) -> QCoro::Task<> {
      started.append(patientId);
      co_return;
    };
  });
  // The hotkey is given no patient. The id has to come from the recording's state, which is why it
  // is set here before the press.
  GlobalProviderContainer::instance().recording().recording().setPatientId(QStringLiteral("27"));

  ASSERT_TRUE(simulatedDesktop.pressHotkey(114, 0));  // F3
  ASSERT_TRUE(test::waitUntil([&] { return !app.services().hotkey->isBusy(); }));
  // Exactly one entry: one press starts the recording once, with the id set above.
  EXPECT_EQ(started, QStringList{QStringLiteral("27")});
}

// Counts how often its route was covered; uncovering is left to the base class.
struct StartupCoverRecorder : RouteAware {
  void didPushNext() override { ++covered; }
  int covered = 0;
};

// Shows each observer by its effect: the subscribed screen is told it is covered, the link queue
// is released, and the crash reporter gains breadcrumbs.
TEST_F(BootstrapTest, TheShellPutsTheThreeObserversOnTheNavigator) {
  // Made before the shell and not handed to it; the breadcrumbs still have to reach this reporter.
  CrashReporter reporter(clock, CrashReportOptions{});
  Navigator nav;
  AppShell shell(nav, deepLinks, clock, preferences, {}, {});
  nav.push("/");
  StartupCoverRecorder gate;
  shell.routeObserver().subscribe(&gate, nav.current()->id);
  nav.push("/home");
  EXPECT_EQ(gate.covered, 1);
  // The release of the queue is deferred, so it takes one turn of the clock after the push of
  // /home.
  clock.advance(0ms);
  EXPECT_TRUE(deepLinks.homeReached());
  const auto navigations =
      std::count_if(reporter.breadcrumbs().begin(), reporter.breadcrumbs().end(),
                    [](const CrashBreadcrumb& crumb) { return crumb.category == "navigation"; });
  // The two pushes, "/" and "/home", leave one breadcrumb each.
  EXPECT_EQ(navigations, 2);
  // gate is destroyed before the shell, as it was declared later, so it is taken off the observer
  // first.
  shell.routeObserver().unsubscribe(&gate);
}

TEST_F(BootstrapTest, TheShellStartsTheGdtImportAfterTheFirstFrameInFileWatchingModes) {
  // The comparison is exact: "GDT" in capitals does not start the import, although "gdt" does.
  const std::pair<const char*, bool> cases[] = {
      {"gdt", true}, {"file_transfer", true}, {"native", false}, {"GDT", false}};
  for (const auto& [mode, starts] : cases) {
    test::runTask(preferences.setString("automation_mode", mode));
    int started = 0;
    Navigator nav;
    // A new shell for each mode, with the import replaced by a counter that ends at once.
    AppShell shell(nav, deepLinks, clock, preferences,
                   [&started] {
                     ++started;
                     return instantly();
                   },
                   {});
    test::LogCapture log;
    // Called directly in place of a window's first frame, which this test does not have.
    test::runTask(shell.afterFirstFrame());
    EXPECT_EQ(started, starts ? 1 : 0) << mode;
    // The line must be present for the modes that start the import and absent for the others, so
    // the log and the counter have to agree.
    EXPECT_EQ(
        log.contains(
            QStringLiteral("Main: Initializing GDT file watcher service (post-frame) for mode: ") +
            mode),
        starts);
  }
}

}  // namespace
}  // namespace tirva
