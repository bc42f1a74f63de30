#include "app/config/hotkey_preferences.h"

#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/platform/preferences_store.h"

namespace tirva {

namespace {

HotkeyConfig defaultStcHotkey() {
  HotkeyConfig hotkey;
  hotkey.key = HotkeyConfig::kF7;
  hotkey.control = true;
  return hotkey;
}

}  // namespace

QCoro::Task<QString> HotkeyPreferences::loadAutomationMode(PreferencesStore& preferences) {
  try {
    const std::optional<QString> mode = co_await preferences.getString(kAutomationModeKey);
    co_return mode.value_or(QStringLiteral("native"));
  } catch (...) {
    logWarning(QStringLiteral("HotkeyPreferences: Error loading automation mode: ") +
               describeError(std::current_exception()));
    co_return QStringLiteral("native");
  }
}

QCoro::Task<bool> HotkeyPreferences::saveAutomationMode(PreferencesStore& preferences,
                                                        QString mode) {
  try {
    co_await preferences.setString(kAutomationModeKey, mode);
    logInfo(QStringLiteral("HotkeyPreferences: Saved automation mode: ") + mode);
    co_return true;
  } catch (...) {
    logWarning(QStringLiteral("HotkeyPreferences: Error saving automation mode: ") +
               describeError(std::current_exception()));
    co_return false;
  }
}

QCoro::Task<HotkeyConfig> HotkeyPreferences::loadStcHotkey(PreferencesStore& preferences) {
  try {
    const std::optional<qint64> key = co_await preferences.getInt(kStcHotkeyKey);
    const std::optional<QStringList> modifiers =
        co_await preferences.getStringList(kStcModifiersKey);
    HotkeyConfig hotkey;
    hotkey.key = key && isKeyboardUsage(*key) ? *key : HotkeyConfig::kF7;
    const QStringList words = modifiers.value_or(QStringList{QStringLiteral("control")});
    hotkey.control = words.contains(QLatin1String("control"));
    hotkey.alt = words.contains(QLatin1String("alt"));
    hotkey.shift = words.contains(QLatin1String("shift"));
    hotkey.meta = words.contains(QLatin1String("meta"));
    co_return hotkey;
  } catch (...) {
    logWarning(QStringLiteral("HotkeyPreferences: Error loading STC hotkey: ") +
               describeError(std::current_exception()));
    co_return defaultStcHotkey();
  }
}

QCoro::Task<SpeechToCursorTriggerMode> HotkeyPreferences::loadStcTriggerMode(
    PreferencesStore& preferences) {
  try {
    const std::optional<QString> mode = co_await preferences.getString(kStcTriggerModeKey);
    co_return mode == QLatin1String("press_to_toggle") ? SpeechToCursorTriggerMode::pressToToggle
                                                       : SpeechToCursorTriggerMode::holdToTalk;
  } catch (...) {
    logWarning(QStringLiteral("HotkeyPreferences: Error loading STC trigger mode: ") +
               describeError(std::current_exception()));
    co_return SpeechToCursorTriggerMode::holdToTalk;
  }
}

}  // namespace tirva
