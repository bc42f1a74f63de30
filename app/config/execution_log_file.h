#pragma once

#include <QDateTime>
#include <QString>

namespace tirva {

// Appends one line "[<local ISO time>] <text>" and a line feed to the shared
// "automation_execution.log" (automationLogPath), creating its folder when missing. The
// configuration readers and the automation engine write their lines through it. Throws
// StorageError.
void appendExecutionLogLine(const QDateTime& time, const QString& text);

}  // namespace tirva
