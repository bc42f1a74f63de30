// Composition root: creates the process-wide pieces, hands them to start-up, nothing else.
#include "app/application.h"

#include "app/auth/cached_secure_store.h"
#include "app/automation/native_automation_service.h"
#include "app/composition/run_composition.h"
#include "app/config/automation_config_path.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/connectors/links/tirva_deep_link_service.h"
#include "app/connectors/links/url_protocol.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/core/build_kind.h"
#include "app/crash/crash_reporting.h"
#include "app/patients/patient_import_service.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_desktop_input.h"
#include "app/platform/desktop/simulated_word_letters.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"
#include "app/platform/storage/secure_store_choice.h"
#include "app/platform/system/helper_programs.h"
#include "app/platform/system/program_runner.h"
#include "app/shell/app_logging.h"
#include "app/shell/deep_link_channel.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/launch_command_line.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"
#include "app/shell/start_refused_dialog.h"
#include "app/shell/startup.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tirva_CorePlugin)
Q_IMPORT_QML_PLUGIN(Tirva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_DetectionPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_DocumentationPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_NoticesPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_PatientsPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_ConsultationPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_TemplatesPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_SequenceEditorPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_SequenceBuilderPlugin)

namespace {

#ifdef TIRVA_DEVELOPMENT_BUILD
constexpr tirva::BuildKind kBuildKind = tirva::BuildKind::development;
#else
constexpr tirva::BuildKind kBuildKind = tirva::BuildKind::release;
#endif

// The system's keyring wherever there is one (`secureStoreKind`); without one, secrets live in
// memory for this run only.
// A development build's memory store takes the secrets of a local run (scripts/run: the login
// to the practice-system stand-in) from the JSON object in the file TIRVA_SECRETS_SEED, which
// it removes once read; the keyring is never seeded.
std::unique_ptr<tirva::SecureStore> makeSecureStore(tirva::Clock& clock) {
  if (tirva::secureStoreKind(tirva::currentOperatingSystem(),
                             !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) ==
      tirva::SecureStoreKind::keyring)
    return std::make_unique<tirva::KeychainSecureStore>(QStringLiteral("Tirva"), clock);
  auto store = std::make_unique<tirva::MemorySecureStore>();
  QFile seedFile(qEnvironmentVariable("TIRVA_SECRETS_SEED"));
  if (kBuildKind != tirva::BuildKind::development || seedFile.fileName().isEmpty() ||
      !seedFile.open(QIODevice::ReadOnly))
    return store;
  const std::optional<tirva::Json> seed = tirva::parseJson(seedFile.readAll());
  seedFile.remove();
  if (!seed || !seed->is_object()) return store;
  for (const auto& [key, value] : seed->items()) {
    if (value.is_string())
      QCoro::waitFor(store->write(QString::fromStdString(key), value.get<QString>()));
  }
  tirva::logInfo(
      QStringLiteral("Secure store seeded for the local run: %1 entries").arg(seed->size()));
  return store;
}

// One link, handled by a service of its own.
QCoro::Task<> processDeepLink(tirva::DeepLinkServices services, QString link) {
  tirva::TirvaDeepLinkService service(std::move(services));
  co_await service.process(std::move(link));
}

// The outcome is shown by the settings; start-up only notes a failure.
QCoro::Task<> registerUrlProtocolAtStart(tirva::ProgramRunner& registryTool, QString executable) {
  const tirva::UrlProtocolStatus status =
      co_await tirva::registerUrlProtocol(registryTool, std::move(executable));
  if (status.error)
    tirva::logWarning(QStringLiteral("Main: Tirva protocol not registered: ") + *status.error);
}

QCoro::Task<> importLetter(tirva::LetterImportWiring* wiring) {
  if (wiring) {
    co_await wiring->road.run();
  } else {
    tirva::logInfo(QStringLiteral("Main: letter import pressed before the window was shown"));
  }
}

QCoro::Task<> startLoadedPatientRecording(tirva::ConsultationWiring* consultation,
                                          QString patientId) {
  if (consultation) {
    co_await consultation->startRecordingOnShownScreen(std::move(patientId));
  } else {
    tirva::logInfo(QStringLiteral("Main: recording start pressed before the window was shown"));
  }
}

std::optional<QString> configFolderIfKnown() {
  try {
    return tirva::configFolder();
  } catch (const tirva::StorageError&) {
    return std::nullopt;
  }
}

// Small images share texture atlases; the toolkit's default atlas, 2048 by 1024 pixels (8 MiB
// of memory where the graphics driver renders in software, as on a computer without a graphics
// card), would hold the logo alone. An image that does not fit gets a texture of its own.
void limitTextureAtlas() {
  for (const char* side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
    if (!qEnvironmentVariableIsSet(side)) qputenv(side, "512");
  }
}

}  // namespace

