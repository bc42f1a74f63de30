#pragma once

#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// A member as text: texts as they are, numbers and flags in their JSON form; empty otherwise
// (also when `object` is no object).
QString jsonMemberText(const Json& object, const char* key);

}  // namespace tirva
