/*
 * Passes each distinct pair of a stored item and its error text on only once until a reset: the
 * report is logged at once, then goes to the sink or waits in a list until one is set. All calls
 * share one static state without a lock, so they must not overlap across threads. Separate from
 * this, a helper copies a file under a free name beside it.
 */
#include "app/platform/storage/unreadable_stored_data.h"

#include "app/platform/base/log.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QSet>

#include <utility>

namespace tirva {

namespace {

struct Reports {
  UnreadableStoredData::Sink sink;
  QList<QPair<QString, QString>> waiting;
  QSet<QString> told;  // what and error, once each
};

Reports& reports() {
  static Reports state;
  return state;
}

}  // namespace

void UnreadableStoredData::report(const QString& what, const QString& error) {
  Reports& state = reports();
  const QString key = what + QChar(u'\n') + error;
  if (state.told.contains(key)) return;
  // Entered before the sink runs, so a sink that causes the same report again ends at the check
  // above instead of recursing.
  state.told.insert(key);
  logWarning(QStringLiteral("[STORED_DATA] Unreadable: ") + what + QStringLiteral(": ") + error);
  if (state.sink) {
    state.sink(what, error);
  } else {
    state.waiting.append({what, error});
  }
}

void UnreadableStoredData::setSink(Sink sink) {
  Reports& state = reports();
  state.sink = std::move(sink);
  if (!state.sink) return;
  const QList<QPair<QString, QString>> waiting = std::exchange(state.waiting, {});
  for (const auto& [what, error] : waiting) state.sink(what, error);
}

void UnreadableStoredData::resetForTesting() {
  reports() = Reports{};
}

QString keepUnreadableCopy(const QString& path) {
  QString copy = path + QStringLiteral(".unreadable");
  // With "a.unreadable" and "a.unreadable-2" present, the loop stops at "a.unreadable-3".
  for (int number = 2; QFile::exists(copy); ++number)
    copy = path + QStringLiteral(".unreadable-") + QString::number(number);
  if (!QFile::copy(path, copy)) {
    logError(QStringLiteral("[STORED_DATA] No copy of the unreadable file could be made: ") + path);
    return {};
  }
  return copy;
}

}  // namespace tirva
