#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace tirva::test {

// Runs the event loop until `task` finishes and answers its result (or rethrows its error).
// `bound` is a real-time safety net against a hung test, not a product delay: a test that
// reaches it fails.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  QEventLoop loop;
  bool finished = false;
  std::exception_ptr error;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  auto runner = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        result = co_await std::move(task);
      }
    } catch (...) {
      error = std::current_exception();
    }
    finished = true;
    loop.quit();
  };
  auto running = runner();
  if (!finished) {
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!finished) {
    ADD_FAILURE() << "task did not finish within " << bound.count() << " ms";
    throw std::runtime_error("task did not finish in time");
  }
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Processes events until `condition` holds or `bound` passes; answers whether it holds.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(bound, &loop, &QEventLoop::quit);
  if (!condition()) loop.exec();
  return condition();
}

}  // namespace tirva::test
