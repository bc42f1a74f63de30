/*
 * Names the automation modes and sorts them into groups, and keeps the window-title pattern set in
 * the preferences. The mode functions are plain, case-sensitive text comparisons without state. A
 * new mode has to be added both to knownAutomationModes and to the title keys, since neither is
 * derived from the other.
 */
#include "app/config/automation_modes.h"

#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <QHash>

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

// "gdt" counts as a file transfer, so code that treats the two differently has to ask isGdtMode
// first.
bool isFileTransferMode(const QString& mode) {
  return mode == QLatin1String("file_transfer") || isGdtMode(mode);
}

std::optional<QString> automationModeTitleKey(const QString& mode) {
  static const QHash<QString, QString> keys = {
      {QStringLiteral("native"), QStringLiteral("automation.modeSelection.native.title")},
      {QStringLiteral("cdp"), QStringLiteral("automation.modeSelection.browser.title")},
      {QStringLiteral("file_transfer"),
       QStringLiteral("automation.modeSelection.fileTransfer.title")},
      {QStringLiteral("gdt"), QStringLiteral("automation.modeSelection.fileTransfer.title")},
      {QStringLiteral("api"), QStringLiteral("automation.modeSelection.api.title")},
      {QStringLiteral("word_com"), QStringLiteral("automation.modeSelection.wordCom.title")},
  };
  const auto key = keys.constFind(mode);
  if (key == keys.constEnd()) return std::nullopt;
  return *key;
}

QCoro::Task<> saveWindowTitlePatternSet(PreferencesStore& preferences, QString patternSet) {
  co_await preferences.setString(kWindowTitlePatternSetKey, std::move(patternSet));
}

QCoro::Task<QString> migrateWindowTitlePatternSet(PreferencesStore& preferences) {
  const QString universal = QStringLiteral("C");
  const std::optional<QString> stored = co_await preferences.getString(kWindowTitlePatternSetKey);
  // Leaves before the flag is touched, so a value stored later still goes through the migration.
  if (!stored) co_return universal;
  const std::optional<bool> migrated =
      co_await preferences.getBool(kWindowTitlePatternSetMigratedKey);
  // With the flag set, the stored text is taken as it is. For example, an "A" without the flag
  // becomes "C" and sets the flag; an "A" saved after that is answered as "A".
  if (migrated == true) co_return *stored;
  co_await preferences.setBool(kWindowTitlePatternSetMigratedKey, true);
  // Any other text, even an empty one, is answered unchanged, but the flag is set by now and the
  // check does not run again.
  if (*stored != QLatin1String("A") && *stored != QLatin1String("B")) co_return *stored;
  logInfo(QStringLiteral("AutomationConfigLoader: migrating window title pattern set ") + *stored +
          QStringLiteral(" -> C (universal, extracts DOB where available)"));
  co_await preferences.setString(kWindowTitlePatternSetKey, universal);
  co_return universal;
}

QCoro::Task<bool> hasWindowTitlePatternSet(PreferencesStore& preferences) {
  co_return co_await preferences.contains(kWindowTitlePatternSetKey);
}

}  // namespace tirva
