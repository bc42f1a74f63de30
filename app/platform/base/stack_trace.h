#pragma once

#include <vector>

namespace tirva {

// Return addresses of the calling thread's stack, innermost first. Cheap enough for an error's
// construction; turning them into names happens only when a report is made.
using StackAddresses = std::vector<void*>;

// The stack of the caller of this function (this function's own frame is left out).
StackAddresses captureStack();

}  // namespace tirva
