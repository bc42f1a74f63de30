#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCharFormat>

namespace tirva {

// How one stretch of an editor's text is drawn.
enum class TextRunStyle {
  base,               // the field's own style
  filledPlaceholder,  // "[[=...]]": a gap that holds its value
  openPlaceholder,    // any other "[[...]]"
  emphasisMarker,     // "*" or "**", faded
  emphasis,           // between "*" markers: bold
  strongEmphasis,     // between "**" markers: bold and underlined
  hiddenMarkup,       // a placeholder's brackets and kind prefix where only its label shows
};

struct TextRun {
  qsizetype start = 0;
  qsizetype length = 0;
  TextRunStyle style = TextRunStyle::base;

  bool operator==(const TextRun&) const = default;
};

// The text cut into runs that cover it in order: each placeholder (brackets included) in the
// filled or open style, everything else in the base style.
QList<TextRun> buildPlaceholderSpans(const QString& text);

// As buildPlaceholderSpans, but each placeholder shows only its label: the brackets and the kind
// prefix ("=", "?:", "g:", the name before a ":") are hidden runs. A placeholder without a label
// keeps its brackets, so that it stays visible.
QList<TextRun> buildPlaceholderLabelSpans(const QString& text);

// The text cut into runs by the emphasis markers "**" and "*" ("**" tried first; a match does
// not cross a line break): markers faded, the text between them emphasised. The markers stay in
// the text.
QList<TextRun> buildMarkdownMarkerSpans(const QString& text);

// The format that draws `style` over a field whose text colour is `baseColor` (black when
// invalid). The base style is the empty format: the field's own look.
QTextCharFormat textRunFormat(TextRunStyle style, QColor baseColor);

}  // namespace tirva
