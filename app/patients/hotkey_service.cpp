/*
 * Owns the registration of the transfer hotkey and decides what a press does. initialize loads and
 * registers the key, and the desktop then calls onHotkeyPressed, where an alternate handler takes
 * the press first and the busy flag turns away overlapping ones. An accepted press goes to
 * handlePress, which stops a running recording, lets handleLoadedPatientModes serve its modes, or
 * else continues in findAndImportPatient. The steps are coroutines on a service that may be
 * destroyed while they wait, hence the QPointer checks after suspensions. Notices are looked up in
 * one table by the position of their Toast value.
 */
#include "app/patients/hotkey_service.h"

#include "app/config/hotkey_preferences.h"
#include "app/core/error_messages.h"
#include "app/detection/automation_service.h"
#include "app/detection/patient_detection.h"
#include "app/patients/screen_context.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"

#include <QPointer>

namespace tirva {

namespace {

// Points to the service constructed last. It does not own it; the destructor clears the pointer.
HotkeyService* activeService = nullptr;

void logHotkey(const QString& text) {
  logInfo(QStringLiteral("HotkeyService: ") + text);
}

// Combines the four switches into the desktop's bit mask: control and shift together give
// kModControl | kModShift, and a key without modifiers gives 0.
unsigned nativeModifiers(const HotkeyConfig& hotkey) {
  return (hotkey.alt ? kModAlt : 0u) | (hotkey.control ? kModControl : 0u) |
         (hotkey.shift ? kModShift : 0u) | (hotkey.meta ? kModWin : 0u);
}

// Ends a press: the busy flag clears on every path, also after an error.
class PressScope {
public:
  PressScope(QPointer<HotkeyService> service, bool& busy) : service_(service), busy_(busy) {}
  ~PressScope() {
    // busy_ refers to a member of the service, so it may be written only while the service exists.
    // If the service was destroyed during the press, there is no flag left to clear.
    if (!service_) return;
    busy_ = false;
    logHotkey(QStringLiteral("Flag reset in finally block"));
  }
  // A copy would clear the flag when it is destroyed, while the press is still running.
  PressScope(const PressScope&) = delete;
  PressScope& operator=(const PressScope&) = delete;

private:
  QPointer<HotkeyService> service_;
  bool& busy_;
};

struct ToastText {
  const char* kind;
  const char* title;
  const char* text;
  int durationMs;
  bool literal = false;
};

// The rows stand in the order of HotkeyService::Toast, and the enum value is the index: noPatient
// is 4 and selects the fifth row. A new enumerator needs its row at the same position. The
// parameter is an int because Toast is private to the class and cannot be named here.
ToastText toastText(int toast) {
  static const ToastText kTexts[] = {
      {"warning", "hotkey.toast.processing.title", "hotkey.toast.processing.description", 3000},
      {"info", "hotkey.toast.recordingStopped.title", "hotkey.toast.recordingStopped.description",
       2000},
      {"info", "hotkey.toast.openPatientFirst.title", "hotkey.toast.openPatientFirst.description",
       3000},
      {"warning", "windowSelection.noWindowFound", "hotkey.toast.emrWindowNotFound.description",
       3000},
      {"error", "Kein Patient erkannt", "Patient konnte in keinem Fenster erkannt werden", 3000,
       true},
      {"warning", "hotkey.toast.emrWindowNotFound.title",
       "hotkey.toast.emrWindowNotFound.description", 3000},
      {"warning", "hotkey.toast.setupRequired.title", "hotkey.toast.setupRequired.description",
       3000},
      {"warning", "Operation Timed Out", "Patient import took too long. Please try again.", 3000,
       true},
      {"error", "hotkey.toast.quickAccessError.title", "hotkey.toast.quickAccessError.description",
       5000},
      {"error", "hotkey.toast.error.title", "hotkey.toast.error.registrationFailed", 5000},
      {"warning", "wordCom.importErrorTitle", "wordCom.failed", 4000},
  };
  return kTexts[toast];
}

}  // namespace

HotkeyService::HotkeyService(HotkeyServices services) : services_(std::move(services)) {
  activeService = this;
}

HotkeyService::~HotkeyService() {
  unregisterHotkey();
  // A newer service may already have taken the pointer over, and destroying this one must not
  // clear it.
  if (activeService == this) activeService = nullptr;
}

HotkeyService* HotkeyService::active() {
  return activeService;
}

void HotkeyService::showToast(Toast toast, const QString& errorText) {
  const ToastText text = toastText(static_cast<int>(toast));
  const AppStrings strings = services_.screen.strings();
  const auto translated = [&](const char* value) {
    // Literal rows are shown as they stand; the others hold keys for the string table.
    return text.literal ? QString::fromUtf8(value) : strings.tr(QString::fromUtf8(value));
  };
  services_.screen.showToast(QString::fromLatin1(text.kind), translated(text.title),
                             translated(text.text) + errorText, text.durationMs);
}

// ---- registration ----

QCoro::Task<> HotkeyService::initialize() {
  try {
    // Loaded first, because the registration below uses it. If loading throws, hotkey_ keeps its
    // default value but no key is registered.
    hotkey_ = co_await HotkeyPreferences::loadCustomHotkey(services_.preferences);
    // The answer is not used: missing targets are only logged, and the hotkey is registered all
    // the same, since a press can also stop a recording or serve other modes.
    co_await checkPatientValidatorTargets();
    logHotkey(QStringLiteral("Settings loaded successfully"));
    // The library is opened and started here so that it is ready from start-up on; a missing
    // library is found again by the first call that needs it.
    services_.automation.initialize();
    services_.automation.initializeAutomation();
    registerHotkey(hotkey_);
    logHotkey(QStringLiteral("Custom hotkey registered successfully - ") + hotkeyLabel(hotkey_));
  } catch (...) {
    logHotkey(QStringLiteral("Failed to register custom hotkey - ") +
              describeError(std::current_exception()));
    // A failure this early can come before there is a screen to show a toast on, so the log has to
    // do then.
    if (services_.screen.available())
      showToast(Toast::registrationFailed);
    else
      logHotkey(QStringLiteral("Navigator context not available for toast (register hotkey)."));
  }
}

// Answers false both when no targets are stored and when loading them fails; the log tells the two
// apart. It does not throw on a failed load, so initialize goes on to the registration.
QCoro::Task<bool> HotkeyService::checkPatientValidatorTargets() {
  try {
    const std::optional<PatientNameConfig> config =
        co_await services_.detection.validator.loadPatientNameConfig();
    const QStringList targets = config ? config->targetIds : QStringList();
    if (!targets.isEmpty()) {
      logHotkey(QStringLiteral("PatientValidator configured with targets: ") +
                targets.join(QStringLiteral(", ")));
      co_return true;
    }
    logHotkey(QStringLiteral("PatientValidator not configured. Patient extraction will not work."));
    logHotkey(QStringLiteral("Please configure patient name targets using the setup screen."));
  } catch (...) {
    logHotkey(QStringLiteral("Error checking PatientValidator configuration: ") +
              describeError(std::current_exception()));
  }
  co_return false;
}

// Throws when the key cannot be mapped or the desktop refuses it, and leaves registration_
// unchanged in both cases. On success it overwrites the id, so an existing registration must be
// released first, as updateHotkey does.
void HotkeyService::registerHotkey(const HotkeyConfig& hotkey) {
  const std::optional<int> virtualKey = physicalKeyToVirtualKey(hotkey.key);
  if (!virtualKey) {
    throw HotkeyRegistrationError(
        QStringLiteral("%1 has no Windows key code").arg(hotkeyLabel(hotkey)));
  }
  QPointer<HotkeyService> self(this);
  // The callback holds a QPointer, so a press delivered after the service is gone does nothing.
  // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on without
  // an owner.
  const int id = services_.desktop.registerHotkey(*virtualKey, nativeModifiers(hotkey), [self] {
    if (self) self->onHotkeyPressed();
  });
  // Zero means the desktop refused, which fits registration_, where zero stands for no hotkey.
  if (id == 0) {
    throw HotkeyRegistrationError(
        QStringLiteral("%1 is held by another program").arg(hotkeyLabel(hotkey)));
  }
  registration_ = id;
}

void HotkeyService::unregisterHotkey() {
  // The id is set to zero as it is handed over, so calling this again, for instance from dispose
  // and then from the destructor, does nothing.
  if (registration_ != 0) services_.desktop.unregisterHotkey(std::exchange(registration_, 0));
}

QCoro::Task<> HotkeyService::updateHotkey(HotkeyConfig hotkey) {
  // Both are recorded before anything changes, because the error path needs them: unregisterHotkey
  // resets the id on which isRegistered depends.
  const HotkeyConfig previous = hotkey_;
  const bool wasRegistered = isRegistered();
  try {
    // The old key is released first because there is room for one id only, and so that setting the
    // same combination again does not collide with itself.
    unregisterHotkey();
    registerHotkey(hotkey);
    // Stored only once it works, so a start never meets a key it cannot register.
    if (!co_await HotkeyPreferences::saveCustomHotkey(services_.preferences, hotkey))
      throw StorageError(QStringLiteral("The hotkey could not be saved"));
    // Assigned only after registration and storage have both succeeded, so hotkey() never reports
    // a key that was rejected.
    hotkey_ = hotkey;
    logHotkey(QStringLiteral("Hotkey updated to ") + hotkeyLabel(hotkey_));
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    logHotkey(QStringLiteral("Failed to update hotkey - ") + describeError(failure));
    // The previous key goes on working, as the stored value says.
    unregisterHotkey();
    // If no key was registered before, for example after a failed initialize, none is registered
    // now.
    if (wasRegistered) {
      try {
        registerHotkey(previous);
      } catch (...) {
        // A failed restore is only logged, so the caller still receives the original error. The
        // service then has no hotkey until a later registration succeeds.
        logHotkey(QStringLiteral("Failed to restore hotkey - ") +
                  describeError(std::current_exception()));
      }
    }
    std::rethrow_exception(failure);
  }
}

QCoro::Task<> HotkeyService::dispose() {
  try {
    unregisterHotkey();
    if (browserClient_) {
      // Disconnected explicitly because activeCdp may share the client, in which case the reset
      // alone would not destroy it.
      browserClient_->disconnect();
      browserClient_.reset();
    }
    logHotkey(QStringLiteral("Custom hotkey unregistered via dispose."));
  } catch (...) {
    logHotkey(QStringLiteral("Failed to unregister custom hotkey - ") +
              describeError(std::current_exception()));
  }
  // Set outside the try block, so the service counts as disposed even when the cleanup failed.
  disposed_ = true;
  // With no co_await in the body, this statement is what makes the function a coroutine.
  co_return;
}

void HotkeyService::setAlternateHandler(std::function<void()> handler) {
  // While a handler is set it receives the presses in place of the recording and import flow.
  alternateHandler_ = std::move(handler);
  logHotkey(QStringLiteral("Alternate handler set for hotkey capture"));
}

void HotkeyService::clearAlternateHandler() {
  alternateHandler_ = nullptr;
  logHotkey(QStringLiteral("Alternate handler cleared, normal behavior restored"));
}

void clearSetupHotkeyHandler() {
  if (HotkeyService* service = HotkeyService::active()) {
    service->clearAlternateHandler();
    logInfo(QStringLiteral("Setup screen: Hotkey handler cleared"));
  }
}

// ---- one press ----

QCoro::Task<> HotkeyService::onHotkeyPressed() {
  // Tested before the busy flag, so a borrowing screen gets the key even while an earlier press is
  // still being processed. The flag is not touched on this path.
  if (alternateHandler_) {
    logHotkey(QStringLiteral("Delegating to alternate handler"));
    const std::function<void()> handler = alternateHandler_;  // it may clear itself
    handler();
    co_return;
  }
  if (busy_) {
    logHotkey(QStringLiteral("Hotkey press ignored, already processing."));
    showToast(Toast::busy);
    co_return;
  }
  // Set before the first suspension, so a press arriving while this one waits finds the flag. The
  // scope object lives in the coroutine frame and clears it when handlePress has finished or
  // thrown.
  busy_ = true;
  const PressScope scope(this, busy_);
  co_await handlePress();
}

QCoro::Task<> HotkeyService::handlePress() {
  QPointer<HotkeyService> self(this);
  // A pointer, because the reference is obtained inside the try block but needed after it.
  RecordingSubsystem* recording = nullptr;
  RecordingStateData state;
  try {
    // The accessor throws while there is no recording subsystem. The press then ends with a log
    // line only.
    recording = &services_.recording();
    state = recording->recording().state();
  } catch (...) {
    logHotkey(QStringLiteral("Error accessing GlobalProviderContainer: ") +
              describeError(std::current_exception()));
    co_return;
  }
  // Comes before any look at the automation mode, so in every mode a press during a recording
  // stops it.
  if (state.state == RecordingState::recording) {
    logHotkey(QStringLiteral("Currently recording, stopping and showing send dialog..."));
    logHotkey(QStringLiteral("Current patient ID: ") + state.patientId.value_or(QString()));
    co_await stopAndAskForSendDialog(*recording);
    co_return;
  }
  const bool handled = co_await handleLoadedPatientModes(*recording);
  // After a handled press nothing may follow, or the patient search would run on top of the import
  // or recording just started.
  if (!self || handled) co_return;
  co_await findAndImportPatient();
}

QCoro::Task<> HotkeyService::stopAndAskForSendDialog(RecordingSubsystem& recording) {
  QPointer<HotkeyService> self(this);
  try {
    co_await handleStopHotkey(recording);
    if (!self) co_return;
    logHotkey(QStringLiteral("Stop and send dialog completed"));
    showToast(Toast::recordingStopped);
  } catch (...) {
    logHotkey(QStringLiteral("Error stopping recording and showing dialog: ") +
              describeError(std::current_exception()));
  }
}

QCoro::Task<> HotkeyService::handleStopHotkey(RecordingSubsystem& recording) {
  try {
    co_await recording.recording().stopRecordingAndShowSendDialog();
    logHotkey(
        QStringLiteral("Stop hotkey processed - recording stopped and send dialog requested"));
  } catch (...) {
    logHotkey(QStringLiteral("Error in _handleStopHotkey: ") +
              describeError(std::current_exception()));
  }
}

// True means the press is finished, also when it ended in a notice or an error. False sends it on
// to the patient search, which happens for modes other than the two handled here and for "gdt"
// without a screen.
QCoro::Task<bool> HotkeyService::handleLoadedPatientModes(RecordingSubsystem& recording) {
  try {
    const QString mode =
        (co_await services_.preferences.getString(QStringLiteral("automation_mode")))
            .value_or(QStringLiteral("native"));
    if (mode == QLatin1String("word_com")) {
      co_await importFromWord();
      co_return true;
    }
    if (mode != QLatin1String("gdt")) co_return false;
    logHotkey(QStringLiteral("Loaded-patient mode detected, checking active patient..."));
    if (!services_.screen.available()) co_return false;
    // Read afresh, because the state handlePress took was read before the preferences were
    // awaited.
    const std::optional<QString> patientId = recording.recording().state().patientId;
    if (!patientId || patientId->isEmpty()) {
      logHotkey(QStringLiteral("No patient loaded, showing notification"));
      showToast(Toast::openPatientFirst);
      co_return true;
    }
    logHotkey(QStringLiteral("Starting recording for the active patient"));
    // The starter is optional, and calling an empty std::function would throw.
    if (services_.startLoadedPatientRecording)
      co_await services_.startLoadedPatientRecording(*patientId);
    else
      logHotkey(QStringLiteral("Recording start for the loaded patient is not available yet"));
    co_return true;
  } catch (...) {
    logHotkey(QStringLiteral("Error checking loaded-patient mode: ") +
              describeError(std::current_exception()));
    // An error ends the press too, rather than letting a search start in a mode that may not use
    // one.
    co_return true;
  }
}

QCoro::Task<> HotkeyService::importFromWord() {
  if (services_.importFromWord) {
    co_await services_.importFromWord();
    co_return;
  }
  logHotkey(QStringLiteral("Word import failed (no word-processor connector)"));
  showToast(Toast::letterImportFailed);
}

}  // namespace tirva
