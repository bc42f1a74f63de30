/*
 * Appends timestamped lines to a file whose path is fetched asynchronously. Writing stamps and
 * queues a line; a single drain coroutine empties the queue in order and also takes the lines that
 * arrive while it is suspended.
 */
#include "app/platform/storage/diagnostic_log.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QFile>

namespace tirva {

QString diagnosticLine(const QDateTime& time, const QString& message) {
  return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral(" - ") +
         message + QLatin1Char('\n');
}

FileDiagnosticLog::FileDiagnosticLog(Clock& clock, PathProvider pathProvider)
    : clock_(clock), pathProvider_(std::move(pathProvider)) {}

FileDiagnosticLog::~FileDiagnosticLog() {
  *alive_ = false;
}

void FileDiagnosticLog::write(const QString& message) {
  pending_.append(diagnosticLine(clock_.now(), message));
  // A second drain could overtake one that is still waiting for its path and mix up the order.
  if (!draining_) drain();
}

QCoro::Task<> FileDiagnosticLog::drain() {
  draining_ = true;
  // The log may be destroyed during the wait for the path. These copies live in the coroutine's
  // frame, and members are touched again only after `*alive` is checked.
  std::shared_ptr<bool> alive = alive_;
  PathProvider provider = pathProvider_;
  while (*alive && !pending_.isEmpty()) {
    const QString line = pending_.takeFirst();
    try {
      const QString path = co_await provider();
      if (!*alive) co_return;
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text) ||
          file.write(line.toUtf8()) < 0) {
        throw StorageError(file.errorString());
      }
    } catch (...) {
      logWarning(QStringLiteral("Failed to write to log: ") +
                 describeError(std::current_exception()));
    }
  }
  if (*alive) draining_ = false;
}

}  // namespace tirva
