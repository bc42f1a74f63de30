#include "app/recording/socket/interruptible_wait.h"

namespace tirva {

QCoro::Task<bool> InterruptibleWait::wait(std::chrono::milliseconds delay) {
  if (interrupted_) co_return false;
  if (!timer_) {
    // One timer, reused: a waiter resumed by its signal may start the next wait at once.
    timer_ = clock_.createTimer();
    QObject::connect(timer_.get(), &ClockTimer::timeout, timer_.get(), [this] { settle(true); });
  }
  // One wait at a time: a new one ends the previous one as interrupted.
  settle(false);
  auto settlement = std::make_shared<Settlement<bool>>();
  pending_ = settlement;
  timer_->start(delay, true);
  // Only the settlement is touched after the await: the owner may be gone by then.
  co_return co_await settlement->wait();
}

void InterruptibleWait::settle(bool elapsed) {
  if (std::shared_ptr<Settlement<bool>> pending = std::move(pending_)) pending->setValue(elapsed);
}

void InterruptibleWait::interrupt() {
  interrupted_ = true;
  if (timer_) timer_->stop();
  settle(false);
}

}  // namespace tirva
