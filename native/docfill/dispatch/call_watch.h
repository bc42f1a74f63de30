#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace docfill {

// Tells other threads since when the thread it belongs to waits inside a call into the word
// processor, so that a hung call can be given up from outside; and tells the thread when its
// current job was given up, so that the job makes no further call.
class CallWatch {
public:
  std::optional<std::chrono::steady_clock::time_point> callStartedAt() const;

  void enter() noexcept;
  void leave() noexcept;

  void giveUpJob() noexcept { jobGivenUp_.store(true, std::memory_order_release); }
  // The next job starts afresh.
  void resetJob() noexcept { jobGivenUp_.store(false, std::memory_order_release); }
  bool jobGivenUp() const noexcept { return jobGivenUp_.load(std::memory_order_acquire); }

private:
  static constexpr std::int64_t kIdle = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> startedTicks_{kIdle};
  std::atomic<bool> jobGivenUp_{false};
};

// Makes `watch` the watch of the calling thread (none with nullptr).
void setThreadCallWatch(CallWatch* watch) noexcept;

// Whether the job on the calling thread was given up: its calls must not reach the word
// processor any more. False on a thread without a watch.
bool threadJobGivenUp() noexcept;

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
