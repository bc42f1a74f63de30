/*
 * Walks the markers of both texts in step, compares the text between them and recurses into a
 * changed marker.
 */
#include "app/recording/form/template_markers.h"

namespace tirva {

bool preservesTemplateMarkers(const QString& current, const QString& next) {
  const QString a = current.trimmed();
  const QString b = next.trimmed();
  if (a == b) return true;
  const QList<PlaceholderSpan> ours = findPlaceholders(a);
  if (ours.isEmpty()) return false;
  const QList<PlaceholderSpan> theirs = findPlaceholders(b);
  if (ours.size() != theirs.size()) return false;
  qsizetype posA = 0;
  qsizetype posB = 0;
  for (qsizetype i = 0; i < ours.size(); ++i) {
    const PlaceholderSpan& mine = ours[i];
    const PlaceholderSpan& other = theirs[i];
    // Each text keeps its own position, because a filled marker may be longer or shorter than the
    // one it replaces.
    if (a.mid(posA, mine.start - posA) != b.mid(posB, other.start - posB)) return false;
    posA = mine.end;
    posB = other.end;
    if (mine.inner == other.inner) continue;
    QString lead = mine.inner;
    while (!lead.isEmpty() && lead.front().isSpace()) lead.remove(0, 1);
    // Only a changed marker gets this far, so an untouched gender choice still passes.
    if (lead.startsWith(QStringLiteral("g:"))) return false;
    if (other.inner.startsWith(u'=')) continue;
    if (!preservesTemplateMarkers(mine.inner, other.inner)) return false;
  }
  return a.mid(posA) == b.mid(posB);
}

}  // namespace tirva
