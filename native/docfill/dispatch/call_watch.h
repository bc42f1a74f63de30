#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace docfill {

// Tells other threads since when the thread it belongs to waits inside a call into the word
// processor, so that a hung call can be given up from outside.
class CallWatch {
public:
  std::optional<std::chrono::steady_clock::time_point> callStartedAt() const;

  void enter() noexcept;
  void leave() noexcept;

private:
  static constexpr std::int64_t kIdle = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> startedTicks_{kIdle};
};

// Makes `watch` the watch of the calling thread (none with nullptr).
void setThreadCallWatch(CallWatch* watch) noexcept;

// Marks one call into the word processor on the calling thread's watch, if it has one.
class WatchedCall {
public:
  WatchedCall() noexcept;
  ~WatchedCall();
  WatchedCall(const WatchedCall&) = delete;
  WatchedCall& operator=(const WatchedCall&) = delete;

private:
  CallWatch* watch_;
};

}  // namespace docfill
