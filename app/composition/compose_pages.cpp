// The run's composition from the automation on: the sequence runs, the send flow, and the
// configuration pages (settings, API integration, file transfer, sequence builder, automation
// setup, browser record).
#include "app/composition/run_composition.h"

#include "app/backup/config_backup_restore_dialog_state.h"
#include "app/browser_record/devtools_check.h"
#include "app/config/automation_config_path.h"
#include "app/connectors/links/url_protocol.h"
#include "app/core/app_config.h"
#include "app/detection/patient_detection.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/browser/cdp_client.h"
#include "app/sequence_editor/action_targets.h"
#include "app/shell/provider_container.h"
#include "app/transfer/export_pickup_notifier.h"

#include <QCoreApplication>

namespace tirva {

namespace {

// The list of a configuration type's cloud backups, as the pages' dialog state.
std::function<BackupDialogState*(QString, QObject*)> backupChoice(RunServices& services) {
  return [&services](QString type, QObject* parent) -> BackupDialogState* {
    auto* dialog = new ConfigBackupRestoreDialogState(
        services.backup->sync, services.backup->identity, std::move(type), parent);
    dialog->loadBackups();
    return dialog;
  };
}

}  // namespace

void composeAutomation(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  PatientDetection& detection = runtime.patientDetection();
  const auto detectPracticeWindow = [&detection] {
    return detection.validator.extractEMRInfo(true);
  };
  services.automationCache = std::make_unique<AutomationCacheService>(
      run.automation, runtime.configLoader(), detection.windows, detectPracticeWindow, run.clock);
  services.sequenceExecutor = std::make_unique<NativeSequenceExecutor>(
      SequenceRunServices{run.automation, runtime.automationData(), detection.windows,
                          detectPracticeWindow, run.clock},
      *services.automationCache,
      NativeSequenceExecutor::ClipboardKeeping{
          [&desktop = run.desktop] { return desktop.clipboardText(); },
          [&desktop = run.desktop] { return desktop.keyInputSettleTime(); }});
}

void composeSendFlow(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  ScreenWiring& screens = *services.screens;
  ProviderContainer& container = GlobalProviderContainer::instance();
  services.sendFlow = std::make_unique<SendFlowWiring>(SendFlowPlatform{
      run.clock,
      run.preferences,
      *runtime.hostedClient(),
      runtime.accountSecrets(),
      run.navigator,
      screens.services,
      screens.services,
      container.languageState(),
      container.recording(),
      container.categoryConfigurations(),
      screens.patients.crypto(),
      screens.patients.credentials(),
      runtime.automationData(),
      runtime.configLoader(),
      runtime.patientDetection(),
      run.automation,
      services.consultation->services().send,
      []() -> ExportPickupNotifier& { return GlobalProviderContainer::instance().exportPickup(); },
      run.t2medContexts,
      run.fhirStatus,
      [&services] { return services.recording->auth.getValidToken(); },
      [] { return AppConfig::baseApiUrl(); },
      [&services](QList<WindowInfo> windows, QString message) {
        return services.runtime->windowSelection().choose(std::move(windows), std::move(message));
      },
      *services.sequenceExecutor,
      [&run, &services] { return std::make_shared<CdpClient>(run.clock, services.browserNetwork); },
      [&services] {
        if (services.automationCache) services.automationCache->warmCache();
      },
      screens.notices.justSent()});
  // Guarded: the cache goes before the consultation's services at the end of the run.
  services.consultation->setTargetCacheClear([&services] {
    if (services.automationCache) services.automationCache->clearCache();
  });
  services.consultation->setSendFlow(services.sendFlow->flow());
}

void composeSequenceExecution(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  services.sequenceSaver = std::make_unique<SequenceSaver>(runtime.automationData(), run.clock,
                                                           [] { return automationLogPath(); });
  services.sequenceExecution =
      std::make_unique<SequenceExecutionServices>(SequenceExecutionServices{
          run.navigator, GlobalProviderContainer::instance().languageState(),
          services.screens->services, run.clock, run.preferences, run.automation,
          runtime.automationData(), runtime.patientDetection().windows, *services.sequenceExecutor,
          run.helperPrograms,
          [&services](QList<SequenceAction> sequence, GroupExecutionConfig groups) {
            // Given even when empty: a configuration without entries
            // removes the stored one.
            return services.sequenceSaver->saveSequenceToSetupData(std::move(sequence),
                                                                   std::move(groups));
          }});
  services.screens->services.addStateFactories(
      sequenceExecutionScreenStates(*services.sequenceExecution));
  services.screens->services.addStateFactories(services.consultation->screenStates());
}

void composeSettings(RunPieces& run, RunServices& services) {
  services.settings = settingsServices(*services.screens, run.navigator, run.clock, run.preferences,
                                       run.deviceSecrets, services.consultation->noAudioWarning(),
                                       *services.backup, gdtImportReload(services));
  services.screens->services.addStateFactories(services.settings->screenStates());
}

void composeIntegrations(RunPieces& run, RunServices& services) {
  services.integrations = std::make_unique<ApiIntegrationDependencies>(ApiIntegrationDependencies{
      run.navigator, GlobalProviderContainer::instance().languageState(),
      services.screens->services, run.clock, run.preferences, services.runtime->accountSecrets(),
      run.t2medContexts, run.fhirStatus,
      [&registryTool = run.registryTool] {
        return registerUrlProtocol(registryTool, QCoreApplication::applicationFilePath());
      },
      [&registryTool = run.registryTool] { return queryUrlProtocolRegistration(registryTool); },
      gdtImportReload(services),
      [&services] { services.backup->autoBackup.scheduleApiIntegration(); },
      [&services]() -> QCoro::Task<CategoryList> {
        if (auto cached = CategoryConfigurationService::cachedCategories()) co_return *cached;
        co_return co_await services.runtime->categories()->loadCategories();
      }});
  services.screens->services.addStateFactories(apiIntegrationScreenStates(*services.integrations));
}

void composeFileTransfer(RunPieces& run, RunServices& services) {
  services.fileTransfer = std::make_unique<FileTransferDependencies>(FileTransferDependencies{
      run.navigator, GlobalProviderContainer::instance().languageState(),
      services.screens->services, run.clock, run.preferences, gdtImportReload(services),
      [&services] { services.backup->autoBackup.scheduleFileTransfer(); },
      [&services] {
        return services.backup->presets.fetchPresetConfig(QStringLiteral("file_transfer"));
      },
      [&services] { return services.runtime->hostedClient()->auth().currentUser().has_value(); },
      services.backup->cloudRestore, backupChoice(services), run.helperPrograms});
  services.screens->services.addStateFactories(fileTransferScreenStates(*services.fileTransfer));
}

void composeSequenceBuilder(RunPieces& run, RunServices& services) {
  services.sequenceBuilder =
      std::make_unique<SequenceBuilderDependencies>(SequenceBuilderDependencies{
          run.navigator, GlobalProviderContainer::instance().languageState(),
          services.screens->services, services.screens->services, run.clock,
          *services.sequenceSaver,
          [&services] { return loadActionTargets(services.runtime->automationData()); }});
  services.screens->services.addStateFactories(
      sequenceBuilderScreenStates(*services.sequenceBuilder));
}

void composeAutomationSetup(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  services.automationSetup = std::make_unique<SetupScreenDependencies>(SetupScreenDependencies{
      run.navigator, GlobalProviderContainer::instance().languageState(),
      services.screens->services, services.screens->services, run.clock, run.preferences,
      run.automation, runtime.automationData(), runtime.patientDetection().windows,
      runtime.patientDetection().validator, activeTransferHotkey(),
      [&services] { return services.backup->presets.fetchPresetConfig(QStringLiteral("native")); },
      [&services] { return services.backup->presets.fetchUserPvs(); },
      [&services] { return services.runtime->hostedClient()->auth().currentUser().has_value(); },
      [&services](CloudRestorePage page) {
        return services.backup->cloudRestore.restoreNativeFromCloud(std::move(page));
      },
      backupChoice(services)});
  services.screens->services.addStateFactories(setupScreenStates(*services.automationSetup));
}

void composeBrowserRecord(RunPieces& run, RunServices& services) {
  PatientDetection& detection = services.runtime->patientDetection();
  services.cdpService = std::make_unique<CdpService>(run.preferences);
  services.browserRecord = std::make_unique<BrowserRecordDependencies>(BrowserRecordDependencies{
      run.navigator, GlobalProviderContainer::instance().languageState(),
      services.screens->services, run.clock, run.preferences, *services.cdpService,
      [&run, &services] { return std::make_shared<CdpClient>(run.clock, services.browserNetwork); },
      [&run, &services] {
        return devToolsAvailable(services.browserNetwork, run.clock, CdpEndpoint{});
      },
      [] { return CategoryConfigurationService::cachedCategories(); },
      [&services] { return services.runtime->categories()->loadCategories(); },
      [&services] { services.backup->autoBackup.scheduleCdp(); }});
  services.screens->services.addStateFactories(
      browserRecordScreenStates(*services.browserRecord, {detection.activeCdp, detection.browser}));
}

}  // namespace tirva
