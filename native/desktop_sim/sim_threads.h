#pragma once

#include <cstdint>

namespace desktop_sim {

// The calling thread's id as the simulated desktop numbers threads (GetCurrentThreadId): never
// 0, the same for the thread's whole life, never reused.
std::uint32_t currentThreadId();

}  // namespace desktop_sim
