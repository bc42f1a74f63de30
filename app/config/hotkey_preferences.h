#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The hotkey and automation preferences that start-up reads before the hotkey screens exist.
struct HotkeyPreferences {
  static inline const QString kAutomationModeKey = QStringLiteral("automation_mode");

  // The preference "automation_mode", "native" when unset or unreadable (logged). Never fails.
  static QCoro::Task<QString> loadAutomationMode(PreferencesStore& preferences);
  // Writes the preference "automation_mode" without checking the text. A failure is logged,
  // not thrown; the answer tells whether the mode was written.
  static QCoro::Task<bool> saveAutomationMode(PreferencesStore& preferences, QString mode);
};

}  // namespace tirva
