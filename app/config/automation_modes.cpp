#include "app/config/automation_modes.h"

#include "app/platform/preferences_store.h"

namespace tirva {

QStringList knownAutomationModes() {
  return {QStringLiteral("native"), QStringLiteral("file_transfer"), QStringLiteral("api"),
          QStringLiteral("cdp"),    QStringLiteral("word_com"),      QStringLiteral("gdt")};
}

bool isKnownAutomationMode(const QString& mode) {
  return knownAutomationModes().contains(mode);
}

bool isGdtMode(const QString& mode) {
  return mode == QLatin1String("gdt");
}

QCoro::Task<> saveWindowTitlePatternSet(PreferencesStore& preferences, QString patternSet) {
  co_await preferences.setString(kWindowTitlePatternSetKey, std::move(patternSet));
}

QCoro::Task<bool> hasWindowTitlePatternSet(PreferencesStore& preferences) {
  co_return co_await preferences.contains(kWindowTitlePatternSetKey);
}

}  // namespace tirva
