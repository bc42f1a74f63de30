#pragma once

#include "app/crash/crash_event.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tirva {

// A native crash recorded by the handler below, read back at the next start.
struct NativeCrashReport {
  QString filePath;
  QDateTime time;
  QString exceptionType;   // "SIGSEGV", or the type of the exception that ended the process
  QString exceptionValue;  // not yet scrubbed: an exception's text may carry patient data
  std::vector<CrashStackFrame> frames;  // outermost first, as reports list them

  bool operator==(const NativeCrashReport&) const = default;
};

// Records fatal signals (segmentation fault, abort, bus error, arithmetic error, illegal
// instruction) and std::terminate (an unhandled exception) as one small report file in
// `folder`, then lets the process end as it would have. Each report is a file "*.crash".
void installNativeCrashHandler(const QString& folder);

// Writes one report into `folder` with the symbol line of each of `frames` (innermost first);
// async-signal-safe (only open, write, backtrace_symbols_fd, rename, close and getpid), so the
// signal handler can call it. Answers whether the report was written.
bool writeNativeCrashReport(const char* folder, const char* type, const char* value,
                            long long unixSeconds, void* const* frames = nullptr,
                            int frameCount = 0);

// Reads a report file; nothing when it is not one.
std::optional<NativeCrashReport> readNativeCrashReport(const QString& filePath);

}  // namespace tirva
