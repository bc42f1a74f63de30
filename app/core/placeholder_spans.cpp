/*
 * Scans a text from left to right and counts bracket depth to pair each opening with its closing.
 */
#include "app/core/placeholder_spans.h"

namespace tirva {

namespace {

bool pairAt(const QString& text, qsizetype at, QChar bracket) {
  return text.at(at) == bracket && text.at(at + 1) == bracket;
}

}  // namespace

QList<PlaceholderSpan> findPlaceholders(const QString& text) {
  QList<PlaceholderSpan> found;
  const qsizetype length = text.size();
  qsizetype from = 0;
  while (true) {
    const qsizetype start = text.indexOf(QStringLiteral("[["), from);
    if (start < 0) break;
    int depth = 1;
    qsizetype cursor = start + 2;
    // Stopping at length - 1 keeps pairAt's read of the following unit in range.
    while (cursor < length - 1 && depth > 0) {
      if (pairAt(text, cursor, u'[')) {
        ++depth;
        cursor += 2;
      } else if (pairAt(text, cursor, u']')) {
        --depth;
        cursor += 2;
      } else {
        ++cursor;
      }
    }
    if (depth != 0) break;
    // For "a[[b]]" start is 1 and cursor 6, so inner is mid(3, 1), "b".
    found.append({start, cursor, text.mid(start + 2, cursor - start - 4)});
    from = cursor;
  }
  return found;
}

}  // namespace tirva
