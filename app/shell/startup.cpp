/*
 * Brings the application up in a fixed order and owns what it creates. bootstrapApp queues the
 * launch links, builds the hosted client and the objects that rest on it, preloads settings within
 * a time limit, starts the services, and only then creates the global state container and shows
 * the shell. Preload failures are logged and passed over, while errors from the other steps leave
 * bootstrapApp and reach runStartup's guard. Services made before the container exists reach it
 * through callbacks that look it up when called.
 */
#include "app/shell/startup.h"

#include "app/auth/account_secure_store.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/hotkey_preferences.h"
#include "app/config/lan_plain_http_carry_over.h"
#include "app/config/legacy_config_migration.h"
#include "app/core/app_config.h"
#include "app/core/app_strings.h"
#include "app/crash/crash_reporting.h"
#include "app/detection/patient_detection.h"
#include "app/documentation/category_configuration_service.h"
#include "app/patients/api_key_service.h"
#include "app/patients/application_window_focus.h"
#include "app/patients/patient_services.h"
#include "app/platform/base/async.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/form/patient_form_service.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/env_asset.h"
#include "app/shell/provider_container.h"
#include "app/shell/startup_cleanup.h"
#include "app/transfer/worker_gdt_import_folder.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace tirva {

namespace {

// Preferences of earlier versions that nothing reads any more.
const QStringList kRemovedPreferences{QStringLiteral("pending_config_sync"),
                                      QStringLiteral("local_action_count"),
                                      QStringLiteral("supabase_action_count")};

// Gives loads with differing result types the one task type that PreloadLoads expects. The value
// is dropped, but an exception still passes through to the awaiting code.
template <typename T>
QCoro::Task<> ignoreResult(QCoro::Task<T> task) {
  co_await std::move(task);
}

// Waits for every task and then rethrows the first failure, so one failing load never hides
// the others' completion.
QCoro::Task<> runAll(std::vector<QCoro::Task<>> tasks) {
  // Every task is tied to its settlement before the first wait, so the loads overlap instead of
  // running one after another.
  std::vector<std::shared_ptr<Settlement<void>>> settlements;
  for (QCoro::Task<>& task : tasks) {
    settlements.push_back(std::make_shared<Settlement<void>>());
    settleFrom(std::move(task), settlements.back());
  }
  std::exception_ptr firstFailure;
  for (const auto& settlement : settlements) {
    try {
      co_await settlement->wait();
    } catch (...) {
      // First means first in list order, not in time: if task 3 fails early and task 1 fails
      // later, task 1's error is the one rethrown. The others are dropped.
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

// Reports only that the work has ended. The failure stays in the settlement, where a later wait
// can still rethrow it.
QCoro::Task<> waitQuietly(std::shared_ptr<Settlement<void>> settlement) {
  try {
    co_await settlement->wait();
  } catch (...) {
  }
}

// A failure and a time-out are treated alike: both become a warning, and the preload carries on
// without the registration.
QCoro::Task<> registerProtocolWithinLimit(PreloadContext& context) {
  try {
    co_await withTimeout(context.clock, kUrlProtocolLimit, context.registerUrlProtocol(),
                         QStringLiteral("URL protocol registration"));
  } catch (...) {
    logWarning(QStringLiteral("Main: Tirva protocol registration skipped: ") +
               describeError(std::current_exception()));
  }
}

// The four loads side by side, at most kPreloadLimit; they run on after a time-out.
QCoro::Task<> runLoadsWithinLimit(PreloadContext& context) {
  std::vector<QCoro::Task<>> loads;
  loads.push_back(context.loads.appConfig());
  loads.push_back(context.loads.automationConfig());
  loads.push_back(context.loads.setupData());
  loads.push_back(context.loads.categories());
  // The shared settlement keeps the outcome of all loads apart from the timed wait, so it can be
  // waited on twice: once for time, once for the failure.
  auto all = std::make_shared<Settlement<void>>();
  settleFrom(runAll(std::move(loads)), all);
  try {
    // The quiet wait keeps the loads' own errors out of this try block. A TimeoutError thrown
    // inside a load would otherwise be taken for the preload limit; this way the catch below sees
    // only the limit itself.
    co_await withTimeout(context.clock, kPreloadLimit, waitQuietly(all),
                         QStringLiteral("Settings preload"));
  } catch (const TimeoutError&) {
    logWarning(QStringLiteral("Main: WARNING - Settings preload timed out after 5 seconds"));
    co_return;
  }
  co_await all->wait();  // rethrows a load's failure
}

}  // namespace

// The context is taken by value, so it lives in the coroutine's frame across every suspension. One
// try block spans all steps: an exception in one skips the steps after it, ends in a warning and
// lets the caller continue.
QCoro::Task<> preloadSettings(PreloadContext context) {
  try {
    logInfo(QStringLiteral("Main: Preloading all settings..."));
    const QString mode = co_await HotkeyPreferences::loadAutomationMode(context.preferences);
    // This wait comes before the loads and has its own limit, so in mode "api" the two limits add
    // up: up to 3 seconds here and up to 5 for the loads.
    if (mode == QLatin1String("api")) co_await registerProtocolWithinLimit(context);
    initConfigPath();
    if (migrateLegacyConfig()) logInfo(QStringLiteral("Main: Configuration migrated to AppData"));
    for (const QString& key : kRemovedPreferences) co_await context.preferences.remove(key);
    // Before anything sends: a stored practice-network address keeps sending as before.
    co_await carryOverLanPlainHttp(context.preferences);
    co_await runLoadsWithinLimit(context);
    logInfo(QStringLiteral("Main: All settings preloaded successfully"));
    logInfo(QStringLiteral("Main: Categories loaded: %1").arg(context.cachedCategoryCount()));
  } catch (...) {
    logWarning(QStringLiteral("Main: WARNING - Failed to preload settings: ") +
               describeError(std::current_exception()));
  }
}

namespace {

// The state container's recording; throws while the container does not hold one.
RecordingSubsystem& containerRecording() {
  return GlobalProviderContainer::instance().recording();
}

}  // namespace

// Members are initialised in the order the class declares them, so platform_ and configLoader_
// exist before detection_ and dataService_ refer to them. The initialisers must read platform_,
// not the parameter, which has already been moved from. Changing the order of these members in the
// header would break this.
AppRuntime::AppRuntime(StartupPlatform platform)
    : platform_(std::move(platform)),
      configLoader_(std::make_unique<AutomationConfigLoader>(platform_.clock)),
      detection_(std::make_unique<PatientDetection>(
          PatientDetectionPlatform{platform_.clock, platform_.preferences, *configLoader_,
                                   platform_.desktop, platform_.automation})),
      dataService_(std::make_unique<AutomationDataService>(
          platform_.clock, *configLoader_,
          ConfigSaveFollowUps{[this] { return detection_->validator.reloadWindowCache(); },
                              platform_.scheduleNativeBackup})),
      screenContext_(platform_.navigator) {}

// Defined here because the header only forward-declares several of the owned types, and unique_ptr
// needs the complete type to delete them. Members go in reverse order of declaration, so services_
// is destroyed first, while the objects its services were built on still exist.
AppRuntime::~AppRuntime() = default;

PatientValidator& AppRuntime::patientValidator() {
  return detection_->validator;
}

// Dereferences a pointer that bootstrapApp fills, so it must not be called before the hosted
// client has been made.
SecureStore& AppRuntime::accountSecrets() {
  return *accountSecrets_;
}

QCoro::Task<> AppRuntime::bootstrapApp(LaunchLinks launch) {
  DeepLinkQueue& links = platform_.deepLinks;
  // The drain is installed before the launch links are queued. It does nothing until the home
  // screen has been reached and a handler is present.
  links.setDrain([this] {
    if (platform_.deepLinks.homeReached() && platform_.drainDeepLinks)
      platform_.drainDeepLinks(platform_.deepLinks);
  });
  links.enqueueLaunchLinks(launch);

  // Read before anything is built on the hosted client, so a broken file ends start-up with no
  // client, service or screen created.
  const HostedProjectSettings project = loadEnvAsset(platform_.envAssetPath);
  HostedClientOptions options;
  options.url = QUrl(project.url);
  options.anonKey = project.anonKey;
  client_ = std::make_unique<HostedClient>(options, platform_.clock, platform_.secureStore);
  // Both callbacks hold the raw client pointer. That relies on client_ being declared before
  // accountSecrets_, which makes the client outlive the store. With nobody signed in, the first
  // callback answers nullopt instead of an id.
  accountSecrets_ = std::make_unique<AccountSecureStore>(
      platform_.secureStore,
      [client = client_.get()]() -> std::optional<QString> {
        const auto user = client->auth().currentUser();
        return user ? std::optional<QString>(user->id) : std::nullopt;
      },
      [client = client_.get()](QString userId) {
        return usersRowApiKey(*client, std::move(userId));
      });
  patientIdentity_ = std::make_unique<PatientIdentity>(*client_, *accountSecrets_,
                                                       platform_.localData, platform_.clock);
  categories_ = std::make_unique<CategoryConfigurationService>(*client_);
  co_await initializeHostedClient();

  // The loads and the count start out empty and are assigned below; all of them must be set before
  // the context is handed over, because calling an empty std::function throws.
  PreloadContext preload{
      platform_.clock, platform_.preferences, platform_.registerUrlProtocol, PreloadLoads{}, {}};
  // These lambdas are plain functions that return a task, not coroutines themselves. A load that
  // runs on after the time-out therefore does not depend on a closure destroyed with the context.
  // It does still use members of this runtime, which has to stay alive for it.
  preload.loads.appConfig = [this] { return AppConfig::initialize(platform_.preferences); };
  preload.loads.automationConfig = [this] {
    configLoader_->initialize();  // the loader's own start: path and migration once more
    return ignoreResult(configLoader_->loadConfig());
  };
  preload.loads.setupData = [this] { return ignoreResult(dataService_->loadSetupData()); };
  preload.loads.categories = [this] { return ignoreResult(categories_->loadCategories(true)); };
  // No cached categories counts as 0, which the log then shows in the same way as an empty list.
  preload.cachedCategoryCount = [] {
    const auto cached = CategoryConfigurationService::cachedCategories();
    return cached ? static_cast<int>(cached->size()) : 0;
  };
  co_await preloadSettings(std::move(preload));

  co_await startServices();
  runStartupCleanup(platform_.clock);
  GlobalProviderContainer::initialize(
      std::make_unique<ProviderContainer>(platform_.preferences, categories_.get(), client_.get()));
  if (platform_.showShell) platform_.showShell();
}

QCoro::Task<> AppRuntime::initializeHostedClient() {
  co_await client_->auth().initialize();
  // Looks up the user on every call instead of keeping an id, so the same lambda serves the
  // session found at start and each later change.
  const auto userId = [this]() -> std::optional<QString> {
    const auto user = client_->auth().currentUser();
    return user ? std::optional<QString>(user->id) : std::nullopt;
  };
  setCrashReportUser(userId());
  // The auth object is both sender and context, so Qt drops the connection when it is destroyed
  // and the lambda cannot run after that.
  QObject::connect(&client_->auth(), &HostedAuth::authStateChanged, &client_->auth(),
                   [userId](AuthChangeEvent) { setCrashReportUser(userId()); });
}

QCoro::Task<> AppRuntime::startServices() {
  breadcrumbs_ =
      std::make_unique<DiagnosticBreadcrumbLogger>(platform_.clock, platform_.diagnosticLogPath);
  breadcrumbs_->warmUp();
  breadcrumbs_->mark(QStringLiteral("main"), QStringLiteral("startup"),
                     QStringLiteral("Diagnostic breadcrumb logger initialized"));

  // Passed as a function because bootstrapApp creates the container only after this method has
  // finished. Calling it during these steps would throw.
  const std::function<RecordingSubsystem&()> recording = containerRecording;
  // The window is read through a callback because setApplicationWindow may set it later; until
  // then the answer is nullopt.
  windowFocus_ = std::make_unique<ApplicationWindowFocus>(
      platform_.desktop, detection_->windows, platform_.preferences,
      [this] { return applicationWindow_; },
      static_cast<quint32>(QCoreApplication::applicationPid()));
  services_.patientImport = std::make_unique<PatientImportService>(PatientImportServices{
      platform_.clock, screenContext_, *client_, *patientIdentity_, *windowFocus_, recording});
  // Must exist before the hotkey flow can ask for a CdpClient, since the factory below
  // dereferences it. Each call makes a new client over this one manager.
  network_ = std::make_unique<QNetworkAccessManager>();
  services_.hotkey = std::make_unique<HotkeyService>(HotkeyServices{
      platform_.clock, platform_.preferences, platform_.desktop, platform_.automation,
      *configLoader_, *detection_, *services_.patientImport, screenContext_, windowSelection_,
      recording, [this] { return std::make_unique<CdpClient>(platform_.clock, *network_); },
      platform_.importFromWord, platform_.startLoadedPatientRecording});
  co_await services_.hotkey->initialize();
  composeGdtImport();

  // Created before speech-to-cursor, which takes its microphone, test audio, diagnostics and token
  // source from here.
  dictation_ = std::make_unique<DictationPlatform>(*client_, *accountSecrets_, platform_.localData,
                                                   platform_.clock);
  services_.speechToCursor = std::make_unique<SpeechToCursor>(SpeechToCursorServices{
      platform_.clock, platform_.preferences, platform_.desktop, platform_.automation,
      *breadcrumbs_, [this] { return dictation_->auth.getValidToken(); },
      [] { return AppConfig::baseWsUrl(); },
      [recording] { return recording().patientForm().patientId(); }, dictation_->microphone,
      dictation_->testAudio, dictation_->audioDiagnostics,
      [] { return describeRecordingSnapshot(); }});
  co_await services_.speechToCursor->initialize();
  services_.speechToCursor->setInAppPasteCallback(pasteIntoFocusedField);
  logInfo(QStringLiteral("Main: Speech-to-Cursor service initialized"));
}

// Dereferences patientIdentity_ and windowFocus_, so it works only once startServices has made the
// window focus.
std::shared_ptr<PatientImportService> AppRuntime::makePatientImport() {
  return std::make_shared<PatientImportService>(PatientImportServices{
      platform_.clock, screenContext_, *client_, *patientIdentity_, *windowFocus_,
      containerRecording, ImportOrigin::foreign, [this](QString identifier) -> QCoro::Task<bool> {
        // With no confirmation installed the answer is no, so nobody is taken to have agreed to
        // the switch.
        if (!importSwitchConfirmation_) co_return false;
        co_return co_await importSwitchConfirmation_(std::move(identifier));
      }});
}

void AppRuntime::composeGdtImport() {
  // Every start and reload gets an import of its own; each opens through the shell's screen
  // context, which exists from here on.
  const auto makeImport = [this]() -> GdtImportPatient {
    // The returned function holds a shared pointer, so its import service lives as long as any
    // copy of that function. Calling makeImport again yields a separate service.
    std::shared_ptr<PatientImportService> service = makePatientImport();
    return [service](QString identity, std::optional<QString> insuranceType) {
      return service->importPatient(std::move(identity), std::nullopt, std::move(insuranceType));
    };
  };
  const auto showError = [this](const QString& text) {
    screenContext_.showToast(QStringLiteral("error"),
                             screenContext_.strings().tr(QStringLiteral("gdt.toast.error.title")),
                             text, GdtFileProcessor::kToastMs);
  };
  // The strings are fetched on each call instead of once here, so texts come from what the screen
  // context holds at that moment.
  const auto translate = [this](const QString& key, const QMap<QString, QString>& parameters) {
    return fillParameters(screenContext_.strings().tr(key), parameters);
  };
  // The folder comes first because the watcher is built on it. AppServices also declares it first,
  // so the watcher is destroyed before its folder.
  services_.gdtImportFolder = std::make_unique<WorkerGdtImportFolder>(platform_.clock);
  services_.gdtImport = std::make_unique<GDTFileWatcherService>(
      GdtImportServices{platform_.clock, platform_.preferences, *services_.gdtImportFolder,
                        makeImport, showError, translate});
  // Set last, so the slot is filled only once there is a watcher to dispose.
  services_.disposeGdtImport = [this] { return services_.gdtImport->dispose(); };
}

// Detaching comes first, so services that are still winding down no longer reach a shell that has
// gone.
void AppRuntime::shutdown() {
  screenContext_.detach();
  disposeAppServices(services_);
}

namespace {

// The reason start-up ended also goes into the log (its texts carry no patient data).
QCoro::Task<> loggingFailure(std::function<QCoro::Task<>()> bootstrap) {
  // The function is a by-value parameter, so the closure stays alive in this frame while its task
  // is suspended. Rethrowing matters: without it the guard in runStartup would take the failed
  // start for a success.
  try {
    co_await bootstrap();
  } catch (...) {
    logError(QStringLiteral("Main: ") + describeError(std::current_exception()));
    throw;
  }
}

}  // namespace

QCoro::Task<bool> runStartup(CrashReporter& reporter, std::function<QCoro::Task<>()> bootstrap,
                             QString executableFolder) {
  // The outcome is stored before the native handler check, which therefore also runs after a
  // failed start and does not alter the answer.
  const bool started = co_await reporter.runGuarded(loggingFailure(std::move(bootstrap)));
  co_await checkNativeCrashHandler(reporter, executableFolder);
  co_return started;
}

}  // namespace tirva
