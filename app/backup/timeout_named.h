#pragma once

#include "app/platform/base/errors.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

// Answers the task's outcome; a time-out of the task is rethrown with `message`, the text the
// log lines and callers of the configuration sync know it by.
template <typename T>
QCoro::Task<T> timeoutNamed(QCoro::Task<T> task, QString message) {
  try {
    co_return co_await std::move(task);
  } catch (const TimeoutError&) {
    throw TimeoutError(message);
  }
}

}  // namespace tirva
