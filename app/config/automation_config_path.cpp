/*
 * Works out where the automation configuration file lives and keeps the answer for the life of the
 * process. The folder, the log path and the existence check all derive from automationConfigPath,
 * so they follow the same kept path. A later change of "APPDATA" has no effect until the path is
 * reset.
 */
#include "app/config/automation_config_path.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace tirva {

namespace {

// Returns a reference to the one static value, so callers assign and reset it through the call.
std::optional<QString>& keptPath() {
  static std::optional<QString> path;
  return path;
}

// The roaming application-data folder: "APPDATA" where it is set; a platform without that
// variable has its own application-data folder.
QString applicationDataFolder() {
  const QString appData = qEnvironmentVariable("APPDATA");
  // An "APPDATA" that is set but empty counts as not set.
  if (!appData.isEmpty()) return appData;
#ifndef Q_OS_WIN
  const QString platformFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!platformFolder.isEmpty()) return platformFolder;
#endif
  throw StorageError(QStringLiteral("APPDATA environment variable not found"));
}

}  // namespace

QString automationConfigPath() {
  if (keptPath()) return *keptPath();
  const QString appData = applicationDataFolder();
  const QString path = QDir::toNativeSeparators(QDir(appData).filePath(
      QStringLiteral("Kovlen Sarl-s/Kovlen/") + QLatin1String(kAutomationConfigFileName)));
  // Kept only after the folder was found, so a call that threw is tried afresh next time.
  keptPath() = path;
  logInfo(QStringLiteral("Config path initialized: ") + path);
  return path;
}

void initConfigPath() {
  automationConfigPath();
}

QString configFolder() {
  return QFileInfo(automationConfigPath()).absolutePath();
}

void ensureConfigDirectory() {
  const QString folder = configFolder();
  if (QFileInfo::exists(folder)) return;
  if (!QDir().mkpath(folder)) {
    throw StorageError(QStringLiteral("Cannot create config directory: ") + folder);
  }
  logInfo(QStringLiteral("Created config directory: ") + QDir::toNativeSeparators(folder));
}

bool automationConfigFileExists() {
  try {
    return QFileInfo::exists(automationConfigPath());
  } catch (const StorageError&) {
    // Only a StorageError becomes false; this is the case where no application-data folder could
    // be had.
    return false;
  }
}

QString automationLogPath() {
  return configFolder() + u'/' + QLatin1String(kAutomationLogFileName);
}

void resetConfigPathForTesting() {
  keptPath().reset();
}

}  // namespace tirva
