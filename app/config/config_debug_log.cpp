/*
 * Filters the configuration readers' messages, stamps those that pass and sends them to the
 * execution log file, and some also to the ordinary log. The time comes from a replaceable clock
 * shared by the whole process.
 */
#include "app/config/config_debug_log.h"

#include "app/config/execution_log_file.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

const Clock*& debugClock() {
  static const Clock* clock = nullptr;
  return clock;
}

QDateTime localNow() {
  return debugClock() ? debugClock()->now() : QDateTime::currentDateTime();
}

}  // namespace

// The drop rules run first and win: "Processing group a with value: ERROR" is dropped although it
// contains a marker.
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
  // Whatever the append throws ends here as a warning, so a failed log write can't interrupt the
  // configuration read that called.
  try {
    appendExecutionLogLine(localNow(), QStringLiteral("CONFIG: ") + message);
  } catch (...) {
    logWarning(QStringLiteral("Failed to write debug log: ") +
               describeError(std::current_exception()));
  }
  // Messages kept only for "Warning" or "Failed" go to the file alone.
  if (message.contains(QLatin1String("ERROR")) || message.contains(QLatin1String("loaded:"))) {
    logInfo(QStringLiteral("CONFIG: ") + message);
  }
}

// The pointer is not owned, so the clock must outlive its use here; null brings back the system
// time.
void setConfigDebugClock(const Clock* clock) {
  debugClock() = clock;
}

}  // namespace tirva
