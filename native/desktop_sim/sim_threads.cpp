#include "native/desktop_sim/sim_threads.h"

#include <atomic>

namespace desktop_sim {

std::uint32_t currentThreadId() {
  // Far from the small numbers tests give to windows of other programs' threads.
  static std::atomic<std::uint32_t> next{0x1000};
  thread_local const std::uint32_t id = next.fetch_add(4);
  return id;
}

}  // namespace desktop_sim
