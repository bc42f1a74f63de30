#pragma once

#include "app/crash/crash_event.h"
#include "app/platform/base/stack_trace.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tirva {

// The readable C++ name of a mangled symbol; the symbol itself when it is not a C++ name.
QString demangledName(const char* symbol);

// One line of the C library's stack symbolizer ("module(symbol+0x1f) [0x7f00...]") as a frame:
// the module's path, the demangled function and the address. Nothing when it is no such line.
std::optional<CrashStackFrame> frameFromSymbolLine(const QString& line);

// Frames for lines in stack order (innermost first), in the report's order: outermost first,
// the frame that failed last.
std::vector<CrashStackFrame> framesFromSymbolLines(const QStringList& innermostFirst);

// The frames of a captured stack, in the report's order.
std::vector<CrashStackFrame> framesOf(const StackAddresses& stack);

}  // namespace tirva
