/*
 * Sends log lines through one process-wide hook, which starts as a writer to stderr.
 */
#include "app/platform/base/log.h"

#include <cstdio>

namespace tirva {

namespace {

void consoleHook(LogLevel level, const QString& line) {
  // Indexed by the numeric value of LogLevel, so the order must follow the enum: warning is 2 and
  // picks the third name.
  static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
  std::fprintf(stderr, "[%s] %s\n", kNames[static_cast<int>(level)], line.toUtf8().constData());
}

LogHook& currentHook() {
  static LogHook hook = consoleHook;
  return hook;
}

}  // namespace

LogHook setLogHook(LogHook hook) {
  LogHook previous = std::move(currentHook());
  currentHook() = hook ? std::move(hook) : LogHook(consoleHook);
  return previous;
}

void logLine(LogLevel level, const QString& line) {
  currentHook()(level, line);
}

}  // namespace tirva
