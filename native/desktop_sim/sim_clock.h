#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// The simulated desktop's time: what its users sleep on, wait on and stamp with.
namespace desktop_sim {

// Real time until a test switches to virtual time. In virtual time the clock moves only when a
// thread sleeps or waits on it, or a test advances it, and then in steps: to the next wake time
// of a follower or the next scheduled action, never past one of them. Followers are background
// threads (registered before they start): their sleeps wait until the time reaches them, and
// every step waits until each follower that woke has gone back to sleep or ended, so a run
// samples exactly as often as its sleeps say. Any other thread's sleep moves the time itself.
class Clock {
public:
  // A background thread's membership; the thread adopts it first thing and drops it at its end.
  class Follower {
  public:
    Follower(Follower&& other) noexcept;
    Follower& operator=(Follower&&) = delete;
    ~Follower();
    // Makes the calling thread this follower.
    void adopt();

  private:
    friend class Clock;
    explicit Follower(Clock* clock) : clock_(clock) {}
    Clock* clock_;
  };

  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // From now on time is virtual: it starts at 0 ms, and the wall time at `wallTimeMs` (Unix
  // milliseconds). Switch before any follower starts.
  void useVirtualTime(std::int64_t wallTimeMs);
  // Back to real time; every sleeping follower wakes; scheduled actions are dropped.
  void reset();
  bool isVirtual() const;

  // Milliseconds since the clock started (in virtual time: since the switch).
  std::int64_t nowMs() const;
  // Unix milliseconds.
  std::int64_t wallTimeMs() const;

  void sleepFor(std::int64_t ms);
  // Waits until `condition` holds or `limitMs` have passed; answers whether it held. The
  // condition is checked after every step of virtual time, and in real time every millisecond
  // and on notify().
  bool waitFor(std::int64_t limitMs, const std::function<bool()>& condition);
  void notify();

  // Virtual time only: runs the action on the thread that moves the time to `timeMs`.
  void at(std::int64_t timeMs, std::function<void()> action);
  void advance(std::int64_t ms);
  // Waits (at most a few seconds of real time) until every follower sleeps or has ended.
  void settle();

  // Registers a follower that counts as running until it sleeps.
  Follower follower();
  std::size_t sleepingFollowers() const;

private:
  using Lock = std::unique_lock<std::mutex>;

  void followerSleep(Lock& lock, std::int64_t ms);
  void settleLocked(Lock& lock);
  // Wakes the due followers and runs the due actions (without the lock); answers whether
  // anything was due.
  bool processDue(Lock& lock);
  std::int64_t nextEventLocked(std::int64_t limit) const;
  void moveTo(std::int64_t target);
  void followerEnded();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool virtual_ = false;
  std::int64_t now_ = 0;
  std::int64_t wallBase_ = 0;
  std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  std::multimap<std::int64_t, std::function<void()>> actions_;
  // Sleeping followers: ticket to wake time. A step that reaches a wake time removes the ticket
  // and counts the follower as running again.
  std::map<std::uint64_t, std::int64_t> sleeping_;
  std::uint64_t nextTicket_ = 1;
  int runningFollowers_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace desktop_sim
