/*
 * List model that shows a transcript as rows, each a half-open range of characters in one
 * paragraph. The rows of a paragraph follow one another without gaps, and the last one reaches its
 * end and carries the paragraph-end flag. New text keeps the earlier cuts that it cannot have
 * moved, a cut splits a paragraph's last row in two, and joining goes back to one row for each
 * paragraph. Ranges refer to the stored paragraphs, so both must be replaced together.
 */
#include "app/codes/transcript_segments.h"

#include <algorithm>

namespace tirva {

namespace {

using Paragraph = TranscriptSegments::Paragraph;

qsizetype lengthOf(const Paragraph& paragraph) {
  qsizetype length = 0;
  for (const TranscriptSpan& span : paragraph) length += span.text.size();
  return length;
}

QString textOf(const Paragraph& paragraph) {
  QString text;
  for (const TranscriptSpan& span : paragraph) text += span.text;
  return text;
}

// No spans, no paragraph; otherwise every "\n" ends one, so "a\n\nb" is "a", "" and "b".
QList<Paragraph> paragraphsOf(const QList<TranscriptSpan>& spans) {
  QList<Paragraph> paragraphs;
  if (spans.isEmpty()) return paragraphs;
  // One paragraph is open from the start, so "a" gives one and "a\n" gives "a" and an empty one.
  paragraphs.emplaceBack();
  for (const TranscriptSpan& span : spans) {
    qsizetype from = 0;
    for (qsizetype end = span.text.indexOf(u'\n'); end >= 0;
         from = end + 1, end = span.text.indexOf(u'\n', from)) {
      // An empty piece adds no span, so an empty paragraph is a list without spans. A span that
      // crosses a line break is split, and both parts keep its style.
      if (end > from)
        paragraphs.last().append({span.text.mid(from, end - from), span.temporary, span.mark});
      paragraphs.emplaceBack();
    }
    if (from < span.text.size())
      paragraphs.last().append({span.text.mid(from), span.temporary, span.mark});
  }
  return paragraphs;
}

Paragraph slice(const Paragraph& paragraph, qsizetype from, qsizetype to) {
  Paragraph part;
  qsizetype start = 0;
  for (const TranscriptSpan& span : paragraph) {
    const qsizetype end = start + span.text.size();
    const qsizetype a = std::max(from, start);
    const qsizetype b = std::min(to, end);
    // Offsets count across spans: 2 to 5 of "abc" and "def" takes "c" and then "de". Spans outside
    // the range give a >= b and are skipped.
    if (a < b) part.append({span.text.mid(a - start, b - a), span.temporary, span.mark});
    start = end;
  }
  return part;
}

// How many leading characters two paragraphs show alike, text and style.
qsizetype sharedPrefix(const Paragraph& a, const Paragraph& b) {
  qsizetype shared = 0;
  qsizetype i = 0;
  qsizetype j = 0;
  qsizetype inA = 0;
  qsizetype inB = 0;
  // Each list has its own cursor because equal text may be divided differently: "ab" and "c"
  // against "abc" share 3 characters.
  while (i < a.size() && j < b.size()) {
    const TranscriptSpan& x = a[i];
    const TranscriptSpan& y = b[j];
    if (x.temporary != y.temporary || x.mark != y.mark) return shared;
    const QStringView restA = QStringView(x.text).mid(inA);
    const QStringView restB = QStringView(y.text).mid(inB);
    const qsizetype n = std::min(restA.size(), restB.size());
    const auto differs = std::mismatch(restA.begin(), restA.begin() + n, restB.begin());
    const qsizetype same = differs.first - restA.begin();
    shared += same;
    if (same < n) return shared;
    // n is the shorter rest, so at least one cursor moves to its next span in each round and the
    // loop ends.
    inA += n;
    inB += n;
    if (inA == x.text.size()) {
      ++i;
      inA = 0;
    }
    if (inB == y.text.size()) {
      ++j;
      inB = 0;
    }
  }
  return shared;
}

}  // namespace

int TranscriptSegments::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TranscriptSegments::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case richTextRole:
      return row.richText;
    case paragraphEndRole:
      return row.paragraphEnd;
    default:
      return {};
  }
}

QHash<int, QByteArray> TranscriptSegments::roleNames() const {
  return {{richTextRole, "richText"}, {paragraphEndRole, "paragraphEnd"}};
}

QString TranscriptSegments::rowText(int row) const {
  const Row& shown = rows_.at(row);
  return textOf(slice(paragraphs_.at(shown.paragraph), shown.from, shown.to));
}

bool TranscriptSegments::endsParagraph(int row) const {
  return rows_.at(row).paragraphEnd;
}

