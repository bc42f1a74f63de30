/*
 * Copies a configuration file left in the program's folder to the configuration path and turns
 * each outcome into a log line and a bool. Both existence checks come before the old file is
 * opened, so a start with nothing to copy, or with a configuration already in place, replaces
 * nothing.
 */
#include "app/config/legacy_config_migration.h"

#include "app/config/automation_config_path.h"
#include "app/config/config_file_io.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QDir>
#include <QFile>

namespace tirva {

bool migrateLegacyConfig(const QString& programFolder) {
  const QString legacyPath = QDir(programFolder).filePath(QLatin1String(kAutomationConfigFileName));
  if (!QFile::exists(legacyPath)) {
    logInfo(QStringLiteral("No legacy config file to migrate"));
    return false;
  }
  try {
    ensureConfigDirectory();
    const QString path = automationConfigPath();
    if (QFile::exists(path)) {
      logInfo(QStringLiteral("AppData config already exists, skipping migration"));
      return false;
    }
    QFile legacy(legacyPath);
    if (!legacy.open(QIODevice::ReadOnly)) throw StorageError(legacy.errorString());
    // Through a temporary file, so an interrupted copy never leaves a half file that the next
    // start would take for an existing configuration.
    writeFileAtomically(path, legacy.readAll());
    logInfo(QStringLiteral("Config copied from ") + legacyPath + QStringLiteral(" to ") + path);
    logInfo(QStringLiteral("Legacy config file preserved at ") + legacyPath);
    return true;
  } catch (...) {
    // The exception ends here, so a failed migration does not stop the caller. False also stands
    // for "nothing to copy"; only the log tells the two apart.
    logError(QStringLiteral("Error during config migration: ") +
             describeError(std::current_exception()));
    return false;
  }
}

}  // namespace tirva
