#pragma once

#include "app/platform/base/clock.h"

#include <vector>

namespace tirva {

class ManualClockTimer;

// A clock that only moves when told to. Tests advance it; due timers fire in order of their
// due time, and the event loop runs between firings so that continuations can schedule more.
class ManualClock final : public Clock {
public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
  ~ManualClock() override;

  QDateTime now() const override;
  qint64 elapsedMs() const override;
  std::unique_ptr<ClockTimer> createTimer() override;

  // Moves time forward by `step`, firing every timer that falls due on the way.
  void advance(std::chrono::milliseconds step);
  // Number of timers currently running; a leak check for disposal tests.
  int activeTimerCount() const;
  // From now on every timer fires `lateness` after it falls due, as on a busy event loop.
  void setTimerLateness(std::chrono::milliseconds lateness) { latenessMs_ = lateness.count(); }

private:
  friend class ManualClockTimer;
  void attach(ManualClockTimer* timer);
  void detach(ManualClockTimer* timer);

  QDateTime start_;
  qint64 elapsedMs_ = 0;
  qint64 latenessMs_ = 0;
  std::vector<ManualClockTimer*> timers_;
};

}  // namespace tirva
