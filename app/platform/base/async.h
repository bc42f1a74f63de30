#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"

#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace tirva {

// Emits `settled` once when the outcome it guards is known.
class SettleSignal : public QObject {
  Q_OBJECT
signals:
  void settled();
};

// The outcome of one running task, shared by everyone who waits for it.
template <typename T>
class Settlement {
public:
  bool isSettled() const { return settled_; }

  template <typename U = T>
  requires(!std::is_void_v<T>) void setValue(U&& value) {
    if (settled_) return;
    value_.emplace(std::forward<U>(value));
    settle();
  }
  void setDone() requires std::is_void_v<T> {
    if (!settled_) settle();
  }
  void setError(std::exception_ptr error) {
    if (settled_) return;
    error_ = std::move(error);
    settle();
  }

  // Waits for the outcome and answers it (or rethrows its error).
  QCoro::Task<T> wait() {
    if (!settled_) co_await qCoro(&signal_, &SettleSignal::settled);
    if (error_) std::rethrow_exception(error_);
    // A copy for every waiter: QCoro's return_value moves from a non-const lvalue, which
    // would leave the later waiters an emptied value.
    if constexpr (!std::is_void_v<T>) co_return std::as_const(*value_);
  }

private:
  void settle() {
    settled_ = true;
    emit signal_.settled();
  }

  struct Empty {};
  bool settled_ = false;
  std::exception_ptr error_;
  std::conditional_t<std::is_void_v<T>, Empty, std::optional<T>> value_;
  SettleSignal signal_;
};

// Runs `task` to completion in the background and records its outcome in `settlement`.
template <typename T>
QCoro::Task<> settleFrom(QCoro::Task<T> task, std::shared_ptr<Settlement<T>> settlement) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      settlement->setDone();
    } else {
      settlement->setValue(co_await std::move(task));
    }
  } catch (...) {
    settlement->setError(std::current_exception());
  }
}

// Answers the outcome of `task`, or throws TimeoutError("<operation> timed out after N ms")
// when `limit` passes first. The task itself keeps running to its end; whoever owns a
// cancellable resource inside it (a network reply, a socket) aborts it on its own time-out.
template <typename T>
QCoro::Task<T> withTimeout(Clock& clock, std::chrono::milliseconds limit, QCoro::Task<T> task,
                           QString operation) {
  auto settlement = std::make_shared<Settlement<T>>();
  std::unique_ptr<ClockTimer> timer = clock.createTimer();
  QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [settlement, operation, limit] {
    settlement->setError(std::make_exception_ptr(TimeoutError(
        QStringLiteral("%1 timed out after %2 ms").arg(operation).arg(limit.count()))));
  });
  timer->start(limit, true);
  settleFrom(std::move(task), settlement);
  co_return co_await settlement->wait();
}

// Concurrent callers of `run` share one running task: the first starts it, the others wait
// for its outcome. Once it settles, the next call starts a new one.
template <typename T>
class SingleFlight {
public:
  template <typename Factory>
  QCoro::Task<T> run(Factory&& startTask) {
    if (!running_ || running_->isSettled()) {
      running_ = std::make_shared<Settlement<T>>();
      settleFrom<T>(startTask(), running_);
    }
    std::shared_ptr<Settlement<T>> current = running_;
    co_return co_await current->wait();
  }

  bool isRunning() const { return running_ && !running_->isSettled(); }

private:
  std::shared_ptr<Settlement<T>> running_;
};

}  // namespace tirva
