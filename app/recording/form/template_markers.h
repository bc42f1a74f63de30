#pragma once

#include "app/core/placeholder_spans.h"

#include <QString>

namespace tirva {

// Whether a server update keeps the bound template's markers: the text around them unchanged,
// no gender choice ("g:") touched, and every changed marker either filled ("=...") or itself
// keeping its inner markers.
bool preservesTemplateMarkers(const QString& current, const QString& next);

}  // namespace tirva
