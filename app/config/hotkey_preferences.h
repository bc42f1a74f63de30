#pragma once

#include "app/config/hotkey_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The device-local settings around the two global hotkeys and the hotkey-driven workflow.
// No operation fails towards its caller: a failed or mistyped read is logged and answers the
// default, a failed write is logged and leaves the old value.
struct HotkeyPreferences {
  static inline const QString kCustomHotkeyKey = QStringLiteral("custom_hotkey_physical_key");
  static inline const QString kCustomModifiersKey = QStringLiteral("custom_hotkey_modifiers");
  static inline const QString kStcHotkeyKey = QStringLiteral("stc_hotkey_physical_key");
  static inline const QString kStcModifiersKey = QStringLiteral("stc_hotkey_modifiers");
  static inline const QString kStcTriggerModeKey = QStringLiteral("stc_trigger_mode");
  static inline const QString kStcMaxDurationKey = QStringLiteral("stc_max_duration_seconds");
  static inline const QString kAutomationModeKey = QStringLiteral("automation_mode");
  static inline const QString kAutoRecordKey = QStringLiteral("auto_record_on_hotkey");
  static inline const QString kExpirationMinutesKey =
      QStringLiteral("post_send_expiration_minutes");

  // The three saves answer whether they wrote (a failure is logged).
  // The transfer hotkey; F3 without modifiers when unset. A key the application does not know
  // becomes F3 with the stored modifiers.
  static QCoro::Task<HotkeyConfig> loadCustomHotkey(PreferencesStore& preferences);
  static QCoro::Task<bool> saveCustomHotkey(PreferencesStore& preferences, HotkeyConfig config);
  // The dictation hotkey; Control+F7 when unset. Only an absent modifier list means
  // ["control"]; an empty one means none. An unknown key becomes F7.
  static QCoro::Task<HotkeyConfig> loadStcHotkey(PreferencesStore& preferences);
  static QCoro::Task<bool> saveStcHotkey(PreferencesStore& preferences, HotkeyConfig config);
  // `pressToToggle` only for the stored text "press_to_toggle".
  static QCoro::Task<SpeechToCursorTriggerMode> loadStcTriggerMode(PreferencesStore& preferences);
  static QCoro::Task<bool> saveStcTriggerMode(PreferencesStore& preferences,
                                              SpeechToCursorTriggerMode mode);
  // The longest dictation in seconds, 300 when unset; never written by the application.
  static QCoro::Task<qint64> loadStcMaxDuration(PreferencesStore& preferences);
  // The preference "automation_mode", "native" when unset. Saving does not check the text and
  // answers whether the mode was written.
  static QCoro::Task<QString> loadAutomationMode(PreferencesStore& preferences);
  static QCoro::Task<bool> saveAutomationMode(PreferencesStore& preferences, QString mode);
  // How many mode saves this run started. A step that would choose the mode on its own later
  // (Save & Connect once its login answers) compares it with the count it began at, so that
  // the last choice the user made wins.
  static quint64 automationModeChoices();
  static QCoro::Task<bool> hasAutomationMode(PreferencesStore& preferences);
  // Whether opening a patient by hotkey starts the recording; false when unset. Saving
  // answers whether the value was written.
  static QCoro::Task<bool> loadAutoRecordOnHotkey(PreferencesStore& preferences);
  static QCoro::Task<bool> saveAutoRecordOnHotkey(PreferencesStore& preferences, bool enabled);
  // Minutes a sent patient stays in the list; 5 when unset. Saving answers whether the value
  // was written.
  static QCoro::Task<qint64> loadPostSendExpirationMinutes(PreferencesStore& preferences);
  static QCoro::Task<bool> savePostSendExpirationMinutes(PreferencesStore& preferences,
                                                         qint64 minutes);
};

}  // namespace tirva
