#pragma once

#include "app/auth/auth_gate_state.h"
#include "app/automation/automation_cache_service.h"
#include "app/automation/native_automation_service.h"
#include "app/automation/native_sequence_executor.h"
#include "app/automation_setup/setup_screen_services.h"
#include "app/backup/backup_services.h"
#include "app/browser_record/browser_record_services.h"
#include "app/composition/feature_wirings.h"
#include "app/composition/shutdown_step.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/consultation/letter_import/word_import_flow.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/core/qml_translations.h"
#include "app/filetransfer/file_transfer_services.h"
#include "app/integrations/api_integration_services.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/system/helper_programs.h"
#include "app/platform/system/program_runner.h"
#include "app/sendflow/send_flow_wiring.h"
#include "app/sequence_builder/sequence_builder_screen_state.h"
#include "app/sequence_builder/sequence_saving.h"
#include "app/sequence_execution/sequence_execution_services.h"
#include "app/settings/settings_services.h"
#include "app/shell/app_shell.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"
#include "app/shell/startup.h"
#include "app/shell/unreadable_data_notice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>

#include <functional>
#include <memory>

namespace tirva {

class CategoryConfigurationsState;
class CodeCatalogs;
class ExportPickupNotifier;
class LanguageState;

// What the features are made of: the process-wide pieces main makes before start-up, which
// outlive every feature's services, and what they read from the state container that start-up
// makes just before the shell is shown (disposed among the services, see RunServices).
struct RunPieces {
  QGuiApplication& app;
  Clock& clock;
  PreferencesStore& preferences;
  // The computer's secure store (the settings' wipe removes a deleted account's entries by key).
  SecureStore& deviceSecrets;
  LocalDataOwners& localData;
  Navigator& navigator;
  DeepLinkQueue& deepLinks;
  // One each per process: filled by the FHIR practice system's links, read by its export.
  T2medContextStore& t2medContexts;
  FhirExportStatusNotifier& fhirStatus;
  ProgramRunner& registryTool;
  const HelperPrograms& helperPrograms;
  Desktop& desktop;
  NativeAutomationService& automation;
  // From the state container.
  LanguageState& languageState;
  CategoryConfigurationsState& categoryConfigurations;
  CodeCatalogs& codeCatalogs;
  // Builds the container's recording subsystem; composeRecording calls it, after the screens.
  std::function<void(RecordingPlatform platform)> buildRecording;
  // Looked up at each call: the screens are made before the subsystem, and a call once the
  // container is disposed throws instead of reaching what it released.
  std::function<RecordingSubsystem&()> recording;
  std::function<ExportPickupNotifier&()> exportPickup;
};

// The features' services (made once the shell is shown) go in the reverse of their declaration
// order, the shutdown's steps among them, when main ends them after the event loop.
struct RunServices {
  std::unique_ptr<AuthGateFactory> authGates;
  // Goes after the consultation's wiring, whose screens run its letter import step.
  std::unique_ptr<WordImportFlow> wordImportFlow;
  std::unique_ptr<FileTransferDependencies> fileTransfer;
  std::unique_ptr<SequenceSaver> sequenceSaver;
  std::unique_ptr<SequenceBuilderDependencies> sequenceBuilder;
  std::unique_ptr<CdpService> cdpService;
  std::unique_ptr<BrowserRecordDependencies> browserRecord;
  // The browser record's tab list is read over its own manager: no proxy, no shared cookies.
  QNetworkAccessManager browserNetwork;
  std::unique_ptr<SequenceExecutionServices> sequenceExecution;
  std::unique_ptr<AppRuntime> runtime;
  std::unique_ptr<RecordingWiring> recording;
  std::unique_ptr<BackupServices> backup;
  // Before the backup services, which the screens' services (the notices among them) use.
  std::unique_ptr<ScreenWiring> screens;
  ShutdownStep unreadableDataToasts{&stopTellingUnreadableData};
  std::unique_ptr<ConsultationWiring> consultation;
  std::unique_ptr<LetterImportWiring> letterImport;
  std::unique_ptr<AutomationCacheService> automationCache;
  std::unique_ptr<NativeSequenceExecutor> sequenceExecutor;
  std::unique_ptr<SendFlowWiring> sendFlow;
  std::unique_ptr<SetupScreenDependencies> automationSetup;
  std::unique_ptr<ApiIntegrationDependencies> integrations;
  std::unique_ptr<SettingsServices> settings;
  // After the shell, the state container is disposed (a running recording completes and the
  // form's last writes go out) while the services it reports to, above, still exist.
  ShutdownStep stateContainer{&GlobalProviderContainer::disposeProviderContainer};
  std::unique_ptr<AppShell> shell;
  // Pages that left the stack just before the window closed go too, with their states.
  ShutdownStep leftPages{
      [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }};
  // The pages go first, before the state holders they show.
  std::unique_ptr<QQmlApplicationEngine> engine;
  std::unique_ptr<QmlTranslations> translations;
};

// Starts the GDT import watcher again, for the features whose changes alter what it reads.
std::function<QCoro::Task<>()> gdtImportReload(RunServices& services);

// One composition a feature folder, called in this order once the runtime shows the shell.
void composeShell(RunPieces& run, RunServices& services);
void composeBackup(RunPieces& run, RunServices& services);
void composeScreens(RunPieces& run, RunServices& services);
void composeRecording(RunPieces& run, RunServices& services);
void composeConsultation(RunPieces& run, RunServices& services);
void composeAutomation(RunPieces& run, RunServices& services);
void composeSendFlow(RunPieces& run, RunServices& services);
void forgetPatientsOnSignOut(RunPieces& run, RunServices& services);
void composeLetterImport(RunPieces& run, RunServices& services);
void composeSequenceExecution(RunPieces& run, RunServices& services);
void composeSettings(RunPieces& run, RunServices& services);
void composeIntegrations(RunPieces& run, RunServices& services);
void composeFileTransfer(RunPieces& run, RunServices& services);
void composeSequenceBuilder(RunPieces& run, RunServices& services);
void composeAutomationSetup(RunPieces& run, RunServices& services);
void composeBrowserRecord(RunPieces& run, RunServices& services);
// The page parts, the screen context and the window over the application's QML.
void showWindow(RunPieces& run, RunServices& services);

}  // namespace tirva
