#pragma once

#include "native/docfill/dispatch/automation_value.h"
#include "native/docfill/dispatch/hresult.h"

namespace docfill {

// The types a result can be coerced to.
enum class CoercedKind { boolean, int32, text };

// Coerces a value in place the way the platform's variant conversion does (an integer 1 becomes
// true, true becomes -1, an empty value becomes false, 0 or the empty text). Leaves the value
// unchanged and answers the failure when it cannot be converted.
HResult coerceValue(AutomationValue& value, CoercedKind kind) noexcept;

}  // namespace docfill
