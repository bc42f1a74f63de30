/*
 * Scans a text for "[[...]]" spans and compares two texts by walking both span lists in step. The
 * text between spans must be equal; a changed span is judged on its inner text.
 */
#include "app/recording/template_markers.h"

namespace tirva {

QList<Placeholder> findPlaceholders(const QString& text) {
  QList<Placeholder> found;
  qsizetype from = 0;
  while (true) {
    const qsizetype open = text.indexOf(QStringLiteral("[["), from);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QStringLiteral("]]"), open + 2);
    if (close < 0) break;
    // In "a[[b]]c" open is 1 and close is 4, so the span runs from 1 to 6 with the inner text "b".
    found.append({open, close + 2, text.mid(open + 2, close - open - 2)});
    from = close + 2;
  }
  return found;
}

bool preservesTemplateMarkers(const QString& current, const QString& next) {
  const QString a = current.trimmed();
  const QString b = next.trimmed();
  if (a == b) return true;
  const QList<Placeholder> ours = findPlaceholders(a);
  if (ours.isEmpty()) return false;
  const QList<Placeholder> theirs = findPlaceholders(b);
  if (ours.size() != theirs.size()) return false;
  qsizetype posA = 0;
  qsizetype posB = 0;
  for (qsizetype i = 0; i < ours.size(); ++i) {
    const Placeholder& mine = ours[i];
    const Placeholder& other = theirs[i];
    if (a.mid(posA, mine.start - posA) != b.mid(posB, other.start - posB)) return false;
    posA = mine.end;
    posB = other.end;
    if (mine.inner == other.inner) continue;
    QString lead = mine.inner;
    while (!lead.isEmpty() && lead.front().isSpace()) lead.remove(0, 1);
    // Tested before the "=" rule, so even a filled value can't replace a "g:" marker.
    if (lead.startsWith(QStringLiteral("g:"))) return false;
    if (other.inner.startsWith(u'=')) continue;
    if (!preservesTemplateMarkers(mine.inner, other.inner)) return false;
  }
  return a.mid(posA) == b.mid(posB);
}

}  // namespace tirva
