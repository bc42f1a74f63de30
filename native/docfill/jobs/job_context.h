#pragma once

#include "native/docfill/dispatch/automation_calls.h"
#include "native/docfill/instances/word_desktop.h"

#include <cstdint>
#include <functional>

namespace docfill {

// What a job works with: the late-bound calls, the desktop it finds the word processor on and
// a monotonic millisecond counter (for "elapsed_ms").
struct JobContext {
  const AutomationCalls& calls;
  WordDesktop& desktop;
  std::function<std::uint64_t()> milliseconds;
};

// The process's own: calls that really sleep, the process's desktop, the system's tick count.
const JobContext& processJobContext();

}  // namespace docfill
