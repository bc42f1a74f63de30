/*
 * Measures time as a base plus the time since start(), and drives a periodic callback from a timer
 * of the same clock. The two run separately: stopTicking() silences the callback while elapsed()
 * keeps growing, whereas stop() and reset() end both.
 */
#include "app/recording/session/session_stopwatch.h"

#include "app/platform/base/clock.h"

namespace tirva {

SessionStopwatch::SessionStopwatch(Clock& clock) : clock_(clock), ticks_(clock.createTimer()) {
  QObject::connect(ticks_.get(), &ClockTimer::timeout, [this] {
    if (tick_) tick_();
  });
}

// Defined here because unique_ptr needs the complete ClockTimer to delete it, and the header only
// declares that type.
SessionStopwatch::~SessionStopwatch() = default;

void SessionStopwatch::start(std::chrono::milliseconds base, std::function<void()> tick) {
  base_ = base;
  startedAtMs_ = clock_.elapsedMs();
  tick_ = std::move(tick);
  ticks_->start(kTick, false);
}

void SessionStopwatch::stopTicking() {
  ticks_->stop();
}

std::chrono::milliseconds SessionStopwatch::running() const {
  if (!startedAtMs_) return std::chrono::milliseconds{0};
  return std::chrono::milliseconds{clock_.elapsedMs() - *startedAtMs_};
}

std::chrono::milliseconds SessionStopwatch::elapsed() const {
  return base_ + running();
}

std::chrono::milliseconds SessionStopwatch::stop() {
  // Read before the start mark goes, since running() answers 0 without one. With a base of 60000
  // ms and 5000 ms run this returns 65000; elapsed() then answers 60000 again.
  const std::chrono::milliseconds total = elapsed();
  startedAtMs_.reset();
  ticks_->stop();
  return total;
}

void SessionStopwatch::reset() {
  ticks_->stop();
  startedAtMs_.reset();
  base_ = std::chrono::milliseconds{0};
}

}  // namespace tirva
