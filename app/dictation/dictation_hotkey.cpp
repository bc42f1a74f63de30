/*
 * Ties the configured key to keyboard monitoring and filters toggles that follow too closely.
 * watch() translates key_ into a virtual key and passes the callbacks to keyboard_, while
 * debounce() compares times through lastToggleMs_, which setMode() clears.
 */
#include "app/dictation/dictation_hotkey.h"

#include "app/dictation/speech_diagnostics.h"

namespace tirva {

QString triggerModeName(SpeechToCursorTriggerMode mode) {
  return mode == SpeechToCursorTriggerMode::pressToToggle ? QStringLiteral("pressToToggle")
                                                          : QStringLiteral("holdToTalk");
}

DictationHotkey::DictationHotkey(Desktop& desktop, Clock& clock,
                                 const SpeechDiagnostics& diagnostics)
    : diagnostics_(diagnostics), keyboard_(desktop, clock) {}

void DictationHotkey::watch(std::function<void()> keyDown, std::function<void()> keyUp) {
  if (!key_) return;
  const std::optional<int> virtualKey = physicalKeyToVirtualKey(key_->key);
  // A key without a virtual-key code is logged with its hexadecimal value, and monitoring is not
  // started.
  if (!virtualKey) {
    diagnostics_.log(QStringLiteral("Unsupported key: ") + hotkeyLabel(HotkeyConfig{key_->key}) +
                     QStringLiteral(" (0x%1)").arg(key_->key, 0, 16));
    return;
  }
  keyboard_.startMonitoring(*virtualKey, {key_->control, key_->alt, key_->shift, key_->meta},
                            std::move(keyDown), std::move(keyUp));
  diagnostics_.log(QStringLiteral("Keyboard hook installed successfully"));
}

void DictationHotkey::setMode(SpeechToCursorTriggerMode mode) {
  mode_ = mode;
  // Forgetting the last toggle lets the first one after a mode change through, however soon it
  // comes.
  lastToggleMs_.reset();
}

std::optional<qint64> DictationHotkey::debounce(qint64 nowMs) {
  // Returns the gap of a rejected toggle; a gap of exactly kToggleDebounceMs is still rejected.
  // The stored time stays unchanged here, so rapid repeats cannot prolong the blocking.
  if (lastToggleMs_ && nowMs - *lastToggleMs_ <= kToggleDebounceMs) return nowMs - *lastToggleMs_;
  lastToggleMs_ = nowMs;
  return std::nullopt;
}

}  // namespace tirva
