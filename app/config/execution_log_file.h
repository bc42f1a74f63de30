#pragma once

#include <QDateTime>
#include <QString>

namespace tirva {

// Appends one line "[<local ISO time>] <text>" and a line feed to the shared
// "automation_execution.log" (automationLogPath), creating its folder when missing. The
// configuration readers and the automation engine write their lines through it. Throws
// StorageError.
void appendExecutionLogLine(const QDateTime& time, const QString& text);

// A debug line of `source` ("ConversationPage"): "DEBUG [<source>]: <message>" in the shared
// log and in the application's log. A line that cannot be written is only logged as such.
void writeDebugLogLine(const QDateTime& time, const QString& source, const QString& message);

}  // namespace tirva
