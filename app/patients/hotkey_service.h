#pragma once

#include "app/config/hotkey_config.h"
#include "app/detection/emr_info.h"
#include "app/detection/window_info.h"
#include "app/platform/base/errors.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationConfigLoader;
class AutomationService;
class CdpClient;
class Clock;
class Desktop;
class PatientImportService;
class PreferencesStore;
class RecordingSubsystem;
class ScreenContext;
class WindowSelectionPresenter;
struct PatientDetection;

// What the hotkey flow works with; everything outlives the service.
struct HotkeyServices {
  Clock& clock;
  PreferencesStore& preferences;
  Desktop& desktop;
  AutomationService& automation;
  AutomationConfigLoader& loader;
  PatientDetection& detection;
  PatientImportService& importer;
  ScreenContext& screen;
  WindowSelectionPresenter& windowSelection;
  // The state container's recording; throws while the container does not hold one.
  std::function<RecordingSubsystem&()> recording;
  // The browser client of mode "cdp", made on the first press in that mode.
  std::function<std::unique_ptr<CdpClient>()> makeBrowserClient;
  // Mode "word_com": the letter import of the word-processor connector. Without one the press
  // shows the letter import's failure.
  std::function<QCoro::Task<>()> importFromWord = {};
  // Mode "gdt": starts recording for the patient the consultation screen shows. Without one the
  // press only logs.
  std::function<QCoro::Task<>(QString patientId)> startLoadedPatientRecording = {};
};

// A hotkey that cannot be registered: its key has no virtual-key code, or another program
// holds the chord.
class HotkeyRegistrationError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The global transfer hotkey (default F3). One press, from any application, stops a running
// recording and asks for the send dialog, or, by automation mode, imports the patient of the
// open letter, starts recording for the loaded patient, or finds the patient open in the
// practice system (browser record or window: one window, the window with a patient, the best
// title among windows showing the same patient, or the user's choice) and imports it. One
// press at a time: the busy flag refuses presses meanwhile and clears on every path. The
// automation setup screen may borrow the key (the alternate handler). Every step catches its
// own errors; log lines carry handles and counts, never a name or a title.
class HotkeyService : public QObject {
public:
  static constexpr std::chrono::milliseconds kExtractionLimit{3000};
  static constexpr std::chrono::milliseconds kWindowNameLimit{2000};
  static constexpr std::chrono::milliseconds kImportLimit{5000};
  static constexpr std::chrono::milliseconds kRetryPause{500};

  explicit HotkeyService(HotkeyServices services);
  ~HotkeyService() override;

  // The process's service, for the setup and settings screens; null when none exists.
  static HotkeyService* active();

  // Loads the hotkey, checks the patient-name targets, prepares the UI automation and
  // registers the hotkey; a failure leaves the service without a hotkey (logged, toast).
  QCoro::Task<> initialize();
  // One press; what the registered hotkey runs. Never throws.
  QCoro::Task<> onHotkeyPressed();
  // Registers and stores another hotkey, or, when either fails, keeps the previous one
  // registered and throws what failed (after logging it).
  QCoro::Task<> updateHotkey(HotkeyConfig hotkey);
  // Unregisters the hotkey and drops the browser client.
  QCoro::Task<> dispose();
  bool isDisposed() const { return disposed_; }

  void setAlternateHandler(std::function<void()> handler);
  void clearAlternateHandler();

  const HotkeyConfig& hotkey() const { return hotkey_; }
  bool isRegistered() const { return registration_ != 0; }
  bool isBusy() const { return busy_; }

private:
  void registerHotkey(const HotkeyConfig& hotkey);
  void unregisterHotkey();
  QCoro::Task<bool> checkPatientValidatorTargets();

  QCoro::Task<> handlePress();
  QCoro::Task<> handleStopHotkey(RecordingSubsystem& recording);
  QCoro::Task<> stopAndAskForSendDialog(RecordingSubsystem& recording);
  // Modes "word_com" and "gdt"; answers whether the press ended there.
  QCoro::Task<bool> handleLoadedPatientModes(RecordingSubsystem& recording);
  QCoro::Task<> importFromWord();
  QCoro::Task<> findAndImportPatient();
  QCoro::Task<std::optional<WindowInfo>> chooseWindow();
  QCoro::Task<QList<WindowInfo>> windowsWithPatients(QList<WindowInfo> windows);
  QCoro::Task<std::optional<EMRInfo>> extractFromWindow(WindowHandle window);
  QCoro::Task<std::optional<EMRInfo>> extractWithinLimit(bool forceRefresh, QString timeoutLine);
  QCoro::Task<std::optional<EMRInfo>> extractEmrInfo(bool forceRefresh);
  QCoro::Task<std::optional<EMRInfo>> extractEmrInfoViaCdp();
  QCoro::Task<> importWithinLimit(EMRInfo info);

  // The notices of a press: kind, title, text (translation keys unless literal) and time.
  enum class Toast {
    busy,
    recordingStopped,
    openPatientFirst,
    noWindow,
    noPatient,
    configurationPresent,
    setupRequired,
    importTimedOut,
    quickAccessError,
    registrationFailed,
    letterImportFailed,
  };
  void showToast(Toast toast, const QString& errorText = {});

  HotkeyServices services_;
  HotkeyConfig hotkey_ = HotkeyConfig::transferDefault();
  int registration_ = 0;
  bool busy_ = false;
  bool disposed_ = false;
  std::function<void()> alternateHandler_;
  std::shared_ptr<CdpClient> browserClient_;
};

// The setup screen is done with the hotkey: gives it back to the transfer flow. Does nothing
// without a HotkeyService.
void clearSetupHotkeyHandler();

}  // namespace tirva
