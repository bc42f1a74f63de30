#pragma once

#include "native/docfill/json/json_value.h"

#include <optional>
#include <string>
#include <string_view>

namespace docfill {

// Nesting depth up to which values are read: 33 nested empty arrays pass, 34 do not.
inline constexpr int MAX_JSON_DEPTH = 32;

// Reads one strict JSON document: optional blanks, tabs, CR and LF around one value and nothing
// else. Integers only (within plus or minus 2^63 - 1), no raw control characters in strings,
// escaped surrogates only in pairs, and of duplicate keys the first counts (the later one is
// still read and checked). Anything else gives none.
std::optional<JsonValue> parseJsonDocument(std::string_view text);

// The member `key` of an object, or none (also when `value` is no object).
const JsonValue* jsonMember(const JsonValue& value, std::string_view key);

// Copies a string member into `target`. An absent member fails only when it is required, and
// leaves `target` untouched; a member that is not a string (null included) fails.
bool jsonStringMember(const JsonValue* member, std::string& target, bool required);

}  // namespace docfill
