/*
 * Writes time-stamped lines to the shared automation log, opening and closing the file for each
 * line; the debug variant builds on the throwing one and absorbs its failure.
 */
#include "app/config/execution_log_file.h"

#include "app/config/automation_config_path.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

void appendExecutionLogLine(const QDateTime& time, const QString& text) {
  const QString path = automationLogPath();
  // Encoded before writing because the check below compares byte counts: "ü" is one character but
  // two bytes.
  const QByteArray line =
      (u'[' + localIsoTime(time) + QStringLiteral("] ") + text + u'\n').toUtf8();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
    throw StorageError(QStringLiteral("Cannot append to ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
}

void writeDebugLogLine(const QDateTime& time, const QString& source, const QString& message) {
  const QString line = QStringLiteral("DEBUG [") + source + QStringLiteral("]: ") + message;
  try {
    appendExecutionLogLine(time, line);
  } catch (...) {
    // Swallowed here so that a full or locked disk cannot interrupt the caller's work.
    logWarning(QStringLiteral("Failed to write debug log: ") +
               describeError(std::current_exception()));
  }
  logInfo(line);
}

}  // namespace tirva
