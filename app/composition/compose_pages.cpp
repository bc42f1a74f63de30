// The run's composition from the automation on: the sequence runs, the send flow, and the
// configuration pages (settings, API integration, file transfer, sequence builder, automation
// setup, browser record).
#include "app/composition/run_composition.h"

#include "app/backup/config_backup_restore_dialog_state.h"
#include "app/backup/pvs_template_picker_state.h"
#include "app/browser_record/devtools_check.h"
#include "app/config/automation_config_path.h"
#include "app/connectors/links/url_protocol.h"
#include "app/core/app_config.h"
#include "app/detection/patient_detection.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/browser/cdp_client.h"
#include "app/sequence_editor/action_targets.h"

#include <QCoreApplication>

namespace tirva {

namespace {

// The list of a configuration type's cloud backups, as the pages' dialog state.
std::function<BackupDialogState*(QString, QObject*)> backupChoice(RunServices& services) {
  // The lambda reads services.backup each time it runs, so RunServices has to outlive any page
  // that holds it, while the backup services need to exist only by the first call.
  return [&services](QString type, QObject* parent) -> BackupDialogState* {
    // The parent the page hands in goes to the new state, the usual Qt way to give it an owner.
    // With a null parent the raw pointer is left for the caller to manage.
    auto* dialog = new ConfigBackupRestoreDialogState(
        services.backup->sync, services.backup->identity, std::move(type), parent);
    // The load is started before the pointer goes back, so a page does not have to ask for the
    // list itself.
    dialog->loadBackups();
    return dialog;
  };
}

// Whether someone is signed in to the hosted backend at the moment of the call.
std::function<bool()> signedIn(RunServices& services) {
  // The user is asked for on each call instead of being remembered, so the answer follows a
  // sign-in or sign-out that happens while a page is open.
  return [&services] { return services.runtime->hostedClient()->auth().currentUser().has_value(); };
}

}  // namespace

// The cache is made first because the executor's constructor takes it. RunServices declares the
// two in the same order, so at the end of the run the executor is destroyed before the cache it
// was given.
void composeAutomation(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  PatientDetection& detection = runtime.patientDetection();
  // The capture refers to the PatientDetection object the runtime hands out, not to this
  // function's local name, so the copies given to the cache and the executor still work after the
  // function returns.
  const auto detectPracticeWindow = [&detection] {
    return detection.validator.extractEMRInfo(true);
  };
  services.automationCache = std::make_unique<AutomationCacheService>(
      run.automation, runtime.configLoader(), detection.windows, detectPracticeWindow, run.clock);
  // The two clipboard callbacks bind to the desktop itself instead of to run, and ask it at each
  // call, so neither the text nor the settle time is fixed at composition.
  services.sequenceExecutor = std::make_unique<NativeSequenceExecutor>(
      SequenceRunServices{.automation = run.automation,
                          .data = runtime.automationData(),
                          .windows = detection.windows,
                          .detectPracticeWindow = detectPracticeWindow,
                          .clock = run.clock},
      *services.automationCache,
      NativeSequenceExecutor::ClipboardKeeping{
          .read = [&desktop = run.desktop] { return desktop.clipboardText(); },
          .keySettleTime = [&desktop = run.desktop] { return desktop.keyInputSettleTime(); }});
}

// The runtime, the screens, the consultation and the sequence executor are dereferenced while the
// struct below is filled, so they must all exist by now. run.recording() is also called at once,
// which requires the recording subsystem to be built already. By contrast, run.exportPickup is
// passed on as a function, and services.recording is read only when a token is wanted.
void composeSendFlow(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  ScreenWiring& screens = *services.screens;
  services.sendFlow = std::make_unique<SendFlowWiring>(
      SendFlowPlatform{.clock = run.clock,
                       .preferences = run.preferences,
                       .client = *runtime.hostedClient(),
                       .secrets = runtime.accountSecrets(),
                       .navigation = run.navigator,
                       .toasts = screens.services,
                       .dialogs = screens.services,
                       .language = run.languageState,
                       .recording = run.recording(),
                       .categories = run.categoryConfigurations,
                       .crypto = screens.patients.crypto(),
                       .credentials = screens.patients.credentials(),
                       .automationData = runtime.automationData(),
                       .configLoader = runtime.configLoader(),
                       .detection = runtime.patientDetection(),
                       .automation = run.automation,
                       .consultation = services.consultation->services().send,
                       .pickup = run.exportPickup,
                       .t2medContexts = run.t2medContexts,
                       .fhirStatus = run.fhirStatus,
                       .token = [&services] { return services.recording->auth.getValidToken(); },
                       .httpBase = [] { return AppConfig::baseApiUrl(); },
                       .chooseWindow =
                           [&services](QList<WindowInfo> windows, QString message) {
                             // Both arguments arrive by value so that they can be moved on, and
                             // neither may be read after this call.
                             return services.runtime->windowSelection().choose(std::move(windows),
                                                                               std::move(message));
                           },
                       .sequenceExecutor = *services.sequenceExecutor,
                       .makeBrowserClient =
                           [&run, &services] {
                             // Each call makes a client of its own, but they all share the one
                             // browserNetwork manager. The lambda also captures run, so RunPieces
                             // has to outlive the send flow.
                             return std::make_shared<CdpClient>(run.clock, services.browserNetwork);
                           },
                       .warmTargetCache =
                           [&services] {
                             // Without a cache the call does nothing, so the send flow can ask for
                             // warming without checking first.
                             if (services.automationCache) services.automationCache->warmCache();
                           },
                       .justSent = screens.notices.justSent()});
  // Guarded: the cache goes before the consultation's services at the end of the run.
  services.consultation->setTargetCacheClear([&services] {
    if (services.automationCache) services.automationCache->clearCache();
  });
  // The send flow is built from the consultation's services, and the consultation needs the flow
  // in turn. The circle is closed here, once both exist; it could not be closed in either
  // constructor.
  services.consultation->setSendFlow(services.sendFlow->flow());
}

// Besides the execution services this makes the sequence saver, which composeSequenceBuilder
// dereferences, so it has to run before that function. It needs the executor from
// composeAutomation.
void composeSequenceExecution(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  // The log path is passed as a function, so it is worked out when the saver asks for it and not
  // here. RecordingWiring gives its diagnostics the path from the same automationLogPath.
  services.sequenceSaver = std::make_unique<SequenceSaver>(runtime.automationData(), run.clock,
                                                           [] { return automationLogPath(); });
  // The struct is filled as a temporary first, because make_unique cannot forward designated
  // initializers. Their names must keep the order in which the struct declares its fields, or the
  // code does not compile; the same holds for the other dependency sets here.
  services.sequenceExecution =
      std::make_unique<SequenceExecutionServices>(SequenceExecutionServices{
          .navigation = run.navigator,
          .language = run.languageState,
          .toasts = services.screens->services,
          .clock = run.clock,
          .preferences = run.preferences,
          .automation = run.automation,
          .data = runtime.automationData(),
          .windows = runtime.patientDetection().windows,
          .executor = *services.sequenceExecutor,
          .helperPrograms = run.helperPrograms,
          .saveSequence = [&services](QList<SequenceAction> sequence, GroupExecutionConfig groups) {
            // Given even when empty: a configuration without entries
            // removes the stored one.
            return services.sequenceSaver->saveSequenceToSetupData(std::move(sequence),
                                                                   std::move(groups));
          }});
  services.screens->services.addStateFactories(
      sequenceExecutionScreenStates(*services.sequenceExecution));
  // In the order run_composition.h lists, composeSendFlow has already given the consultation its
  // send flow when its screen states are registered here.
  services.screens->services.addStateFactories(services.consultation->screenStates());
}

// The consultation must exist already, since its noAudioWarning is asked for while the struct is
// filled. RunServices declares settings after the screens, the backup services and the
// consultation, so the settings are destroyed before all three.
void composeSettings(RunPieces& run, RunServices& services) {
  ScreenWiring& screens = *services.screens;
  // Tokens for the settings come from the screens' AuthService, while the send flow asks the one
  // in RecordingWiring. They are two objects built over the runtime's same hosted client.
  AuthService& auth = screens.auth;
  BackupServices& backup = *services.backup;
  services.settings = std::make_unique<SettingsServices>(SettingsDependencies{
      .navigator = run.navigator,
      .languageState = run.languageState,
      .toasts = screens.services,
      .dialogs = screens.services,
      .clock = run.clock,
      .preferences = run.preferences,
      .computerSecrets = run.deviceSecrets,
      .auth = auth,
      .links = screens.links,
      .referralLinks = ReferralLinks::configured(),
      .noAudioWarning = services.consultation->noAudioWarning(),
      .tokenProvider = [&auth] { return auth.getValidToken(); },
      .httpBase = [] { return AppConfig::baseApiUrl(); },
      .openForm = [recording = run.recording]() -> PatientFormService& {
        // The lambda holds its own copy of the lookup function and runs it at each call, so it
        // never keeps a form from an earlier moment. The written return type is needed: a deduced
        // one would drop the reference and try to return a copy.
        return recording().patientForm();
      },
      .codeCatalogs = [&codeCatalogs = run.codeCatalogs]() -> CodeCatalogs& {
        // The reference in the return type matters here too, so that callers reach the container's
        // catalogs and not a copy.
        return codeCatalogs;
      },
      .userPvs = [&backup] { return backup.presets.fetchUserPvs(); },
      .makePvsTemplatePicker =
          [&backup] {
            // Each call makes a new picker state. Unlike in backupChoice no parent is passed, so
            // the caller receives a bare pointer and has to see to its lifetime.
            return new PvsTemplatePickerState(backup.presets, backup.restore, backup.exporter);
          },
      .reloadImportWatcher = gdtImportReload(services)});
  screens.services.addStateFactories(services.settings->screenStates());
}

// The secure store given here is the runtime's account secrets, whereas the settings receive
// run.deviceSecrets, the computer's store. The two should not be swapped when dependencies are
// copied between pages.
void composeIntegrations(RunPieces& run, RunServices& services) {
  services.integrations = std::make_unique<ApiIntegrationDependencies>(ApiIntegrationDependencies{
      .navigator = run.navigator,
      .languageState = run.languageState,
      .toasts = services.screens->services,
      .clock = run.clock,
      .preferences = run.preferences,
      .secureStore = services.runtime->accountSecrets(),
      .t2medContexts = run.t2medContexts,
      .fhirStatus = run.fhirStatus,
      .registerProtocol =
          [&registryTool = run.registryTool] {
            // The path is read when the registration happens, so the entry names the executable
            // that is running at that moment.
            return registerUrlProtocol(registryTool, QCoreApplication::applicationFilePath());
          },
      .queryProtocol =
          [&registryTool = run.registryTool] { return queryUrlProtocolRegistration(registryTool); },
      .reloadImportWatcher = gdtImportReload(services),
      .scheduleBackup = [&services] { services.backup->autoBackup.scheduleApiIntegration(); },
      .loadCategories = [&services]() -> QCoro::Task<CategoryList> {
        // A cached list ends the coroutine at once, even if the list itself is empty. Only when
        // nothing is cached does the call go on to load.
        if (auto cached = CategoryConfigurationService::cachedCategories()) co_return *cached;
        // The captured reference belongs to the lambda object, not to the coroutine's frame. It is
        // used here before the coroutine suspends; code added after the co_await could not rely on
        // it if the lambda were gone by then.
        co_return co_await services.runtime->categories()->loadCategories();
      }});
  services.screens->services.addStateFactories(apiIntegrationScreenStates(*services.integrations));
}

void composeFileTransfer(RunPieces& run, RunServices& services) {
  services.fileTransfer = std::make_unique<FileTransferDependencies>(FileTransferDependencies{
      .navigator = run.navigator,
      .languageState = run.languageState,
      .toasts = services.screens->services,
      .clock = run.clock,
      .preferences = run.preferences,
      .reloadImportWatcher = gdtImportReload(services),
      .scheduleBackup = [&services] { services.backup->autoBackup.scheduleFileTransfer(); },
      .fetchPreset =
          [&services] {
            // The name picks the preset: this page asks for "file_transfer", the automation setup
            // page for "native", both through the same preset service.
            return services.backup->presets.fetchPresetConfig(QStringLiteral("file_transfer"));
          },
      .signedIn = signedIn(services),
      .cloudRestore = services.backup->cloudRestore,
      .makeBackupChoice = backupChoice(services),
      .helperPrograms = run.helperPrograms});
  services.screens->services.addStateFactories(fileTransferScreenStates(*services.fileTransfer));
}

// The saver is dereferenced right here, so composeSequenceExecution must have run. RunServices
// declares the saver before the builder's dependencies, which therefore are destroyed first.
void composeSequenceBuilder(RunPieces& run, RunServices& services) {
  services.sequenceBuilder = std::make_unique<SequenceBuilderDependencies>(
      SequenceBuilderDependencies{.navigator = run.navigator,
                                  .language = run.languageState,
                                  .toasts = services.screens->services,
                                  .dialogs = services.screens->services,
                                  .clock = run.clock,
                                  .saver = *services.sequenceSaver,
                                  .loadTargets = [&services] {
                                    // The targets are read from the automation data at each call,
                                    // not kept from composition.
                                    return loadActionTargets(services.runtime->automationData());
                                  }});
  services.screens->services.addStateFactories(
      sequenceBuilderScreenStates(*services.sequenceBuilder));
}

// The windows and the validator come from the same PatientDetection that composeAutomation uses.
// activeTransferHotkey is called once, while the struct is filled, unlike the callbacks, which do
// their work when the page calls them.
void composeAutomationSetup(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  services.automationSetup = std::make_unique<SetupScreenDependencies>(SetupScreenDependencies{
      .navigator = run.navigator,
      .languageState = run.languageState,
      .toasts = services.screens->services,
      .dialogs = services.screens->services,
      .clock = run.clock,
      .preferences = run.preferences,
      .automation = run.automation,
      .setupData = runtime.automationData(),
      .windows = runtime.patientDetection().windows,
      .validator = runtime.patientDetection().validator,
      .hotkey = activeTransferHotkey(),
      .fetchPreset =
          [&services] {
            return services.backup->presets.fetchPresetConfig(QStringLiteral("native"));
          },
      .fetchUserPvs = [&services] { return services.backup->presets.fetchUserPvs(); },
      .signedIn = signedIn(services),
      .restoreNativeFromCloud =
          [&services](CloudRestorePage page) {
            return services.backup->cloudRestore.restoreNativeFromCloud(std::move(page));
          },
      .makeBackupChoice = backupChoice(services)});
  services.screens->services.addStateFactories(setupScreenStates(*services.automationSetup));
}

// The CdpService is made first because the dependencies take it by dereference, and RunServices
// declares it before them, so it is still there when they are destroyed.
void composeBrowserRecord(RunPieces& run, RunServices& services) {
  PatientDetection& detection = services.runtime->patientDetection();
  services.cdpService = std::make_unique<CdpService>(run.preferences);
  services.browserRecord = std::make_unique<BrowserRecordDependencies>(BrowserRecordDependencies{
      .navigator = run.navigator,
      .languageState = run.languageState,
      .toasts = services.screens->services,
      .clock = run.clock,
      .preferences = run.preferences,
      .cdpService = *services.cdpService,
      .makeClient =
          [&run, &services] {
            return std::make_shared<CdpClient>(run.clock, services.browserNetwork);
          },
      .checkConnection =
          [&run, &services] {
            // The check uses a default-constructed CdpEndpoint and goes over the same
            // browserNetwork manager as the clients made above.
            return devToolsAvailable(services.browserNetwork, run.clock, CdpEndpoint{});
          },
      .cachedCategories = [] { return CategoryConfigurationService::cachedCategories(); },
      .loadCategories = [&services] { return services.runtime->categories()->loadCategories(); },
      .scheduleBackup = [&services] { services.backup->autoBackup.scheduleCdp(); }});
  // The connection and the browser validator are taken from the runtime's PatientDetection, not
  // made anew for this page.
  services.screens->services.addStateFactories(browserRecordScreenStates(
      *services.browserRecord,
      {.connection = detection.activeCdp, .validator = detection.browser}));
}

}  // namespace tirva
