#pragma once

#include "app/config/hotkey_config.h"
#include "app/patients/keyboard_service.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace tirva {

class Clock;
class Desktop;
class SpeechDiagnostics;

// "holdToTalk" / "pressToToggle", as the log lines name the mode.
QString triggerModeName(SpeechToCursorTriggerMode mode);

// The dictation hotkey: which key it is, how it triggers, the key monitor that reports its
// edges, whether it counts as held, and the toggle's debounce. It decides nothing about a
// dictation; the dictation asks it.
class DictationHotkey {
public:
  static constexpr qint64 kToggleDebounceMs = 2999;  // a second press this close is the same

  DictationHotkey(Desktop& desktop, Clock& clock, const SpeechDiagnostics& diagnostics);

  // Watches the current key (none: nothing); a key without a virtual-key code is logged and
  // not watched.
  void watch(std::function<void()> keyDown, std::function<void()> keyUp);
  void stopWatching() { keyboard_.stopMonitoring(); }
  void dispose() { keyboard_.dispose(); }
  bool isWatching() const { return keyboard_.isMonitoring(); }

  const std::optional<HotkeyConfig>& key() const { return key_; }
  void setKey(const HotkeyConfig& key) { key_ = key; }
  SpeechToCursorTriggerMode mode() const { return mode_; }
  bool toggles() const { return mode_ == SpeechToCursorTriggerMode::pressToToggle; }
  // A new mode starts without a last press.
  void setMode(SpeechToCursorTriggerMode mode);

  bool isHeld() const { return held_; }
  void hold() { held_ = true; }
  void letGo() { held_ = false; }

  // A toggle press `nowMs`: the time since the last accepted press when it is within the
  // debounce (the press is the same one); otherwise none, and this press is the last one.
  std::optional<qint64> debounce(qint64 nowMs);

private:
  const SpeechDiagnostics& diagnostics_;
  KeyboardService keyboard_;
  std::optional<HotkeyConfig> key_;
  SpeechToCursorTriggerMode mode_ = SpeechToCursorTriggerMode::holdToTalk;
  bool held_ = false;
  std::optional<qint64> lastToggleMs_;
};

}  // namespace tirva
