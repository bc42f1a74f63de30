#pragma once

#include <QString>

#include <functional>

namespace tirva {

enum class LogLevel { debug, info, warning, error };

// Every log line of the application passes through one replaceable hook. Lines carry their
// bracketed tag or class-name prefix in the text ("AppConfig: ...", "[Recording] ...").
// Never put patient data or secrets into a line: log a length or "[redacted]" instead.
using LogHook = std::function<void(LogLevel, const QString&)>;

// Installs `hook` and answers the previous one. An empty hook restores the console default.
LogHook setLogHook(LogHook hook);

void logLine(LogLevel level, const QString& line);
inline void logDebug(const QString& line) {
  logLine(LogLevel::debug, line);
}
inline void logInfo(const QString& line) {
  logLine(LogLevel::info, line);
}
inline void logWarning(const QString& line) {
  logLine(LogLevel::warning, line);
}
inline void logError(const QString& line) {
  logLine(LogLevel::error, line);
}

// What a log line shows of a text that may carry patient data: "[redacted, N characters]".
inline QString redacted(const QString& text) {
  return QStringLiteral("[redacted, %1 characters]").arg(text.size());
}

}  // namespace tirva
