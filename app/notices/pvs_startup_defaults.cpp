/*
 * Looks up the practice system recorded for the user and writes the matching defaults into the
 * preferences, where no value exists yet. HomeNotices waits for this before it starts the backup.
 */
#include "app/notices/pvs_startup_defaults.h"

#include "app/backup/pvs_preset_service.h"
#include "app/config/automation_modes.h"
#include "app/config/hotkey_preferences.h"

#include <QHash>

namespace tirva {

std::optional<QString> defaultAutomationModeForPvs(const QString& pvs) {
  static const QHash<QString, QString> modes = {
      {QStringLiteral("medistar"), QStringLiteral("native")},
      {QStringLiteral("albis"), QStringLiteral("native")},
      {QStringLiteral("turbomed"), QStringLiteral("native")},
      {QStringLiteral("isynet"), QStringLiteral("native")},
      {QStringLiteral("pegamed"), QStringLiteral("file_transfer")},
      {QStringLiteral("dbi"), QStringLiteral("file_transfer")},
      {QStringLiteral("medatixx"), QStringLiteral("file_transfer")},
      {QStringLiteral("medisoftware"), QStringLiteral("file_transfer")},
      {QStringLiteral("interarzt"), QStringLiteral("file_transfer")},
      {QStringLiteral("s3"), QStringLiteral("file_transfer")},
      {QStringLiteral("duria"), QStringLiteral("api")},
  };
  // The match is exact: "duria" gives "api", while "Duria" gives no mode.
  const auto mode = modes.constFind(pvs);
  if (mode == modes.constEnd()) return std::nullopt;
  return *mode;
}

QCoro::Task<> applyPvsStartupDefaults(PvsPresetService& presets, PreferencesStore& preferences) {
  // An exception escaping from here would also skip the start-up backup in the awaiting caller. A
  // mode saved before a later step failed stays stored, and the check below skips it at the next
  // start.
  try {
    const std::optional<QString> pvs = co_await presets.fetchUserPvs();
    if (!pvs) co_return;
    const std::optional<QString> mode = defaultAutomationModeForPvs(*pvs);
    if (mode && !co_await HotkeyPreferences::hasAutomationMode(preferences))
      co_await HotkeyPreferences::saveAutomationMode(preferences, *mode);
    // Independent of the mode step: a "medistar" user who already has a mode still gets the
    // pattern set if none is stored.
    if (*pvs == QLatin1String("medistar") && !co_await hasWindowTitlePatternSet(preferences))
      co_await saveWindowTitlePatternSet(preferences, QStringLiteral("C"));
  } catch (...) {
    // A default that cannot be applied now is applied at a later start.
  }
}

}  // namespace tirva
