/*
 * Supplies the context shared by the process's jobs, built on first use, with a millisecond count
 * that is no calendar time and serves for differences.
 */
#include "native/docfill/jobs/job_context.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

namespace docfill {
namespace {

std::uint64_t tickCount() {
#ifdef _WIN32
  return GetTickCount64();
#else
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
#endif
}

}  // namespace

const JobContext& processJobContext() {
  // `context` refers to `calls`, so `calls` has to be declared first: built before it and
  // destroyed after it.
  static const AutomationCalls calls;
  static const JobContext context{calls, processDesktop(), tickCount};
  return context;
}

}  // namespace docfill
