#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace tirva {

// Runs `work` on `pool` (Qt's own by default) and answers its result on the calling thread,
// rethrowing what it threw. `work` must own everything it touches (plain values, copied in): it
// shares no memory with the UI thread. `work` and what it holds are freed on the worker; the
// result is moved to the caller, never copied, so a large one costs the calling thread nothing
// but its own use. Name the task before awaiting it: GCC 12 destroys a lambda temporary of the
// awaiting expression twice.
template <typename Work>
auto runOffThread(Work work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work>> {
  using Result = std::invoke_result_t<Work>;
  using Outcome = std::variant<std::exception_ptr, std::shared_ptr<Result>>;
  QFuture<Outcome> future = QtConcurrent::run(pool, [work = std::move(work)]() -> Outcome {
    try {
      return Outcome(std::in_place_index<1>, std::make_shared<Result>(work()));
    } catch (...) {
      return Outcome(std::in_place_index<0>, std::current_exception());
    }
  });
  Outcome outcome = co_await future;
  if (outcome.index() == 0) std::rethrow_exception(std::get<0>(outcome));
  co_return std::move(*std::get<1>(outcome));
}

}  // namespace tirva
