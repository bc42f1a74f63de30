#pragma once

#include "app/config/hotkey_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The hotkey and automation preferences that start-up and the screens read before the hotkey
// screens exist. Every load answers its default on a failure of the store (logged).
struct HotkeyPreferences {
  static inline const QString kAutomationModeKey = QStringLiteral("automation_mode");
  static inline const QString kStcHotkeyKey = QStringLiteral("stc_hotkey_physical_key");
  static inline const QString kStcModifiersKey = QStringLiteral("stc_hotkey_modifiers");
  static inline const QString kStcTriggerModeKey = QStringLiteral("stc_trigger_mode");

  // The preference "automation_mode", "native" when unset or unreadable (logged). Never fails.
  static QCoro::Task<QString> loadAutomationMode(PreferencesStore& preferences);
  // Writes the preference "automation_mode" without checking the text. A failure is logged,
  // not thrown; the answer tells whether the mode was written.
  static QCoro::Task<bool> saveAutomationMode(PreferencesStore& preferences, QString mode);
  // The dictation hotkey: control and F7 unless stored; a stored key that is no keyboard key
  // falls back to F7 and keeps the stored modifiers. Never fails.
  static QCoro::Task<HotkeyConfig> loadStcHotkey(PreferencesStore& preferences);
  // `pressToToggle` when "stc_trigger_mode" is "press_to_toggle", else `holdToTalk`. Never fails.
  static QCoro::Task<SpeechToCursorTriggerMode> loadStcTriggerMode(PreferencesStore& preferences);
};

}  // namespace tirva
