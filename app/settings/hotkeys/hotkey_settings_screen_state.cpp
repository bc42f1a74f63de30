/*
 * Shows and changes the transfer hotkey, the dictation hotkey and the dictation's trigger mode. A
 * change button opens a capture, captureKey checks each press, and an accepted key goes to an
 * apply coroutine, which hands it to the active service or, if there is none, writes it to the
 * preferences. One capture can be open at a time. The dictation capture stops the key watch, so
 * accepting and cancelling both lead through applyDictation, which also frees the capture state.
 * The coroutines test their guarded Self after waiting, because the page may have gone.
 */
#include "app/settings/hotkeys/hotkey_settings_screen_state.h"

#include "app/config/dictation_hotkey_control.h"
#include "app/config/hotkey_preferences.h"
#include "app/patients/hotkey_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/settings/hotkeys/hotkey_capture.h"
#include "app/settings/settings_services.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// Rethrowing is the way to reach the type behind an exception_ptr. The pointer must not be null,
// so the callers pass current_exception() from inside a catch block.
QString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const TirvaError& failure) {
    return failure.message();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// Stands in for an exception's message where saving reports failure by returning false.
const QString kSaveFailed = QStringLiteral("Speichern fehlgeschlagen");

}  // namespace

HotkeySettingsScreenState::HotkeySettingsScreenState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services) {
  load(this);
}

// Empty until the hotkey has been loaded.
QString HotkeySettingsScreenState::transferLabel() const {
  return transfer_ ? hotkeyLabel(*transfer_) : QString();
}

QString HotkeySettingsScreenState::dictationLabel() const {
  return dictation_ ? hotkeyLabel(*dictation_) : QString();
}

// The loaders fall back to their defaults themselves and never throw.
QCoro::Task<> HotkeySettingsScreenState::load(Self self) {
  PreferencesStore& preferences = self->services_.dependencies().preferences;
  // The three values load one after another, and each is shown as soon as it is there.
  const HotkeyConfig transfer = co_await HotkeyPreferences::loadCustomHotkey(preferences);
  if (!self) co_return;
  self->transfer_ = transfer;
  emit self->changed();
  const HotkeyConfig dictation = co_await HotkeyPreferences::loadStcHotkey(preferences);
  if (!self) co_return;
  self->dictation_ = dictation;
  emit self->changed();
  const SpeechToCursorTriggerMode mode =
      co_await HotkeyPreferences::loadStcTriggerMode(preferences);
  if (!self) co_return;
  self->triggerMode_ = mode;
  emit self->changed();
}

void HotkeySettingsScreenState::toast(const QString& kind, const QString& text,
                                      int durationMs) const {
  services_.dependencies().toasts.showToast(kind, text, durationMs);
}

// Not in the coroutines: GCC 12 miscompiles initializer lists in coroutine frames.
void HotkeySettingsScreenState::changedToast(const QString& key, const HotkeyConfig& hotkey) const {
  toast(QStringLiteral("success"),
        fillParameters(strings().tr(key), {{QStringLiteral("key"), hotkeyLabel(hotkey)}}),
        kChangedToastMs);
}

void HotkeySettingsScreenState::changeError(const QString& error) const {
  toast(QStringLiteral("error"),
        fillParameters(strings().tr(QStringLiteral("settings.hotkeys.changeError")),
                       {{QStringLiteral("error"), error}}),
        kErrorToastMs);
}

void HotkeySettingsScreenState::changeTransferHotkey() {
  // Ignored while a capture is open, and before the current hotkey has loaded.
  if (capture_ != Capture::none || !transfer_) return;
  capture_ = Capture::transfer;
  // A refusal left from an earlier capture must not show in the new one.
  captureRefusal_.clear();
  emit changed();
  emit captureStarted();
}

void HotkeySettingsScreenState::changeDictationHotkey() {
  if (capture_ != Capture::none || !dictation_) return;
  capture_ = Capture::dictation;
  captureRefusal_.clear();
  // The current key must not start a dictation while a new one is being pressed.
  if (DictationHotkeyControl* control = DictationHotkeyControl::active()) control->stopMonitoring();
  emit changed();
  emit captureStarted();
}

// Returns true once a key has been accepted. False means the capture goes on, or that none is
// taking keys.
bool HotkeySettingsScreenState::captureKey(int key, int modifiers) {
  if (capture_ == Capture::none || dictationEnding_) return false;
  const bool transfer = capture_ == Capture::transfer;
  // The new key is compared with the hotkey of the other row, so the two cannot be set to the same
  // combination.
  const HotkeyCapture capture =
      captureHotkey(key, Qt::KeyboardModifiers(modifiers), transfer ? dictation_ : transfer_);
  if (!capture.hotkey) {
    // A modifier on its own is no refusal: the capture waits for the main key and leaves an
    // earlier refusal text standing.
    if (capture.refusalKey.isEmpty()) return false;
    captureRefusal_ = strings().tr(capture.refusalKey);
    emit changed();
    return false;
  }
  captureRefusal_.clear();
  if (transfer) {
    // The row is free again once the dialog has closed.
    capture_ = Capture::none;
    emit changed();
    applyTransfer(this, *capture.hotkey);
  } else {
    // Must be set before the call: applyDictation starts running at once and clears the flag when
    // it ends, so setting it afterwards could leave it stuck. Until then capture_ stays on
    // dictation, which blocks further keys and captures.
    dictationEnding_ = true;
    applyDictation(this, *capture.hotkey);
  }
  return true;
}

