#pragma once

#include "app/platform/base/json.h"

#include <QtGlobal>

// Value comparison of JSON documents held inside records: objects match by their entries
// whatever the key order, nested objects and lists by content, numbers by numeric value.
namespace tirva {

bool sameJsonContent(const Json& a, const Json& b);
// Agrees with sameJsonContent: equal content gives equal hashes.
size_t jsonContentHash(const Json& value, size_t seed = 0);

}  // namespace tirva
