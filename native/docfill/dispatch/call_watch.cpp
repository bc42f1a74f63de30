/*
 * Keeps for each thread a pointer to its current watch and a count of open closing scopes, and
 * lets the lifetime of a WatchedCall stamp and clear the start time that callStartedAt reads.
 * setThreadCallWatch has to run on the thread first; without a watch the marking does nothing and
 * the job counts as not given up.
 */
#include "native/docfill/dispatch/call_watch.h"

namespace docfill {
namespace {

thread_local CallWatch* threadWatch = nullptr;
// A count, so that the end of a nested scope leaves the outer one in force.
thread_local int closingScopes = 0;

}  // namespace

std::optional<std::chrono::steady_clock::time_point> CallWatch::callStartedAt() const {
  const std::int64_t ticks = startedTicks_.load(std::memory_order_acquire);
  if (ticks == kIdle) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

void CallWatch::enter() noexcept {
  startedTicks_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                      std::memory_order_release);
}

void CallWatch::leave() noexcept {
  startedTicks_.store(kIdle, std::memory_order_release);
}

void setThreadCallWatch(CallWatch* watch) noexcept {
  threadWatch = watch;
}

bool threadJobGivenUp() noexcept {
  return threadWatch && threadWatch->jobGivenUp() && closingScopes == 0;
}

void beginThreadChanges() noexcept {
  if (threadWatch) threadWatch->beginChanges();
}

ClosingCalls::ClosingCalls() noexcept {
  ++closingScopes;
}

ClosingCalls::~ClosingCalls() {
  --closingScopes;
}

// Keeps the pointer, so that the destructor leaves the same watch even if the thread's watch was
// replaced meanwhile.
WatchedCall::WatchedCall() noexcept : watch_(threadWatch) {
  if (watch_) watch_->enter();
}

WatchedCall::~WatchedCall() {
  if (watch_) watch_->leave();
}

}  // namespace docfill
