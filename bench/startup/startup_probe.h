#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tirva::bench {

// What a process under the start-up bench prints on its standard output, one line each:
// "<prefix> first-frame <ns>", "<prefix> input-shown <ns>" (CLOCK_MONOTONIC, which the bench
// compares with its own clock at the child's start) and "<prefix> memory <resident> <heap>
// <mapped>" (bytes).
inline constexpr char kProbePrefix[] = "startup-probe";

// Nanoseconds of the system's monotonic clock, the same in every process.
qint64 monotonicNanoseconds();

// Called before the application object exists: from its construction on, watches the process's
// first Qt Quick window. It reports the first frame swapped and the first frame on which a text
// input shows, and, once the process has stayed on that screen for a settle time, its memory;
// then it ends the event loop with status 0 (3 when no input showed within its bound).
void installStartupProbe();

}  // namespace tirva::bench
