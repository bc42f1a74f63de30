#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

// A timer created by a Clock. It fires `timeout` once (single shot) or every interval.
class ClockTimer : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  virtual void start(std::chrono::milliseconds interval, bool singleShot = true) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

signals:
  void timeout();
};

// The one source of time. Every delay, debounce, time limit, retry back-off and period of the
// application goes through a Clock, so tests can drive time with ManualClock.
class Clock {
public:
  virtual ~Clock() = default;

  // Wall-clock time (local time zone).
  virtual QDateTime now() const = 0;
  // A monotonic reading in milliseconds, for measuring elapsed time.
  virtual qint64 elapsedMs() const = 0;
  virtual std::unique_ptr<ClockTimer> createTimer() = 0;

  // Calls `callback` once after `delay` unless `context` is destroyed first.
  void singleShot(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> callback);

  // Suspends the calling coroutine for `delay`.
  QCoro::Task<> sleep(std::chrono::milliseconds delay);
};

// Production clock over QTimer and the system clock.
class QtClock final : public Clock {
public:
  QtClock();
  QDateTime now() const override;
  qint64 elapsedMs() const override;
  std::unique_ptr<ClockTimer> createTimer() override;

private:
  QElapsedTimer monotonic_;
};

}  // namespace tirva
