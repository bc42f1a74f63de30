/*
 * Collects raw return addresses with backtrace, at most 64 callers deep.
 */
#include "app/platform/base/stack_trace.h"

#include <execinfo.h>

namespace tirva {

namespace {

constexpr int kMaxFrames = 64;

}  // namespace

// Kept out of line so that frame 0 is this function's own and can be dropped.
[[gnu::noinline]] StackAddresses captureStack() {
  void* frames[kMaxFrames + 1];
  const int count = ::backtrace(frames, kMaxFrames + 1);
  if (count <= 1) return {};
  return StackAddresses(frames + 1, frames + count);
}

}  // namespace tirva
