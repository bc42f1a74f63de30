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
};

}  // namespace tirva
