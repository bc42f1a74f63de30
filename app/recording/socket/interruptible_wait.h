#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/clock.h"

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

// Waits on the clock that an owner can cut short when it ends for good. Once interrupted,
// the running wait and every later one answer false at once, and no timer stays behind.
class InterruptibleWait {
public:
  explicit InterruptibleWait(Clock& clock) : clock_(clock) {}
  ~InterruptibleWait() { interrupt(); }

  // True when the whole delay passed, false when interrupted.
  QCoro::Task<bool> wait(std::chrono::milliseconds delay);
  void interrupt();
  bool isInterrupted() const { return interrupted_; }

private:
  void settle(bool elapsed);

  Clock& clock_;
  bool interrupted_ = false;
  std::shared_ptr<Settlement<bool>> pending_;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace tirva
