#pragma once

#include <QFuture>
#include <QList>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace tirva {

// Records per worker task: below this a batch is answered on the calling thread, since handing
// a few records to a worker costs more than computing them.
inline constexpr qsizetype kParallelChunk = 512;

// `work(i)` for every index below `count`, answered in index order. A large batch is split into
// consecutive chunks computed on worker threads while the caller's event loop goes on; a small
// one is computed at once. `work` must not throw and must share nothing mutable: each worker
// gets its own copy, so it holds its inputs by value or through a shared pointer to constants.
// Callers name `work` and await the answer at once: it is read by reference until every worker
// has its copy (a lambda temporary in the awaiting expression is destroyed twice by GCC 12).
template <typename T, typename Work>
QCoro::Task<QList<T>> mapInParallel(qsizetype count, const Work& work) {
  const qsizetype workers = std::min<qsizetype>(std::max(1, QThread::idealThreadCount()),
                                                (count + kParallelChunk - 1) / kParallelChunk);
  if (workers <= 1) {
    QList<T> results;
    results.reserve(count);
    for (qsizetype i = 0; i < count; ++i) results.append(work(i));
    co_return results;
  }
  // Every worker writes only its own range of the one list; the list outlives them all.
  auto results = std::make_shared<QList<T>>(count);
  T* const out = results->data();
  const qsizetype chunk = (count + workers - 1) / workers;
  QList<QFuture<void>> running;
  for (qsizetype begin = 0; begin < count; begin += chunk) {
    const qsizetype end = std::min(count, begin + chunk);
    running.append(QtConcurrent::run([work, results, out, begin, end] {
      for (qsizetype i = begin; i < end; ++i) out[i] = work(i);
    }));
  }
  for (QFuture<void>& part : running) co_await part;
  co_return std::move(*results);
}

}  // namespace tirva
