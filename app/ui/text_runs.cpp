#include "app/ui/text_runs.h"

#include "app/core/placeholder_spans.h"

#include <QRegularExpression>

namespace tirva {

namespace {

// Appends the base run before `start` (when there is text before it) and then `run`.
void appendAfterBase(QList<TextRun>& runs, qsizetype& covered, TextRun run) {
  if (run.start > covered) runs.append({covered, run.start - covered, TextRunStyle::base});
  runs.append(run);
  covered = run.start + run.length;
}

void closeWithBase(QList<TextRun>& runs, qsizetype covered, qsizetype length) {
  if (length > covered) runs.append({covered, length - covered, TextRunStyle::base});
}

}  // namespace

QList<TextRun> buildPlaceholderSpans(const QString& text) {
  QList<TextRun> runs;
  qsizetype covered = 0;
  for (const PlaceholderSpan& span : findPlaceholders(text)) {
    const TextRunStyle style = span.inner.startsWith(u'=') ? TextRunStyle::filledPlaceholder
                                                           : TextRunStyle::openPlaceholder;
    appendAfterBase(runs, covered, {span.start, span.end - span.start, style});
  }
  closeWithBase(runs, covered, text.size());
  return runs;
}

QList<TextRun> buildMarkdownMarkerSpans(const QString& text) {
  static const QRegularExpression emphasis(QStringLiteral(R"((\*\*|\*)(.*?)\1)"));
  QList<TextRun> runs;
  qsizetype covered = 0;
  for (const QRegularExpressionMatch& match : emphasis.globalMatch(text)) {
    const qsizetype marker = match.capturedLength(1);
    const TextRunStyle inner = marker == 2 ? TextRunStyle::strongEmphasis : TextRunStyle::emphasis;
    appendAfterBase(runs, covered, {match.capturedStart(1), marker, TextRunStyle::emphasisMarker});
    if (match.capturedLength(2) > 0)
      appendAfterBase(runs, covered, {match.capturedStart(2), match.capturedLength(2), inner});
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
      faded.setAlphaF(0.25f);
      format.setForeground(faded);
      break;
    }
    case TextRunStyle::strongEmphasis:
      format.setFontUnderline(true);
      [[fallthrough]];
    case TextRunStyle::emphasis:
      format.setFontWeight(QFont::Bold);
      break;
  }
  return format;
}

}  // namespace tirva
