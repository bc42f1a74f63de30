#pragma once

#include <QString>

namespace tirva {

class Clock;

// The configuration readers' debug log. Important messages are appended as
// "[<local ISO time>] CONFIG: <message>" to "automation_execution.log" in the application-support
// folder; those with "ERROR" or "loaded:" also go to the ordinary log as "CONFIG: <message>".
void logConfigDebug(const QString& message);

// Whether logConfigDebug keeps `message` (progress chatter of the group reader is dropped).
bool isImportantConfigMessage(const QString& message);

// The clock that stamps the lines; the system clock until start-up or a test sets one.
void setConfigDebugClock(const Clock* clock);

}  // namespace tirva
