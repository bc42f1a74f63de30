#pragma once

#include <QList>
#include <QString>

namespace tirva {

// One placeholder of a text: from its "[[" to the "]]" that closes it, nested pairs included.
// Indexes count UTF-16 code units, as QString does.
struct PlaceholderSpan {
  qsizetype start = 0;  // index of the first "["
  qsizetype end = 0;    // index just after the closing "]]"
  QString inner;        // between the outer brackets

  bool operator==(const PlaceholderSpan&) const = default;
};

// The placeholders of `text` in text order. Nested pairs form one outer span; an unclosed "[["
// ends the search, so neither it nor any later "[[" is a placeholder.
QList<PlaceholderSpan> findPlaceholders(const QString& text);

}  // namespace tirva
