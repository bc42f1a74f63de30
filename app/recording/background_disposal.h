#pragma once

#include "app/platform/errors.h"
#include "app/platform/log.h"

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

// Disposes `object` without anyone waiting: the coroutine keeps it alive until its disposal
// has settled, and a failure becomes `failureLog` followed by the error.
template <typename T>
void disposeInBackground(std::shared_ptr<T> object, QString failureLog) {
  if (!object) return;
  [](std::shared_ptr<T> owned, QString failure) -> QCoro::Task<> {
    try {
      co_await owned->dispose();
    } catch (...) {
      logWarning(failure + describeError(std::current_exception()));
    }
  }(std::move(object), std::move(failureLog));
}

}  // namespace tirva
