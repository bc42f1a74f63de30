#include "app/config/config_debug_log.h"

#include "app/config/automation_config_path.h"
#include "app/core/local_time_text.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

namespace {

const Clock*& debugClock() {
  static const Clock* clock = nullptr;
  return clock;
}

QDateTime localNow() {
  return debugClock() ? debugClock()->now() : QDateTime::currentDateTime();
}

void appendLine(const QString& path, const QByteArray& line) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
    throw StorageError(QStringLiteral("Cannot append to ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
}

}  // namespace

bool isImportantConfigMessage(const QString& message) {
  if (message.contains(QLatin1String("Loading groupConfigs"))) return false;
  if (message.contains(QLatin1String("Found ")) &&
      message.contains(QLatin1String("group configs to load"))) {
    return false;
  }
  if (message.contains(QLatin1String("Processing group ")) &&
      message.contains(QLatin1String("with value:"))) {
    return false;
  }
  for (const char* marker : {"loaded:", "ERROR", "Warning", "Failed"}) {
    if (message.contains(QLatin1String(marker))) return true;
  }
  return false;
}

void logConfigDebug(const QString& message) {
  if (!isImportantConfigMessage(message)) return;
  try {
    const QString stamp = localIsoTime(localNow());
    appendLine(automationLogPath(),
               (u'[' + stamp + QStringLiteral("] CONFIG: ") + message + u'\n').toUtf8());
  } catch (...) {
    logWarning(QStringLiteral("Failed to write debug log: ") +
               describeError(std::current_exception()));
  }
  if (message.contains(QLatin1String("ERROR")) || message.contains(QLatin1String("loaded:"))) {
    logInfo(QStringLiteral("CONFIG: ") + message);
  }
}

void setConfigDebugClock(const Clock* clock) {
  debugClock() = clock;
}

}  // namespace tirva
