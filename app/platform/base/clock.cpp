/*
 * Implements the clock over QTimer for delays, QDateTime for wall time and QElapsedTimer for
 * measured time. singleShot and sleep build on the virtual createTimer alone, so another Clock
 * gets them by supplying its own timers.
 */
#include "app/platform/base/clock.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

class QtClockTimer final : public ClockTimer {
public:
  QtClockTimer() { connect(&timer_, &QTimer::timeout, this, &ClockTimer::timeout); }
  void start(std::chrono::milliseconds interval, bool singleShot) override {
    timer_.setSingleShot(singleShot);
    timer_.start(interval);
  }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

private:
  QTimer timer_;
};

}  // namespace

void Clock::singleShot(std::chrono::milliseconds delay, QObject* context,
                       std::function<void()> callback) {
  // The timer owns itself until it fires or its context goes away.
  ClockTimer* timer = createTimer().release();
  // The timer's deletion is deferred, so a timeout can still come after the context is gone; the
  // guard below then skips the callback.
  QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
  QObject::connect(timer, &ClockTimer::timeout, timer,
                   [timer, guard = QPointer<QObject>(context), callback = std::move(callback)] {
                     // Deletion waits for the event loop, so the timer and this lambda's captures
                     // last through the callback.
                     timer->deleteLater();
                     if (guard) callback();
                   });
  timer->start(delay, true);
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay) {
  // The timer lives in the coroutine's frame and so lasts until its timeout resumes the sleep.
  std::unique_ptr<ClockTimer> timer = createTimer();
  timer->start(delay, true);
  co_await qCoro(timer.get(), &ClockTimer::timeout);
}

QtClock::QtClock() {
  monotonic_.start();
}

QDateTime QtClock::now() const {
  return QDateTime::currentDateTime();
}

qint64 QtClock::elapsedMs() const {
  return monotonic_.elapsed();
}

std::unique_ptr<ClockTimer> QtClock::createTimer() {
  return std::make_unique<QtClockTimer>();
}

}  // namespace tirva
