#pragma once

#include <QList>
#include <QString>

namespace tirva {

// One "[[...]]" span of a template text.
struct Placeholder {
  qsizetype start = 0;
  qsizetype end = 0;  // just after "]]"
  QString inner;
};

// The "[[...]]" spans of `text` in order; an unclosed "[[" is plain text.
QList<Placeholder> findPlaceholders(const QString& text);

// Whether a server update keeps the bound template's markers: the text around them unchanged,
// no gender choice ("g:") touched, and every changed marker either filled ("=...") or itself
// keeping its inner markers.
bool preservesTemplateMarkers(const QString& current, const QString& next);

}  // namespace tirva
