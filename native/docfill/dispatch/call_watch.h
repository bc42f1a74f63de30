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

  // Sequentially consistent with beginChanges: of a give-up and a job beginning its changes at
  // the same time, at least one side sees the other.
  void giveUpJob() noexcept { jobGivenUp_.store(true); }
  // The next job starts afresh.
  void resetJob() noexcept {
    jobGivenUp_.store(false, std::memory_order_release);
    changesBegun_.store(false, std::memory_order_release);
  }
  bool jobGivenUp() const noexcept { return jobGivenUp_.load(); }

  // From here on the job may change the word processor's state, so a hang leaves it unknown;
  // before, a hung job has changed nothing.
  void beginChanges() noexcept { changesBegun_.store(true); }
  bool changesBegun() const noexcept { return changesBegun_.load(); }

private:
  static constexpr std::int64_t kIdle = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> startedTicks_{kIdle};
  std::atomic<bool> jobGivenUp_{false};
  std::atomic<bool> changesBegun_{false};
};

// Makes `watch` the watch of the calling thread (none with nullptr).
void setThreadCallWatch(CallWatch* watch) noexcept;

// Whether the job on the calling thread was given up: its calls must not reach the word
// processor any more, except inside a ClosingCalls scope. False on a thread without a watch.
bool threadJobGivenUp() noexcept;

// Marks the calling thread's job as one that may have changed the word processor
// (CallWatch::beginChanges), if the thread has a watch.
void beginThreadChanges() noexcept;

// The calls of its scope reach the word processor also after the job was given up: those that
// put it back as the job found it (ending the undo record, the undo of a partial change, screen
// updating on again), which would otherwise stay undone once the hung call came back.
class ClosingCalls {
public:
  ClosingCalls() noexcept;
  ~ClosingCalls();
  ClosingCalls(const ClosingCalls&) = delete;
  ClosingCalls& operator=(const ClosingCalls&) = delete;
};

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
