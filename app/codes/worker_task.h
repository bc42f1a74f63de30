#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace tirva {

// Runs `work` on a worker thread and answers its value on the caller's thread (or rethrows
// its error there). `work` must share nothing with the caller: it takes plain values and
// answers one.
template <typename T>
QCoro::Task<T> runInWorker(std::function<T()> work) {
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };
  QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)] {
    Outcome outcome;
    try {
      outcome.value.emplace(work());
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  Outcome outcome = co_await future;
  if (outcome.error) std::rethrow_exception(outcome.error);
  T value = std::move(*outcome.value);
  co_return value;
}

}  // namespace tirva
