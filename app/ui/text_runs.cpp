/*
 * Cuts a text into styled runs and turns each style into a character format. The three builders go
 * through their matches from left to right and share one position, `covered`, the end of the text
 * already in a run. appendAfterBase fills the gap before a run and closeWithBase the rest after
 * the last one. Runs must be added in ascending order without overlap, so that together they cover
 * the text exactly; an empty text gives no runs.
 */
#include "app/ui/text_runs.h"

#include "app/core/placeholder_spans.h"

#include <QRegularExpression>

namespace tirva {

namespace {

// The smallest size the font engines draw reliably; the glyphs are transparent anyway.
constexpr qreal kHiddenMarkupPointSize = 0.5;

// Appends the base run before `start` (when there is text before it) and then `run`.
void appendAfterBase(QList<TextRun>& runs, qsizetype& covered, TextRun run) {
  if (run.start > covered) runs.append({covered, run.start - covered, TextRunStyle::base});
  runs.append(run);
  covered = run.start + run.length;
}

void closeWithBase(QList<TextRun>& runs, qsizetype covered, qsizetype length) {
  if (length > covered) runs.append({covered, length - covered, TextRunStyle::base});
}

// The "=" counts only as the very first character: with a blank before it the placeholder is open.
TextRunStyle placeholderStyle(const PlaceholderSpan& span) {
  return span.inner.startsWith(u'=') ? TextRunStyle::filledPlaceholder
                                     : TextRunStyle::openPlaceholder;
}

// How many characters of a placeholder's inner text come before its label: "=" of a filled
// value, "?:" or "g:" (after leading blanks), else everything up to the first ":".
qsizetype labelOffset(const QString& inner) {
  if (inner.startsWith(u'=')) return 1;
  qsizetype lead = 0;
  while (lead < inner.size() && inner.at(lead).isSpace()) ++lead;
  // Blanks are skipped only for this test, but they count in the result: for "  ?:dose" lead is 2
  // and the label starts at 4. For "name: x" the result is 5, so the blank after the colon belongs
  // to the label.
  const QStringView stripped = QStringView(inner).mid(lead);
  if (stripped.startsWith(u"?:") || stripped.startsWith(u"g:")) return lead + 2;
  return inner.indexOf(u':') + 1;  // 0 without a ":"
}

}  // namespace

QList<TextRun> buildPlaceholderSpans(const QString& text) {
  QList<TextRun> runs;
  qsizetype covered = 0;
  for (const PlaceholderSpan& span : findPlaceholders(text))
    appendAfterBase(runs, covered, {span.start, span.end - span.start, placeholderStyle(span)});
  closeWithBase(runs, covered, text.size());
  return runs;
}

QList<TextRun> buildPlaceholderLabelSpans(const QString& text) {
  QList<TextRun> runs;
  qsizetype covered = 0;
  for (const PlaceholderSpan& span : findPlaceholders(text)) {
    // The 2 is the opening "[[". For "[[?:dose]]" at 5 to 15 the label runs from 9 to 13, which
    // gives a hidden run of 4 characters, the 4 of "dose", and a hidden run of 2.
    const qsizetype labelStart = span.start + 2 + labelOffset(span.inner);
    const qsizetype labelEnd = span.end - 2;
    if (QStringView(text).mid(labelStart, labelEnd - labelStart).trimmed().isEmpty()) {
      appendAfterBase(runs, covered, {span.start, span.end - span.start, placeholderStyle(span)});
      continue;
    }
    appendAfterBase(runs, covered,
                    {span.start, labelStart - span.start, TextRunStyle::hiddenMarkup});
    appendAfterBase(runs, covered, {labelStart, labelEnd - labelStart, placeholderStyle(span)});
    appendAfterBase(runs, covered, {labelEnd, 2, TextRunStyle::hiddenMarkup});
  }
  closeWithBase(runs, covered, text.size());
  return runs;
}

QList<TextRun> buildMarkdownMarkerSpans(const QString& text) {
  // The closing marker must equal the opening one, and the text between is as short as possible.
  // "a **b** c" gives base 0 to 2, marker 2 to 4, strong 4 to 5, marker 5 to 7 and base 7 to 9.
  static const QRegularExpression emphasis(QStringLiteral(R"((\*\*|\*)(.*?)\1)"));
  QList<TextRun> runs;
  qsizetype covered = 0;
  for (const QRegularExpressionMatch& match : emphasis.globalMatch(text)) {
    const qsizetype marker = match.capturedLength(1);
    const TextRunStyle inner = marker == 2 ? TextRunStyle::strongEmphasis : TextRunStyle::emphasis;
    appendAfterBase(runs, covered, {match.capturedStart(1), marker, TextRunStyle::emphasisMarker});
    // Nothing may stand between the markers: a "**" that is never closed falls back to two single
    // "*" around an empty text, and an empty run is not added.
    if (match.capturedLength(2) > 0)
      appendAfterBase(runs, covered, {match.capturedStart(2), match.capturedLength(2), inner});
    // The closing marker is matched by a back-reference and has no capture of its own, so its
    // start is counted back from the end of the match.
    appendAfterBase(runs, covered,
                    {match.capturedEnd(0) - marker, marker, TextRunStyle::emphasisMarker});
  }
  closeWithBase(runs, covered, text.size());
  return runs;
}

QTextCharFormat textRunFormat(TextRunStyle style, QColor baseColor) {
  QTextCharFormat format;
  switch (style) {
    case TextRunStyle::base:
      break;
    case TextRunStyle::filledPlaceholder:
      format.setForeground(QColor(0x0F, 0x6E, 0x56));
      format.setBackground(QColor(0xE1, 0xF5, 0xEE));
      format.setFontWeight(QFont::Medium);
      break;
    case TextRunStyle::openPlaceholder:
      format.setForeground(QColor(0x8A, 0x5A, 0x00));
      format.setBackground(QColor(0xFB, 0xF2, 0xDF));
      format.setFontWeight(QFont::Medium);
      break;
    case TextRunStyle::emphasisMarker: {
      QColor faded = baseColor.isValid() ? baseColor : QColor(Qt::black);
      // This replaces any transparency the base colour has; it does not multiply it.
      faded.setAlphaF(0.25f);
      format.setForeground(faded);
      break;
    }
    case TextRunStyle::strongEmphasis:
      format.setFontUnderline(true);
      // The bold weight comes from the next case, so these two must stay adjacent and in this
      // order.
      [[fallthrough]];
    case TextRunStyle::emphasis:
      format.setFontWeight(QFont::Bold);
      break;
    case TextRunStyle::hiddenMarkup:
      // Kept in the text (the caret steps over it with its placeholder) but not seen: no
      // colour and next to no width.
      format.setForeground(Qt::transparent);
      format.setFontPointSize(kHiddenMarkupPointSize);
      break;
  }
  return format;
}

}  // namespace tirva
