// Composition root: creates the process-wide pieces, hands them to start-up, nothing else.
#include "app/application.h"

#include "app/auth/auth_gate_state.h"
#include "app/auth/auth_service.h"
#include "app/auth/cached_secure_store.h"
#include "app/auth/local_data.h"
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_screen_state.h"
#include "app/auth/update_service.h"
#include "app/automation/automation_cache_service.h"
#include "app/automation/native_automation_service.h"
#include "app/automation/native_sequence_executor.h"
#include "app/automation_setup/setup_screen_services.h"
#include "app/backup/backup_services.h"
#include "app/backup/config_backup_restore_dialog_state.h"
#include "app/backup/pvs_template_picker_state.h"
#include "app/browser_record/browser_record_services.h"
#include "app/browser_record/devtools_check.h"
#include "app/config/automation_config_path.h"
#include "app/connectors/cdp_service.h"
#include "app/connectors/fhir_export_status.h"
#include "app/connectors/t2med_context.h"
#include "app/connectors/tirva_deep_link_service.h"
#include "app/connectors/url_protocol.h"
#include "app/connectors/word_com_bindings.h"
#include "app/connectors/word_import_service.h"
#include "app/consultation/consultation_services.h"
#include "app/consultation/import_switch_confirmation.h"
#include "app/consultation/word_import_flow.h"
#include "app/consultation/word_letter_import.h"
#include "app/core/app_config.h"
#include "app/core/build_kind.h"
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/crash/crash_reporting.h"
#include "app/crash/known_patient_texts.h"
#include "app/detection/patient_detection.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/documentation_services.h"
#include "app/filetransfer/file_transfer_services.h"
#include "app/integrations/api_integration_services.h"
#include "app/notices/external_link.h"
#include "app/notices/notice_services.h"
#include "app/patients/application_window_focus.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/patient_services.h"
#include "app/platform/cdp_client.h"
#include "app/platform/clock.h"
#include "app/platform/desktop.h"
#include "app/platform/diagnostic_log.h"
#include "app/platform/helper_programs.h"
#include "app/platform/log.h"
#include "app/platform/preferences_store.h"
#include "app/platform/program_runner.h"
#include "app/platform/qt_audio_capture.h"
#include "app/platform/secure_store.h"
#include "app/platform/simulated_desktop_input.h"
#include "app/platform/simulated_word_letters.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/test_audio.h"
#include "app/sendflow/send_flow_wiring.h"
#include "app/sequence_builder/sequence_builder_screen_state.h"
#include "app/sequence_builder/sequence_saving.h"
#include "app/sequence_editor/action_targets.h"
#include "app/sequence_execution/sequence_execution_services.h"
#include "app/settings/settings_services.h"
#include "app/shell/app_logging.h"
#include "app/shell/app_shell.h"
#include "app/shell/deep_link_channel.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/launch_command_line.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"
#include "app/shell/screen_services.h"
#include "app/shell/startup.h"
#include "app/templates/quick_template_repository.h"
#include "app/templates/template_services.h"
#include "app/transfer/export_pickup_notifier.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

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

