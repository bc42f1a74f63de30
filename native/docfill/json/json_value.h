#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace docfill {

enum class JsonKind { null, boolean, integer, string, array, object };

// One parsed JSON value; only the field of its kind is meaningful. Object members are ordered
// by byte-wise comparison of their keys, not by their order in the text.
struct JsonValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::string text;  // UTF-8 bytes as received, escapes resolved
  std::vector<JsonValue> elements;
  std::map<std::string, JsonValue, std::less<>> members;
};

}  // namespace docfill