TranscriptSegments::Row TranscriptSegments::makeRow(int paragraph, qsizetype from,
                                                    qsizetype to) const {
  const Paragraph& spans = paragraphs_.at(paragraph);
  // Reaching the paragraph's length is what sets the end flag, so an empty paragraph gives the row
  // 0 to 0 with the flag set.
  return {paragraph, from, to, to == lengthOf(spans), transcriptRichText(slice(spans, from, to))};
}

void TranscriptSegments::show(const QList<TranscriptSpan>& spans) {
  QList<Paragraph> paragraphs = paragraphsOf(spans);
  // A row cut off a paragraph's end stays where the paragraph is unchanged up to the end of the
  // word after the cut: the lines before a line's start do not depend on what follows that word.
  QList<QList<Row>> kept(paragraphs.size());
  int checked = -1;
  QString before;
  qsizetype shared = 0;
  for (const Row& row : std::as_const(rows_)) {
    // A paragraph's last row is always made anew below, because its end moves with the text. Rows
    // of paragraphs that no longer exist are dropped.
    if (row.paragraphEnd || row.paragraph >= paragraphs.size()) continue;
    // Rows lie in paragraph order, so text and shared prefix are worked out once for each
    // paragraph.
    if (row.paragraph != checked) {
      checked = row.paragraph;
      before = textOf(paragraphs_.at(checked));
      shared = sharedPrefix(paragraphs_.at(checked), paragraphs.at(checked));
    }
    // In "one two three" cut at 4, the next space is at 7. New text "one twofold" shares 7
    // characters, and 7 < 7 fails, so the cut goes. With no space after the cut the word may still
    // grow, and the cut goes too.
    const qsizetype wordEnd = before.indexOf(u' ', row.to);
    // The stored rich text stays valid, as the shared prefix covers style as well. Later cuts need
    // a longer prefix, so the kept rows start at 0 and have no gaps.
    if (wordEnd >= 0 && wordEnd < shared) kept[row.paragraph].append(row);
  }
  // Only now, since the loop above compares the old paragraphs with the new ones.
  paragraphs_ = std::move(paragraphs);
  QList<Row> rows;
  for (int paragraph = 0; paragraph < paragraphs_.size(); ++paragraph) {
    rows.append(kept.at(paragraph));
    const qsizetype from = kept.at(paragraph).isEmpty() ? 0 : kept.at(paragraph).last().to;
    rows.append(makeRow(paragraph, from, lengthOf(paragraphs_.at(paragraph))));
  }
  replaceRows(std::move(rows));
}

void TranscriptSegments::cutAt(int row, int position) {
  if (row < 0 || row >= rows_.size()) return;
  const Row& cut = rows_.at(row);
  const qsizetype at = cut.from + position;
  // Only the last row of a paragraph can be cut, and neither piece may be empty. A row from 4 to
  // 13 cut at position 4 gives 4 to 8 and 8 to 13.
  if (!cut.paragraphEnd || position <= 0 || at >= cut.to) return;
  // Made first, because cut refers to the row that the next line overwrites.
  const Row rest = makeRow(cut.paragraph, at, cut.to);
  rows_[row] = makeRow(cut.paragraph, cut.from, at);
  emit dataChanged(index(row), index(row));
  beginInsertRows({}, row + 1, row + 1);
  rows_.insert(row + 1, rest);
  endInsertRows();
}

void TranscriptSegments::joinRows() {
  QList<Row> rows;
  for (int paragraph = 0; paragraph < paragraphs_.size(); ++paragraph)
    rows.append(makeRow(paragraph, 0, lengthOf(paragraphs_.at(paragraph))));
  replaceRows(std::move(rows));
}

// Rows that show the same stay as they are; those at the same place change in place; the
// surplus is removed or added at the end.
void TranscriptSegments::replaceRows(QList<Row> rows) {
  const qsizetype kept = std::min(rows.size(), rows_.size());
  // The surplus goes first, so the indexes reported below exist both before and after the change.
  if (rows.size() < rows_.size()) {
    beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(rows_.size() - 1));
    rows_.resize(kept);
    endRemoveRows();
  }
  qsizetype first = -1;
  qsizetype last = -1;
  for (qsizetype row = 0; row < kept; ++row) {
    if (!rows_[row].showsSameAs(rows[row])) {
      if (first < 0) first = row;
      last = row;
    }
    // Assigned even when no change is reported, so that the row's paragraph and range fit the new
    // text.
    rows_[row] = rows[row];
  }
  // One signal covers the whole stretch: changes in rows 2 and 5 report 2 to 5, with the unchanged
  // rows between them.
  if (first >= 0) emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
  if (rows.size() > kept) {
    beginInsertRows({}, static_cast<int>(kept), static_cast<int>(rows.size() - 1));
    rows_.append(rows.mid(kept));
    endInsertRows();
  }
}

}  // namespace tirva