// The desktop keyring through its session bus; without a session bus there is no keyring,
// and secrets live in memory for this run only.
// A development build's memory store takes the secrets of a local run (scripts/run: the login
// to the practice-system stand-in) from the JSON object in the file TIRVA_SECRETS_SEED, which
// it removes once read; the keyring is never seeded.
std::unique_ptr<tirva::SecureStore> makeSecureStore(tirva::Clock& clock) {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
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

// What the screens work with, created once the hosted client exists.
struct ScreenWiring {
  ScreenWiring(tirva::AppRuntime& runtime, tirva::Navigator& navigator,
               tirva::SecureStore& secureStore, tirva::LocalDataOwners& localData,
               tirva::Clock& clock, tirva::PreferencesStore& preferences,
               tirva::BackupServices& backup)
      : auth(*runtime.hostedClient(), secureStore, localData),
        clipboard(clock),
        installerSignature(tirva::createPlatformInstallerSignatureCheck()),
        updates(*runtime.hostedClient(), clock, installerSignature.get(), programs,
                QDir::tempPath(), [] { QCoreApplication::exit(0); }),
        services(navigator, tirva::GlobalProviderContainer::instance().languageState()),
        signIn(navigator, auth, secureStore,
               tirva::GlobalProviderContainer::instance().languageState(), clock, clipboard,
               &updates, services, hooksFor(*runtime.categories())),
        documentation(navigator, tirva::GlobalProviderContainer::instance().languageState(),
                      services, clock, preferences, *runtime.hostedClient(),
                      tirva::GlobalProviderContainer::instance().categoryConfigurations()),
        notices(clock, *runtime.hostedClient(), preferences, updates, backup, links),
        patients(navigator, tirva::GlobalProviderContainer::instance().languageState(), auth,
                 *runtime.hostedClient(), *runtime.patientIdentity(), clock, notices.services()),
        templates({navigator,
                   tirva::GlobalProviderContainer::instance().languageState(),
                   clock,
                   *runtime.hostedClient(),
                   tirva::GlobalProviderContainer::instance().categoryConfigurations(),
                   {clock, [this] { return auth.getValidToken(); },
                    [] { return tirva::AppConfig::baseApiUrl(); }},
                   [] {
                     tirva::RecordingSubsystem& recording =
                         tirva::GlobalProviderContainer::instance().recording();
                     return tirva::OpenConsultation{recording.patientForm(), recording.recording()};
                   }}) {
    services.addStateFactories(tirva::signInScreenStates(signIn));
    services.addStateFactories(tirva::documentationScreenStates(documentation));
    services.addStateFactories(patients.screenStates());
    services.addStateFactories(tirva::templateScreenStates(templates));
  }

  static tirva::ScreenHooks hooksFor(tirva::CategoryConfigurationService& categories) {
    return {[&categories]() -> QCoro::Task<> {
              try {
                co_await categories.loadCategories(true);
              } catch (...) {
                tirva::logWarning(QStringLiteral("Main: category reload after sign-in failed: ") +
                                  tirva::describeError(std::current_exception()));
              }
            },
            [&categories]() { return categories.isProfileSetUp(); }};
  }

  tirva::AuthService auth;
  tirva::SecretClipboard clipboard;
  std::unique_ptr<tirva::InstallerSignatureCheck> installerSignature;
  tirva::DetachedProgramStarter programs;
  tirva::UpdateService updates;
  tirva::ScreenServices services;
  tirva::SignInServices signIn;
  tirva::DocumentationServices documentation;
  tirva::DesktopLinkOpener links;
  tirva::NoticeWiring notices;
  tirva::PatientWiring patients;
  tirva::TemplateServices templates;
};

// The settings' services, made once the consultation's no-audio warning switch exists.
std::unique_ptr<tirva::SettingsServices> settingsServices(
    ScreenWiring& screens, tirva::Navigator& navigator, tirva::Clock& clock,
    tirva::PreferencesStore& preferences, tirva::SecureStore& computerSecrets,
    tirva::NoAudioWarning& noAudioWarning, tirva::BackupServices& backup) {
  tirva::AuthService& auth = screens.auth;
  return std::make_unique<tirva::SettingsServices>(tirva::SettingsDependencies{
      navigator, tirva::GlobalProviderContainer::instance().languageState(), screens.services,
      screens.services, clock, preferences, computerSecrets, auth, screens.links,
      tirva::ReferralLinks::configured(), noAudioWarning, [&auth] { return auth.getValidToken(); },
      [] { return tirva::AppConfig::baseApiUrl(); },
      []() -> tirva::PatientFormService& {
        return tirva::GlobalProviderContainer::instance().recording().patientForm();
      },
      []() -> tirva::CodeCatalogs& {
        return tirva::GlobalProviderContainer::instance().codeCatalogs();
      },
      [&backup] { return backup.presets.fetchUserPvs(); },
      [&backup] {
        return new tirva::PvsTemplatePickerState(backup.presets, backup.restore, backup.exporter);
      }});
}

// The platform pieces of the recording subsystem, created once the hosted client exists. They
// outlive the state container that holds the subsystem.
struct RecordingWiring {
  RecordingWiring(tirva::AppRuntime& runtime, tirva::SecureStore& secureStore,
                  tirva::LocalDataOwners& localData, tirva::Clock& clock)
      : auth(*runtime.hostedClient(), secureStore, localData),
        diagnostics(clock, []() -> QCoro::Task<QString> { co_return tirva::automationLogPath(); }) {
  }

  tirva::RecordingPlatform platform(tirva::AppRuntime& runtime, tirva::Clock& clock,
                                    tirva::PreferencesStore& preferences, tirva::ToastSink& toasts,
                                    const tirva::ScreenNavigation& navigation) {
    return {clock,
            *runtime.hostedClient(),
            [this] { return auth.getValidToken(); },
            [] { return tirva::AppConfig::baseWsUrl(); },
            capture,
            preferences,
            diagnostics,
            toasts,
            navigation,
            tirva::TestAudio::defaultAssetFolder(),
            [] { return tirva::AppConfig::baseApiUrl(); }};
  }

  tirva::AuthService auth;
  tirva::QtAudioCaptureBackend capture;
  tirva::FileDiagnosticLog diagnostics;
};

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

// The hotkey's letter import in the mode "word_com", made once the screens exist.
struct LetterImportWiring {
  LetterImportWiring(tirva::AppRuntime& runtime, tirva::ScreenServices& screens,
                     tirva::WordImportNotifier& pending, tirva::Clock& clock)
      : templates(*runtime.hostedClient()),
        scanner(tirva::docfillLibraryFile(), screens,
                tirva::GlobalProviderContainer::instance().languageState()),
        road({clock, [this] { return templates.loadUserQuickTemplates(); }, scanner,
              [&runtime] { return runtime.windowFocus().bringAppToFront(); }, screens,
              *runtime.services().patientImport, pending}) {}

  tirva::QuickTemplateRepository templates;
  tirva::WordImportService scanner;
  tirva::WordLetterImport road;
};

QCoro::Task<> importLetter(LetterImportWiring* wiring) {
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

}  // namespace

int tirva::runApplication(int argc, char* argv[]) {
  tirva::installApplicationLogging(kBuildKind);
  tirva::LaunchCommandLine commandLine(argc, argv);
  QGuiApplication app(commandLine.count(), commandLine.arguments());
  QGuiApplication::setOrganizationName(QStringLiteral("Kovlen Sarl-s"));
  QGuiApplication::setApplicationName(QStringLiteral("Tirva"));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  // One instance per user session: a later start hands its link, or a request to show the
  // window, to the running instance and ends.
  const QStringList launchLinks = tirva::launchDeepLinks(QCoreApplication::arguments());
  tirva::DeepLinkQueue deepLinks;
  tirva::DeepLinkChannel deepLinkChannel(tirva::DeepLinkChannel::sessionPlace());
  switch (deepLinkChannel.claim(launchLinks)) {
    case tirva::DeepLinkChannel::Start::instance:
      break;
    case tirva::DeepLinkChannel::Start::handedOver:
      return 0;
    case tirva::DeepLinkChannel::Start::refused:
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
  std::unique_ptr<tirva::AuthGateFactory> authGates;
  std::unique_ptr<ScreenWiring> screens;
  std::unique_ptr<RecordingWiring> recording;
  // Before the consultation's wiring, whose screens run its letter import step.
  std::unique_ptr<tirva::WordImportFlow> wordImportFlow;
  std::unique_ptr<tirva::ConsultationWiring> consultation;
  std::unique_ptr<tirva::SettingsServices> settings;
  std::unique_ptr<tirva::ApiIntegrationDependencies> integrations;
  std::unique_ptr<tirva::FileTransferDependencies> fileTransfer;
  std::unique_ptr<tirva::SequenceSaver> sequenceSaver;
  std::unique_ptr<tirva::SequenceBuilderDependencies> sequenceBuilder;
  std::unique_ptr<tirva::SetupScreenDependencies> automationSetup;
  std::unique_ptr<tirva::CdpService> cdpService;
  std::unique_ptr<tirva::BrowserRecordDependencies> browserRecord;
  // The browser record's tab list is read over its own manager: no proxy, no shared cookies.
  QNetworkAccessManager browserNetwork;
  std::unique_ptr<tirva::AutomationCacheService> automationCache;
  std::unique_ptr<tirva::NativeSequenceExecutor> sequenceExecutor;
  std::unique_ptr<tirva::SendFlowWiring> sendFlow;
  std::unique_ptr<tirva::SequenceExecutionServices> sequenceExecution;
  std::unique_ptr<LetterImportWiring> letterImport;
  std::unique_ptr<QQmlApplicationEngine> engine;
  std::unique_ptr<tirva::QmlTranslations> translations;
  std::unique_ptr<tirva::AppShell> shell;
  std::unique_ptr<tirva::BackupServices> backup;
  std::unique_ptr<tirva::AppRuntime> runtime;
  // Links are handled once the home screen has been reached, so the runtime exists by then.
  const auto linkDrain = std::make_unique<tirva::DeepLinkDrain>([&](QString link) {
    return processDeepLink(
        {clock, runtime->accountSecrets(), preferences, t2medContexts, runtime->screenContext(),
         [&]() -> tirva::DeepLinkImport {
           std::shared_ptr<tirva::PatientImportService> import = runtime->makePatientImport();
           return [import](QString identifier) {
             return import->importPatient(std::move(identifier));
           };
         }},
        std::move(link));
  });

  tirva::StartupPlatform platform{
      clock,
      preferences,
      *deviceSecrets,
      localData,
      navigator,
      deepLinks,
      desktop,
      automation,
      qEnvironmentVariable("TIRVA_ENV_FILE", executableFolder + QStringLiteral("/.env")),
      [&](tirva::DeepLinkQueue& queue) { linkDrain->drain(queue); },
      [&registryTool] {
        return registerUrlProtocolAtStart(registryTool, QCoreApplication::applicationFilePath());
      },
      [] {
        return QDir(tirva::configFolder())
            .filePath(QStringLiteral("speech_to_cursor_diagnostic.log"));
      },
      {},
      // A save before the backup exists (during start-up) needs none: the start-up backup follows.
      [&] {
        if (backup) backup->autoBackup.scheduleNative();
      }};
  platform.importFromWord = [&] { return importLetter(letterImport.get()); };
  platform.startLoadedPatientRecording = [&](QString patientId) {
    return startLoadedPatientRecording(consultation.get(), std::move(patientId));
  };
  platform.showShell = [&] {
    tirva::GlobalProviderContainer::instance().composeExportPickup(clock, preferences);
    shell = std::make_unique<tirva::AppShell>(
        navigator, deepLinks, clock, preferences,
        [&] { return runtime->services().gdtImport->initialize(); }, [&] { runtime->shutdown(); });
    backup = std::make_unique<tirva::BackupServices>(
        clock, preferences, *runtime->hostedClient(), runtime->automationData(),
        tirva::createPlatformMachineIdentitySource(),
        [&] { return runtime->services().gdtImport->reload(); });
    // Every secret below the hosted session belongs to the signed-in account.
    tirva::SecureStore& accountSecrets = runtime->accountSecrets();
    authGates = std::make_unique<tirva::AuthGateFactory>(*runtime->hostedClient(), accountSecrets,
                                                         localData);
    screens = std::make_unique<ScreenWiring>(*runtime, navigator, accountSecrets, localData, clock,
                                             preferences, *backup);
    screens->patients.setPickups(tirva::GlobalProviderContainer::instance().exportPickup());
    recording = std::make_unique<RecordingWiring>(*runtime, accountSecrets, localData, clock);
    tirva::ProviderContainer& container = tirva::GlobalProviderContainer::instance();
    container.composeRecording(
        recording->platform(*runtime, clock, preferences, screens->services, navigator));
    consultation = std::make_unique<tirva::ConsultationWiring>(tirva::ConsultationPlatform{
        navigator, container.languageState(), screens->services, clock, preferences,
        *runtime->hostedClient(), screens->patients.credentials(), screens->patients.crypto(),
        screens->patients.cache(), container.recording(), screens->documentation.outputMode(),
        container.categoryConfigurations(), recording->capture, container.codeCatalogs(), desktop,
        [] { return tirva::AppConfig::baseApiUrl(); }, tirva::noAudioCuePath()});
    wordImportFlow = std::make_unique<tirva::WordImportFlow>(tirva::WordImportFlowServices{
        screens->templates.applyService(),
        [&] { return screens->templates.repository().loadUserQuickTemplates(); },
        screens->services});
    // A launch link or a GDT file asks the doctor before it replaces a running consultation.
    runtime->setImportSwitchConfirmation([&dialogs = screens->services,
                                          &language = container.languageState(),
                                          &clock](QString identifier) {
      return tirva::confirmImportSwitch(dialogs, language, clock, std::move(identifier));
    });
    consultation->setLetterImportStep(
        [flow = wordImportFlow.get()](tirva::ConversationPageState& screen) {
          return flow->applyBoundTemplate(screen);
        });
    tirva::PatientDetection& detection = runtime->patientDetection();
    const auto detectPracticeWindow = [&detection] {
      return detection.validator.extractEMRInfo(true);
    };
    automationCache = std::make_unique<tirva::AutomationCacheService>(
        automation, runtime->configLoader(), detection.windows, detectPracticeWindow, clock);
    sequenceExecutor = std::make_unique<tirva::NativeSequenceExecutor>(
        tirva::SequenceRunServices{automation, runtime->automationData(), detection.windows,
                                   detectPracticeWindow, clock},
        *automationCache,
        tirva::NativeSequenceExecutor::ClipboardKeeping{
            [&desktop] { return desktop.clipboardText(); },
            [&desktop] { return desktop.keyInputSettleTime(); }});
    sendFlow = std::make_unique<tirva::SendFlowWiring>(tirva::SendFlowPlatform{
        clock,
        preferences,
        *runtime->hostedClient(),
        accountSecrets,
        navigator,
        screens->services,
        screens->services,
        container.languageState(),
        container.recording(),
        container.categoryConfigurations(),
        screens->patients.crypto(),
        screens->patients.credentials(),
        runtime->automationData(),
        runtime->configLoader(),
        runtime->patientDetection(),
        automation,
        consultation->services().send,
        []() -> tirva::ExportPickupNotifier& {
          return tirva::GlobalProviderContainer::instance().exportPickup();
        },
        t2medContexts,
        fhirStatus,
        [&] { return recording->auth.getValidToken(); },
        [] { return tirva::AppConfig::baseApiUrl(); },
        [&](QList<tirva::WindowInfo> windows, QString message) {
          return runtime->windowSelection().choose(std::move(windows), std::move(message));
        },
        *sequenceExecutor,
        [&] { return std::make_shared<tirva::CdpClient>(clock, browserNetwork); },
        [&] {
          if (automationCache) automationCache->warmCache();
        },
        screens->notices.justSent()});
    // Guarded: the cache goes before the consultation's services at the end of the run.
    consultation->setTargetCacheClear([&] {
      if (automationCache) automationCache->clearCache();
    });
    consultation->setSendFlow(sendFlow->flow());
    // A practice system's patient contexts and the patients known to the crash scrubbing belong
    // to the signed-in doctor.
    QObject::connect(&runtime->hostedClient()->auth(), &tirva::HostedAuth::authStateChanged, &app,
                     [&t2medContexts](tirva::AuthChangeEvent event) {
                       if (event != tirva::AuthChangeEvent::signedOut) return;
                       t2medContexts.clear();
                       tirva::KnownPatientTexts::instance().clear();
                     });
    letterImport = std::make_unique<LetterImportWiring>(*runtime, screens->services,
                                                        consultation->wordImports(), clock);
    sequenceSaver = std::make_unique<tirva::SequenceSaver>(
        runtime->automationData(), clock, [] { return tirva::automationLogPath(); });
    sequenceExecution =
        std::make_unique<tirva::SequenceExecutionServices>(tirva::SequenceExecutionServices{
            navigator, container.languageState(), screens->services, clock, preferences, automation,
            runtime->automationData(), detection.windows, *sequenceExecutor, helperPrograms,
            [&](QList<tirva::SequenceAction> sequence, tirva::GroupExecutionConfig groups) {
              // Given even when empty: a configuration without entries removes the stored one.
              return sequenceSaver->saveSequenceToSetupData(std::move(sequence), std::move(groups));
            }});
    screens->services.addStateFactories(tirva::sequenceExecutionScreenStates(*sequenceExecution));
    screens->services.addStateFactories(consultation->screenStates());
    settings = settingsServices(*screens, navigator, clock, preferences, *deviceSecrets,
                                consultation->noAudioWarning(), *backup);
    screens->services.addStateFactories(settings->screenStates());
    integrations =
        std::make_unique<tirva::ApiIntegrationDependencies>(tirva::ApiIntegrationDependencies{
            navigator, container.languageState(), screens->services, clock, preferences,
            accountSecrets, t2medContexts, fhirStatus,
            [&registryTool] {
              return tirva::registerUrlProtocol(registryTool,
                                                QCoreApplication::applicationFilePath());
            },
            [&registryTool] { return tirva::queryUrlProtocolRegistration(registryTool); },
            [&] { return runtime->services().gdtImport->reload(); },
            [&] { backup->autoBackup.scheduleApiIntegration(); },
            [&]() -> QCoro::Task<tirva::CategoryList> {
              if (auto cached = tirva::CategoryConfigurationService::cachedCategories())
                co_return *cached;
              co_return co_await runtime->categories()->loadCategories();
            }});
    screens->services.addStateFactories(tirva::apiIntegrationScreenStates(*integrations));
    // The list of a configuration type's cloud backups, as the pages' dialog state.
    const auto makeBackupChoice = [&](QString type, QObject* parent) -> tirva::BackupDialogState* {
      auto* dialog = new tirva::ConfigBackupRestoreDialogState(backup->sync, backup->identity,
                                                               std::move(type), parent);
      dialog->loadBackups();
      return dialog;
    };
    fileTransfer =
        std::make_unique<tirva::FileTransferDependencies>(tirva::FileTransferDependencies{
            navigator, container.languageState(), screens->services, clock, preferences,
            [&] { return runtime->services().gdtImport->reload(); },
            [&] { backup->autoBackup.scheduleFileTransfer(); },
            [&] { return backup->presets.fetchPresetConfig(QStringLiteral("file_transfer")); },
            [&] { return runtime->hostedClient()->auth().currentUser().has_value(); },
            backup->cloudRestore, makeBackupChoice, helperPrograms});
    screens->services.addStateFactories(tirva::fileTransferScreenStates(*fileTransfer));
    sequenceBuilder =
        std::make_unique<tirva::SequenceBuilderDependencies>(tirva::SequenceBuilderDependencies{
            navigator, container.languageState(), screens->services, screens->services, clock,
            *sequenceSaver, [&] { return tirva::loadActionTargets(runtime->automationData()); }});
    screens->services.addStateFactories(tirva::sequenceBuilderScreenStates(*sequenceBuilder));
    automationSetup =
        std::make_unique<tirva::SetupScreenDependencies>(tirva::SetupScreenDependencies{
            navigator, container.languageState(), screens->services, screens->services, clock,
            preferences, automation, runtime->automationData(), runtime->patientDetection().windows,
            runtime->patientDetection().validator, tirva::activeTransferHotkey(),
            [&] { return backup->presets.fetchPresetConfig(QStringLiteral("native")); },
            [&] { return backup->presets.fetchUserPvs(); },
            [&] { return runtime->hostedClient()->auth().currentUser().has_value(); },
            [&](tirva::CloudRestorePage page) {
              return backup->cloudRestore.restoreNativeFromCloud(std::move(page));
            },
            makeBackupChoice});
    screens->services.addStateFactories(tirva::setupScreenStates(*automationSetup));
    cdpService = std::make_unique<tirva::CdpService>(preferences);
    browserRecord =
        std::make_unique<tirva::BrowserRecordDependencies>(tirva::BrowserRecordDependencies{
            navigator, container.languageState(), screens->services, clock, preferences,
            *cdpService, [&] { return std::make_shared<tirva::CdpClient>(clock, browserNetwork); },
            [&] { return tirva::devToolsAvailable(browserNetwork, clock, tirva::CdpEndpoint{}); },
            [] { return tirva::CategoryConfigurationService::cachedCategories(); },
            [&] { return runtime->categories()->loadCategories(); },
            [&] { backup->autoBackup.scheduleCdp(); }});
    screens->services.addStateFactories(
        tirva::browserRecordScreenStates(*browserRecord, {detection.activeCdp, detection.browser}));
    screens->services.addPagePart(tirva::kHomeAppBarPlace, tirva::kPractitionerSwitcherQml);
    screens->services.addPagePart(tirva::kConsultationFeedbackPlace, tirva::kFeedbackDialogQml);
    runtime->screenContext().attach(screens->services, container.languageState());
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    translations = std::make_unique<tirva::QmlTranslations>(
        *engine, tirva::GlobalProviderContainer::instance().languageState());
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine->setInitialProperties(
        {{QStringLiteral("navigator"), QVariant::fromValue(&navigator)},
         {QStringLiteral("authGateFactory"), QVariant::fromValue(authGates.get())},
         {QStringLiteral("services"), QVariant::fromValue<QObject*>(&screens->services)},
         {QStringLiteral("windowSelection"),
          QVariant::fromValue<QObject*>(&runtime->windowSelection())}});
    engine->load(QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    navigator.push(QStringLiteral("/"));
    if (auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0))) {
      runtime->setApplicationWindow(tirva::desktopHandleOf(*window));
      QObject::connect(
          window, &QQuickWindow::frameSwapped, &app, [&] { shell->afterFirstFrame(); },
          static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
  };
  runtime = std::make_unique<tirva::AppRuntime>(std::move(platform));
  deepLinkChannel.serve({[&deepLinks](const QString& link) { deepLinks.enqueueDeepLink(link); },
                         [&] {
                           // Before the shell there is no window to raise; it shows itself.
                           if (shell) runtime->windowFocus().bringAppToFront();
                         }});

  // Inside the event loop, so that a start-up that ends early can end the loop.
  const auto startupFlow = [&]() -> QCoro::Task<> {
    const bool started = co_await tirva::runStartup(
        reporter, [&] { return runtime->bootstrapApp(launchLinks); }, executableFolder);
    if (!started) QCoreApplication::exit(1);  // a broken installation: no window
  };
  std::optional<QCoro::Task<>> startup;
  QTimer::singleShot(0, &app, [&] { startup = startupFlow(); });
  const int exitCode = QGuiApplication::exec();

  // The pages go before the state holders they show. The shell's disposal disposes the
  // container (a running recording completes and the form's last writes go out) while the
  // services it reports to still exist; those go last.
  translations.reset();
  engine.reset();
  // Pages that left the stack just before the window closed go too, with their states.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  shell.reset();
  tirva::GlobalProviderContainer::disposeProviderContainer();
  settings.reset();
  integrations.reset();
  automationSetup.reset();
  sendFlow.reset();
  sequenceExecutor.reset();
  automationCache.reset();
  letterImport.reset();
  consultation.reset();
  // The screens' services (the notices among them) use the backup services.
  screens.reset();
  backup.reset();
  recording.reset();
  return exitCode;
}
