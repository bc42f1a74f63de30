#pragma once

#include <QList>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>

namespace tirva {

// Records per worker: below this a batch is computed on the calling thread alone, since handing
// a few records to a worker costs more than computing them.
inline constexpr qsizetype kParallelChunk = 512;

// `work(i)` for every index below `count`, answered in index order. A large batch is split into
// consecutive chunks computed on the calling thread and Qt's pool; the call blocks until all are
// done, so it belongs on a worker. `work` is called from several threads at once: it must not
// throw and reads only what nothing changes meanwhile.
template <typename T, typename Work>
QList<T> mapInParallel(qsizetype count, const Work& work) {
  QList<T> results(count);
  T* const out = results.data();
  const qsizetype workers = std::min<qsizetype>(std::max(1, QThread::idealThreadCount()),
                                                (count + kParallelChunk - 1) / kParallelChunk);
  if (workers <= 1) {
    for (qsizetype i = 0; i < count; ++i) out[i] = work(i);
    return results;
  }
  // Every chunk writes only its own range of the one list.
  QList<std::pair<qsizetype, qsizetype>> chunks;
  const qsizetype chunk = (count + workers - 1) / workers;
  for (qsizetype begin = 0; begin < count; begin += chunk)
    chunks.append({begin, std::min(count, begin + chunk)});
  QtConcurrent::blockingMap(chunks, [&work, out](const std::pair<qsizetype, qsizetype>& range) {
    for (qsizetype i = range.first; i < range.second; ++i) out[i] = work(i);
  });
  return results;
}

}  // namespace tirva