// A transfer capture ends at once, while a dictation capture ends through applyDictation without a
// key, so that the key watch returns. With no capture open, or with one already ending, nothing
// happens and captureEnded is not emitted, so repeated calls do no harm.
void HotkeySettingsScreenState::cancelCapture() {
  if (capture_ == Capture::transfer) {
    capture_ = Capture::none;
    captureRefusal_.clear();
    emit changed();
  } else if (capture_ == Capture::dictation && !dictationEnding_) {
    dictationEnding_ = true;
    captureRefusal_.clear();
    applyDictation(this, std::nullopt);
  } else {
    return;
  }
  emit captureEnded();
}

void HotkeySettingsScreenState::pageDeactivated() {
  cancelCapture();
}

void HotkeySettingsScreenState::disposeState() {
  // The key watch the dictation's capture stopped comes back also when the page goes.
  cancelCapture();
}

QCoro::Task<> HotkeySettingsScreenState::applyTransfer(Self self, HotkeyConfig hotkey) {
  PreferencesStore& preferences = self->services_.dependencies().preferences;
  std::optional<QString> failure;
  // With a service running, the change goes through it; the preferences are written directly when
  // there is none.
  if (HotkeyService* service = HotkeyService::active()) {
    try {
      co_await service->updateHotkey(hotkey);
    } catch (...) {
      failure = errorText(std::current_exception());
    }
  } else if (!co_await HotkeyPreferences::saveCustomHotkey(preferences, hotkey)) {
    failure = kSaveFailed;
  }
  if (!self) co_return;
  if (failure) {
    self->changeError(*failure);
    co_return;
  }
  // The label changes after success alone, so a failure needs no step back.
  self->transfer_ = hotkey;
  emit self->changed();
  self->changedToast(QStringLiteral("settings.hotkeys.transferChanged"), hotkey);
}

// Without a key (cancelled) the previous key is watched again.
QCoro::Task<> HotkeySettingsScreenState::applyDictation(Self self,
                                                        std::optional<HotkeyConfig> hotkey) {
  PreferencesStore& preferences = self->services_.dependencies().preferences;
  // Copied before the first wait, because the screen may be gone by the time the old key is
  // needed.
  const std::optional<HotkeyConfig> previous = self->dictation_;
  DictationHotkeyControl* control = DictationHotkeyControl::active();
  std::optional<QString> failure;
  if (control && hotkey) {
    try {
      co_await control->updateHotkey(*hotkey);
    } catch (...) {
      // The failure is kept for later because co_await is not allowed inside a catch block, and
      // putting the old key back has to wait.
      failure = errorText(std::current_exception());
    }
  }
  // Runs after a cancel or a failed update. It stands before the test of self so that the old key
  // is put back even when the page has closed meanwhile.
  if (control && previous && (!hotkey || failure)) co_await reinstallDictation(*control, *previous);
  // Without a control there is no watch to restore, so a new key is just saved and a cancel does
  // nothing.
  if (!control && hotkey && !co_await HotkeyPreferences::saveStcHotkey(preferences, *hotkey))
    failure = kSaveFailed;
  if (!self) co_return;
  // The capture is freed on all three outcomes: changed, failed and cancelled. A cancel leaves the
  // label as it was and shows no toast.
  self->capture_ = Capture::none;
  self->dictationEnding_ = false;
  if (hotkey && !failure) {
    self->dictation_ = *hotkey;
    self->changedToast(QStringLiteral("settings.hotkeys.dictationChanged"), *hotkey);
  }
  emit self->changed();
  if (failure) self->changeError(*failure);
}

QCoro::Task<> HotkeySettingsScreenState::reinstallDictation(DictationHotkeyControl& control,
                                                            HotkeyConfig hotkey) {
  try {
    co_await control.updateHotkey(hotkey);
  } catch (...) {
    // The error is logged and not passed on; otherwise applyDictation would stop here and leave
    // the capture state blocked.
    logWarning(QStringLiteral("[HotkeySettings] Restoring the dictation hotkey failed: ") +
               errorText(std::current_exception()));
  }
}

void HotkeySettingsScreenState::chooseTriggerMode(int mode) {
  // The number is checked before the cast because it arrives as a plain int.
  if (mode != 0 && mode != 1) return;
  const auto chosen = static_cast<SpeechToCursorTriggerMode>(mode);
  if (chosen == triggerMode_) return;
  // Unlike the hotkeys, the new mode is shown before it is stored; applyTriggerMode takes it back
  // on failure.
  triggerMode_ = chosen;
  emit changed();
  applyTriggerMode(this, chosen);
}

QCoro::Task<> HotkeySettingsScreenState::applyTriggerMode(Self self,
                                                          SpeechToCursorTriggerMode mode) {
  PreferencesStore& preferences = self->services_.dependencies().preferences;
  std::optional<QString> failure;
  if (DictationHotkeyControl* control = DictationHotkeyControl::active()) {
    try {
      co_await control->updateTriggerMode(mode);
    } catch (...) {
      failure = errorText(std::current_exception());
    }
  } else if (!co_await HotkeyPreferences::saveStcTriggerMode(preferences, mode)) {
    failure = kSaveFailed;
  }
  // Success needs no further step, since the choice is already on display.
  if (!self || !failure) co_return;
  // The choice did not take: the drop-down shows what is in force.
  self->triggerMode_ = mode == SpeechToCursorTriggerMode::holdToTalk
                           ? SpeechToCursorTriggerMode::pressToToggle
                           : SpeechToCursorTriggerMode::holdToTalk;
  // Between two modes, the opposite of the failed one is the mode shown before, so no earlier
  // value has to be kept.
  emit self->changed();
  self->changeError(*failure);
}

}  // namespace tirva
