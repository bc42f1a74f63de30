#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QString>

#include <span>
#include <utility>

namespace tirva {

// A documentation category and what a format writes it under (a command, a section).
struct CategoryTarget {
  QString categoryKey;
  QString target;
};

// The categories of `defaults` (category key to default target), always in that order.
// Without `mapKey` in the settings each takes its default; with it, only those the map names
// with a value that is not null, each value's text form (a number as its JSON text) as the
// target. Throws ConfigFormatError when the map is not an object.
QList<CategoryTarget> readCategoryTargets(
    const Json& settings, const char* mapKey,
    std::span<const std::pair<const char*, const char*>> defaults);

}  // namespace tirva
