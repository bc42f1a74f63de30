/*
 * Runs a clock either in real time or in virtual time, which stands still until a sleep, a wait or
 * an advance moves it. Virtual time jumps from one event to the next, an event being a follower's
 * wake-up or a scheduled action. Before each jump the moving thread waits for the follower threads
 * to go to sleep, so their work is done at the time it belongs to. One mutex guards the state, and
 * one condition variable announces its changes.
 */
#include "native/desktop_sim/sim_clock.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

namespace desktop_sim {

namespace {

// How long a step waits in real time for followers that do not go back to sleep (a follower
// blocked elsewhere); the step then goes on without them.
constexpr auto kSettleLimit = std::chrono::seconds(5);
constexpr auto kRealTimePoll = std::chrono::milliseconds(1);
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Set per thread by adopt(), so that sleepFor can tell a follower, which only waits, from a thread
// that moves the time.
thread_local const Clock* followedClock = nullptr;

}  // namespace

Clock::Follower::Follower(Follower&& other) noexcept : clock_(other.clock_) {
  // The moved-from follower must not report its end too, or the running count would drop twice.
  other.clock_ = nullptr;
}

Clock::Follower::~Follower() {
  if (!clock_) return;
  if (followedClock == clock_) followedClock = nullptr;
  clock_->followerEnded();
}

void Clock::Follower::adopt() {
  followedClock = clock_;
}

void Clock::useVirtualTime(std::int64_t wallTimeMs) {
  std::lock_guard lock(mutex_);
  virtual_ = true;
  now_ = 0;
  wallBase_ = wallTimeMs;
}

void Clock::reset() {
  std::lock_guard lock(mutex_);
  virtual_ = false;
  now_ = 0;
  wallBase_ = 0;
  realStart_ = std::chrono::steady_clock::now();
  actions_.clear();
  // Sleepers count as running again before they are dropped, because each of them still lowers the
  // count when it sleeps again or ends.
  runningFollowers_ += static_cast<int>(sleeping_.size());
  sleeping_.clear();
  ++generation_;
  changed_.notify_all();
}

bool Clock::isVirtual() const {
  std::lock_guard lock(mutex_);
  return virtual_;
}

std::int64_t Clock::nowMs() const {
  std::lock_guard lock(mutex_);
  if (virtual_) return now_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               realStart_)
      .count();
}

std::int64_t Clock::wallTimeMs() const {
  std::lock_guard lock(mutex_);
  if (virtual_) return wallBase_ + now_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Clock::sleepFor(std::int64_t ms) {
  ms = std::max<std::int64_t>(ms, 0);
  Lock lock(mutex_);
  if (!virtual_) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  if (followedClock == this) {
    followerSleep(lock, ms);
    return;
  }
  // The lock is released first because moveTo takes it itself.
  const std::int64_t target = now_ + ms;
  lock.unlock();
  moveTo(target);
}

void Clock::followerSleep(Lock& lock, std::int64_t ms) {
  const std::uint64_t ticket = nextTicket_++;
  const std::uint64_t generation = generation_;
  sleeping_[ticket] = now_ + ms;
  --runningFollowers_;
  changed_.notify_all();
  // Waits until processDue or reset removes the ticket; a new generation also ends the sleep.
  changed_.wait(lock, [&] { return !sleeping_.contains(ticket) || generation_ != generation; });
}

void Clock::settle() {
  Lock lock(mutex_);
  settleLocked(lock);
}

void Clock::settleLocked(Lock& lock) {
  changed_.wait_for(lock, kSettleLimit, [this] { return !virtual_ || runningFollowers_ <= 0; });
}

std::int64_t Clock::nextEventLocked(std::int64_t limit) const {
  std::int64_t next = limit;
  for (const auto& [ticket, wake] : sleeping_) next = std::min(next, wake);
  if (!actions_.empty()) next = std::min(next, actions_.begin()->first);
  return next;
}

bool Clock::processDue(Lock& lock) {
  bool woke = false;
  for (auto it = sleeping_.begin(); it != sleeping_.end();) {
    if (it->second > now_) {
      ++it;
      continue;
    }
    it = sleeping_.erase(it);
    // Counted here by the waking thread, not by the sleeper, so the next settle already waits for
    // a follower whose thread has yet to resume.
    ++runningFollowers_;
    woke = true;
  }
  if (woke) changed_.notify_all();
  std::vector<std::function<void()>> due;
  while (!actions_.empty() && actions_.begin()->first <= now_) {
    due.push_back(std::move(actions_.begin()->second));
    actions_.erase(actions_.begin());
  }
  if (due.empty()) return woke;
  // Actions run unlocked, as they may call the clock, for instance to schedule another action.
  lock.unlock();
  for (const auto& action : due) action();
  lock.lock();
  return true;
}

void Clock::moveTo(std::int64_t target) {
  Lock lock(mutex_);
  while (virtual_) {
    settleLocked(lock);
    if (processDue(lock)) continue;
    if (now_ >= target) return;
    // With the time at 0, a target of 100, a sleeper due at 30 and an action at 50, the stops are
    // 30, 50 and 100.
    now_ = std::min(target, nextEventLocked(kNever));
  }
}

bool Clock::waitFor(std::int64_t limitMs, const std::function<bool()>& condition) {
  Lock lock(mutex_);
  if (!virtual_) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (true) {
      lock.unlock();
      if (condition()) return true;
      lock.lock();
      if (std::chrono::steady_clock::now() >= deadline) return false;
      changed_.wait_for(lock, kRealTimePoll);
    }
  }
  const std::int64_t deadline = now_ + std::max<std::int64_t>(limitMs, 0);
  while (true) {
    settleLocked(lock);
    if (processDue(lock)) continue;
    // The condition runs unlocked, so it may read the clock.
    lock.unlock();
    const bool held = condition();
    lock.lock();
    if (held) return true;
    if (now_ >= deadline || !virtual_) return false;
    // Reaching the deadline leads to one more round, so the condition is still checked at that
    // time before the wait fails.
    now_ = nextEventLocked(deadline);
  }
}

void Clock::notify() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void Clock::at(std::int64_t timeMs, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  actions_.emplace(timeMs, std::move(action));
}

void Clock::advance(std::int64_t ms) {
  moveTo(nowMs() + std::max<std::int64_t>(ms, 0));
}

Clock::Follower Clock::follower() {
  std::lock_guard lock(mutex_);
  // A follower counts as running from its creation, so the time holds for it even before its
  // thread starts, up to the settle limit.
  ++runningFollowers_;
  return Follower(this);
}

void Clock::followerEnded() {
  std::lock_guard lock(mutex_);
  --runningFollowers_;
  changed_.notify_all();
}

std::size_t Clock::sleepingFollowers() const {
  std::lock_guard lock(mutex_);
  return sleeping_.size();
}

}  // namespace desktop_sim