int tirva::runApplication(int argc, char* argv[]) {
  tirva::installApplicationLogging(kBuildKind);
  limitTextureAtlas();
  tirva::LaunchCommandLine commandLine(argc, argv);
  QGuiApplication app(commandLine.count(), commandLine.arguments());
  QGuiApplication::setOrganizationName(QStringLiteral("Kovlen Sarl-s"));
  QGuiApplication::setApplicationName(QStringLiteral("Tirva"));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  // One instance per user session: a later start hands its link, or a request to show the
  // window, to the running instance and ends.
  const tirva::LaunchLinks launchLinks = tirva::launchDeepLinks(commandLine.links());
  tirva::DeepLinkQueue deepLinks;
  tirva::DeepLinkChannel deepLinkChannel(tirva::DeepLinkChannel::sessionPlace());
  switch (deepLinkChannel.claim(launchLinks)) {
    case tirva::DeepLinkChannel::Start::instance:
      break;
    case tirva::DeepLinkChannel::Start::handedOver:
      return 0;
    case tirva::DeepLinkChannel::Start::refused:
      tirva::showStartRefusedDialog(deepLinkChannel.refusal());
      return 1;
  }

  tirva::QtClock clock;
  const QString settingsDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(settingsDir);
  tirva::SettingsPreferencesStore preferences(settingsDir + QStringLiteral("/preferences.ini"));
  // Read once a login: several pages read secrets before they show, and the keychain is slow.
  const auto deviceSecrets = std::make_unique<tirva::CachedSecureStore>(makeSecureStore(clock));
  tirva::LocalDataOwners localData;
  localData.add(*deviceSecrets);
  tirva::Navigator navigator;
  // One each per process: filled by the FHIR practice system's links, read by its export.
  tirva::T2medContextStore t2medContexts(clock);
  tirva::FhirExportStatusNotifier fhirStatus(clock);
  tirva::ProcessProgramRunner registryTool;
  // Explorer and Notepad by their full paths, with an argument list, never through a shell.
  const tirva::HelperPrograms helperPrograms =
      tirva::HelperPrograms::ofThisComputer([](QString program, QStringList arguments) {
        return QProcess::startDetached(program, arguments);
      });
  // The Windows desktop on Windows; elsewhere the desktop simulation, empty unless scripted
  // (TIRVA_DESKTOP_SCRIPT), whose hotkeys this application's own key presses reach.
  tirva::Desktop desktop(tirva::createPlatformNativeDesktop());
  const std::unique_ptr<QObject> simulatedInput = tirva::startSimulatedDesktopInput(app);
  // Elsewhere than on Windows the word processor is simulated too: the letters of
  // TIRVA_WORD_SCRIPT are open in it.
  tirva::openScriptedWordLetters();
  // The UI automation library beside the executable; on Linux it drives the same simulated
  // desktop.
  tirva::NativeAutomationService automation(
      tirva::NativeAutomationService::libraryBesideApplication());

  tirva::CrashReporter reporter(clock, tirva::configureCrashReporting(configFolderIfKnown()));
  reporter.start();

  const QString executableFolder = QCoreApplication::applicationDirPath();
  // Made when the shell is shown: start-up has made the state container by then.
  std::optional<tirva::RunPieces> run;
  // Ended in one go right after the event loop.
  auto ownedServices = std::make_unique<tirva::RunServices>();
  tirva::RunServices& services = *ownedServices;
  std::unique_ptr<tirva::AppRuntime>& runtime = services.runtime;
  // Links are handled once the home screen has been reached, so the runtime exists by then.
  const auto linkDrain = std::make_unique<tirva::DeepLinkDrain>(
      [&](QString link) {
        return processDeepLink({.clock = clock,
                                .secrets = runtime->accountSecrets(),
                                .preferences = preferences,
                                .contexts = t2medContexts,
                                .screen = runtime->screenContext(),
                                .makeImport = [&]() -> tirva::DeepLinkImport {
                                  std::shared_ptr<tirva::PatientImportService> import =
                                      runtime->makePatientImport();
                                  return [import](QString identifier) {
                                    return import->importPatient(std::move(identifier));
                                  };
                                }},
                               std::move(link));
      },
      [&](tirva::DeepLinkRefusal refusal) {
        tirva::TirvaDeepLinkService::showRefusal(runtime->screenContext(),
                                                 tirva::deepLinkRefusalKey(refusal));
      });

  // The features, in the order they depend on each other, over main's pieces and what they read
  // from the state container.
  const auto showShell = [&] {
    tirva::ProviderContainer& container = tirva::GlobalProviderContainer::instance();
    container.composeExportPickup(clock, preferences);
    run.emplace(tirva::RunPieces{
        .app = app,
        .clock = clock,
        .preferences = preferences,
        .deviceSecrets = *deviceSecrets,
        .localData = localData,
        .navigator = navigator,
        .deepLinks = deepLinks,
        .t2medContexts = t2medContexts,
        .fhirStatus = fhirStatus,
        .registryTool = registryTool,
        .helperPrograms = helperPrograms,
        .desktop = desktop,
        .automation = automation,
        .languageState = container.languageState(),
        .categoryConfigurations = container.categoryConfigurations(),
        .codeCatalogs = container.codeCatalogs(),
        .buildRecording =
            [&container](tirva::RecordingPlatform recording) {
              container.composeRecording(std::move(recording));
            },
        .recording = [&container]() -> tirva::RecordingSubsystem& { return container.recording(); },
        .exportPickup = [&container]() -> tirva::ExportPickupNotifier& {
          return container.exportPickup();
        }});
    tirva::composeShell(*run, services);
    tirva::composeBackup(*run, services);
    tirva::composeScreens(*run, services);
    tirva::composeRecording(*run, services);
    tirva::composeConsultation(*run, services);
    tirva::composeAutomation(*run, services);
    tirva::composeSendFlow(*run, services);
    tirva::forgetPatientsOnSignOut(*run, services);
    tirva::composeLetterImport(*run, services);
    tirva::composeSequenceExecution(*run, services);
    tirva::composeSettings(*run, services);
    tirva::composeIntegrations(*run, services);
    tirva::composeFileTransfer(*run, services);
    tirva::composeSequenceBuilder(*run, services);
    tirva::composeAutomationSetup(*run, services);
    tirva::composeBrowserRecord(*run, services);
    tirva::showWindow(*run, services);
  };
  tirva::StartupPlatform platform{
      .clock = clock,
      .preferences = preferences,
      .secureStore = *deviceSecrets,
      .localData = localData,
      .navigator = navigator,
      .deepLinks = deepLinks,
      .desktop = desktop,
      .automation = automation,
      .envAssetPath =
          qEnvironmentVariable("TIRVA_ENV_FILE", executableFolder + QStringLiteral("/.env")),
      .drainDeepLinks = [&](tirva::DeepLinkQueue& queue) { linkDrain->drain(queue); },
      .registerUrlProtocol =
          [&registryTool] {
            return registerUrlProtocolAtStart(registryTool,
                                              QCoreApplication::applicationFilePath());
          },
      .diagnosticLogPath =
          [] {
            return QDir(tirva::configFolder())
                .filePath(QStringLiteral("speech_to_cursor_diagnostic.log"));
          },
      .showShell = showShell,
      // A save before the backup exists (during start-up) needs none: the start-up backup follows.
      .scheduleNativeBackup =
          [&] {
            if (services.backup) services.backup->autoBackup.scheduleNative();
          },
      .importFromWord = [&] { return importLetter(services.letterImport.get()); },
      .startLoadedPatientRecording =
          [&](QString patientId) {
            return startLoadedPatientRecording(services.consultation.get(), std::move(patientId));
          }};
  runtime = std::make_unique<tirva::AppRuntime>(std::move(platform));
  deepLinkChannel.serve(
      {.link = [&deepLinks](const QString& link) { deepLinks.enqueueDeepLink(link); },
       .showWindow =
           [&] {
             // Before the shell there is no window to raise (it shows itself), nor while the
             // services end: the owner is empty from the start of its reset.
             if (ownedServices && services.shell) runtime->windowFocus().bringAppToFront();
           },
       .refused =
           [&deepLinks](tirva::DeepLinkRefusal refusal) { deepLinks.enqueueRefusal(refusal); }});

  // Inside the event loop, so that a start-up that ends early can end the loop.
  const auto startupFlow = [&]() -> QCoro::Task<> {
    const bool started = co_await tirva::runStartup(
        reporter, [&] { return runtime->bootstrapApp(launchLinks); }, executableFolder);
    if (!started) QCoreApplication::exit(1);  // a broken installation: no window
  };
  std::optional<QCoro::Task<>> startup;
  QTimer::singleShot(0, &app, [&] { startup = startupFlow(); });
  const int exitCode = QGuiApplication::exec();

  ownedServices.reset();  // last declared first, the shutdown's steps among them (RunServices)
  return exitCode;
}
