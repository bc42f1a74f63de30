#pragma once

#include "app/config/automation_data_service.h"
#include "app/detection/window_selection_presenter.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/screen_context.h"
#include "app/platform/desktop/desktop.h"
#include "app/shell/deep_link_queue.h"
#include "app/shell/startup_services.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tirva {

class AccountSecureStore;
class ApplicationWindowFocus;
class AutomationConfigLoader;
class AutomationService;
class CategoryConfigurationService;
class Clock;
class CrashReporter;
class DeepLinkQueue;
class Desktop;
class HostedClient;
class RecordingSubsystem;
class LocalDataOwners;
class Navigator;
class PatientIdentity;
class PatientValidator;
struct PatientDetection;
class PreferencesStore;
class SecureStore;

inline constexpr std::chrono::milliseconds kUrlProtocolLimit = std::chrono::seconds(3);
inline constexpr std::chrono::milliseconds kPreloadLimit = std::chrono::seconds(5);

// The four loads that the settings preload runs side by side.
struct PreloadLoads {
  std::function<QCoro::Task<>()> appConfig;
  std::function<QCoro::Task<>()> automationConfig;
  std::function<QCoro::Task<>()> setupData;
  std::function<QCoro::Task<>()> categories;
};

struct PreloadContext {
  Clock& clock;
  PreferencesStore& preferences;
  // Registers the "tirva" URL protocol (automation mode "api" only); its answer is not read.
  std::function<QCoro::Task<>()> registerUrlProtocol;
  PreloadLoads loads;
  std::function<int()> cachedCategoryCount;
};

// Reads the settings that the first screens need. Waits at most kPreloadLimit for the four
// loads, which are never cancelled; any failure is logged and start-up goes on. Never fails.
QCoro::Task<> preloadSettings(PreloadContext context);

// What the composition root hands to start-up.
struct StartupPlatform {
  Clock& clock;
  PreferencesStore& preferences;
  // The computer's store; the hosted session lives there, everything else goes through
  // AppRuntime::accountSecrets.
  SecureStore& secureStore;
  LocalDataOwners& localData;
  Navigator& navigator;
  DeepLinkQueue& deepLinks;
  // The desktop and its UI automation, where the patient detection finds the practice system.
  Desktop& desktop;
  AutomationService& automation;
  QString envAssetPath;
  // Handles the queued deep links; runs only once the home screen has been reached.
  std::function<void(DeepLinkQueue&)> drainDeepLinks;
  // Registers the "tirva" URL protocol; start-up runs it in automation mode "api" only.
  std::function<QCoro::Task<>()> registerUrlProtocol;
  // The speech-to-cursor diagnostic log file.
  std::function<QString()> diagnosticLogPath;
  // Shows the app shell; called last, once the global state container exists.
  std::function<void()> showShell;
  // Schedules the cloud backup of the "native" configuration after a save.
  std::function<void()> scheduleNativeBackup;
  // The letter import of the hotkey in the mode "word_com"; may be composed after start-up.
  std::function<QCoro::Task<>()> importFromWord = {};
  // The hotkey in the mode "gdt": the recording of the patient the consultation screen shows;
  // may be composed after start-up.
  std::function<QCoro::Task<>(QString patientId)> startLoadedPatientRecording = {};
};

// Everything start-up creates, kept for the run. Destroying it tears the run down.
class AppRuntime {
public:
  explicit AppRuntime(StartupPlatform platform);
  ~AppRuntime();

  // Start-up in its fixed order; throws StartupAbortedError for a broken ".env" before any
  // screen is shown.
  QCoro::Task<> bootstrapApp(LaunchLinks launch);

  HostedClient* hostedClient() { return client_.get(); }
  // The secure store of the signed-in account (its keys carry the user id); made with the
  // hosted client.
  SecureStore& accountSecrets();
  CategoryConfigurationService* categories() { return categories_.get(); }
  AutomationDataService& automationData() { return *dataService_; }
  PatientValidator& patientValidator();
  // The practice-system window search and patient reading, and the configuration they read.
  PatientDetection& patientDetection() { return *detection_; }
  AutomationConfigLoader& configLoader() { return *configLoader_; }
  // The patient identity of the run (names, their key, the patient cache); made with the
  // hosted client.
  PatientIdentity* patientIdentity() { return patientIdentity_.get(); }
  AppServices& services() { return services_; }
  // Where the hotkey flow and the imports show toasts; the shell attaches when it is shown.
  ScreenContext& screenContext() { return screenContext_; }
  // The hotkey flow's window-selection dialog; the shell's window hosts it.
  WindowSelectionPresenter& windowSelection() { return windowSelection_; }
  // The application's main window on the desktop, once it is shown (none where the desktop is
  // simulated).
  void setApplicationWindow(std::optional<WindowHandle> window) { applicationWindow_ = window; }
  // Brings the application's window to the front; exists once the services have started.
  ApplicationWindowFocus& windowFocus() { return *windowFocus_; }

  // A patient import of its own for another program (the GDT import and the deep links make
  // one per use), bound to the shell's screen context; only after start-up's services exist.
  std::shared_ptr<PatientImportService> makePatientImport();
  // How such an import asks the doctor before it replaces a running consultation.
  void setImportSwitchConfirmation(ImportSwitchConfirmation confirm) {
    importSwitchConfirmation_ = std::move(confirm);
  }

  // The shell went away: no screen context any more, then disposeAppServices (only what
  // exists; a second call does nothing).
  void shutdown();

private:
  QCoro::Task<> initializeHostedClient();
  QCoro::Task<> startServices();
  void composeGdtImport();

  StartupPlatform platform_;
  std::unique_ptr<AutomationConfigLoader> configLoader_;
  std::unique_ptr<PatientDetection> detection_;
  std::unique_ptr<AutomationDataService> dataService_;
  std::unique_ptr<HostedClient> client_;
  std::unique_ptr<AccountSecureStore> accountSecrets_;
  std::unique_ptr<PatientIdentity> patientIdentity_;
  std::unique_ptr<CategoryConfigurationService> categories_;
  std::unique_ptr<DiagnosticBreadcrumbLogger> breadcrumbs_;
  std::unique_ptr<DictationPlatform> dictation_;
  ScreenContext screenContext_;
  WindowSelectionPresenter windowSelection_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::optional<WindowHandle> applicationWindow_;
  std::unique_ptr<ApplicationWindowFocus> windowFocus_;
  ImportSwitchConfirmation importSwitchConfirmation_;
  AppServices services_;
};

// Runs `bootstrap` in the crash reporter's guarded zone (an escaping error becomes a crash
// report), then checks the native crash handler. Answers whether start-up succeeded.
QCoro::Task<bool> runStartup(CrashReporter& reporter, std::function<QCoro::Task<>()> bootstrap,
                             QString executableFolder);

}  // namespace tirva
