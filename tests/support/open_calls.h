#pragma once

#include "app/platform/base/manual_clock.h"

#include "tests/support/held_calls.h"
#include "tests/support/run_task.h"

#include <chrono>

namespace tirva::test {

// Ends the calls a case left open, on the test clock: the held ones go on, and time moves past
// the longest limit of any call, so that a call still waiting for its answer ends with its
// time-out now instead of resuming in the next case of the process, against the destroyed
// clock and stand-ins of this case's fixture. For a fixture whose calls may outlive their page;
// answers whether no call is left waiting at `held`.
inline bool endOpenCalls(ManualClock& clock, HeldCalls* held = nullptr) {
  if (held) held->release();
  clock.advance(std::chrono::hours(1));
  return !held || waitUntil([&] { return held->waiting() == 0; });
}

}  // namespace tirva::test
