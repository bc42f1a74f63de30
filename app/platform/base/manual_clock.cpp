/*
 * Simulates time for timers: elapsedMs_ is the current time, and only advance moves it. Timers
 * register with the clock by raw pointer when constructed and leave when destroyed. advance picks
 * the earliest due timer, moves time to it and fires it, and repeats this until none is due up to
 * the target.
 */
#include "app/platform/base/manual_clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace tirva {

class ManualClockTimer final : public ClockTimer {
public:
  explicit ManualClockTimer(ManualClock* clock) : clock_(clock) { clock_->attach(this); }
  ~ManualClockTimer() override {
    if (clock_) clock_->detach(this);
  }

  void start(std::chrono::milliseconds interval, bool singleShot) override {
    interval_ = std::max<qint64>(0, interval.count());
    singleShot_ = singleShot;
    dueMs_ = clock_ ? clock_->elapsedMs() + interval_ : 0;
    active_ = true;
    // A restarted timer takes a new number and so goes behind others due at the same moment.
    sequence_ = nextSequence_++;
  }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }

  void fire() {
    if (singleShot_) {
      active_ = false;
    } else {
      // Counts on from the due time, not from a late firing, so 100 ms gives 100, 200, 300. The
      // minimum of 1 keeps a zero interval from firing forever within one advance.
      dueMs_ += std::max<qint64>(1, interval_);
    }
    // Comes last, so that a handler which stops or restarts the timer has the final word on its
    // state.
    emit timeout();
  }

  ManualClock* clock_;
  qint64 interval_ = 0;
  qint64 dueMs_ = 0;
  bool singleShot_ = true;
  bool active_ = false;
  quint64 sequence_ = 0;
  static inline quint64 nextSequence_ = 0;
};

ManualClock::ManualClock(QDateTime start) : start_(std::move(start)) {}

ManualClock::~ManualClock() {
  // A timer may outlive its clock; the null pointer keeps its destructor from calling detach.
  for (ManualClockTimer* timer : timers_) timer->clock_ = nullptr;
}

QDateTime ManualClock::now() const {
  return start_.addMSecs(elapsedMs_);
}

qint64 ManualClock::elapsedMs() const {
  return elapsedMs_;
}

std::unique_ptr<ClockTimer> ManualClock::createTimer() {
  return std::make_unique<ManualClockTimer>(this);
}

void ManualClock::attach(ManualClockTimer* timer) {
  timers_.push_back(timer);
}

void ManualClock::detach(ManualClockTimer* timer) {
  std::erase(timers_, timer);
}

void ManualClock::advance(std::chrono::milliseconds step) {
  const qint64 target = elapsedMs_ + std::max<qint64>(0, step.count());
  QCoreApplication::processEvents();
  for (;;) {
    // The earliest due timer; ties fire in the order they were started.
    ManualClockTimer* next = nullptr;
    // Scanned afresh after each firing, since a handler may have started, stopped or destroyed
    // timers.
    for (ManualClockTimer* timer : timers_) {
      if (!timer->active_ || timer->dueMs_ + latenessMs_ > target) continue;
      if (!next || timer->dueMs_ < next->dueMs_ ||
          (timer->dueMs_ == next->dueMs_ && timer->sequence_ < next->sequence_)) {
        next = timer;
      }
    }
    if (!next) break;
    // Due at 100 with a lateness of 20 fires at 120. The maximum keeps time from running backwards
    // when the lateness was lowered meanwhile.
    elapsedMs_ = std::max(elapsedMs_, next->dueMs_ + latenessMs_);
    next->fire();
    QCoreApplication::processEvents();
  }
  elapsedMs_ = target;
  QCoreApplication::processEvents();
}

int ManualClock::activeTimerCount() const {
  return static_cast<int>(std::count_if(timers_.begin(), timers_.end(),
                                        [](const ManualClockTimer* t) { return t->active_; }));
}

}  // namespace tirva
