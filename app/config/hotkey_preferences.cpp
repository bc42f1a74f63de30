#include "app/config/hotkey_preferences.h"

#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/platform/preferences_store.h"

namespace tirva {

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

}  // namespace tirva
