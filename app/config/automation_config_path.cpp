#include "app/config/automation_config_path.h"

#include "app/platform/errors.h"
#include "app/platform/log.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace tirva {

namespace {

std::optional<QString>& keptPath() {
  static std::optional<QString> path;
  return path;
}

}  // namespace

QString automationConfigPath() {
  if (keptPath()) return *keptPath();
  const QString appData = qEnvironmentVariable("APPDATA");
  if (appData.isEmpty()) {
    throw StorageError(QStringLiteral("APPDATA environment variable not found"));
  }
  const QString path = QDir::toNativeSeparators(QDir(appData).filePath(
      QStringLiteral("Kovlen Sarl-s/Kovlen/") + QLatin1String(kAutomationConfigFileName)));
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
