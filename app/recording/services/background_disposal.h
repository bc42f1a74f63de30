#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

// Runs `end` on `object` without anyone waiting: the coroutine keeps the object alive until
// that has settled, and a failure becomes `failureLog` followed by the error.
template <typename T, typename End>
void endInBackground(std::shared_ptr<T> object, End end, QString failureLog) {
  if (!object) return;
  [](std::shared_ptr<T> owned, End finish, QString failure) -> QCoro::Task<> {
    try {
      co_await finish(*owned);
    } catch (...) {
      logWarning(failure + describeError(std::current_exception()));
    }
  }(std::move(object), std::move(end), std::move(failureLog));
}

// Disposes `object` in the background (see endInBackground).
template <typename T>
void disposeInBackground(std::shared_ptr<T> object, QString failureLog) {
  endInBackground(
      std::move(object), [](T& owned) { return owned.dispose(); }, std::move(failureLog));
}

}  // namespace tirva
