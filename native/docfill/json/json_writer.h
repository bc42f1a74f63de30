#pragma once

#include <string>
#include <string_view>

namespace docfill {

// The text as a JSON string literal: quotation mark, backslash and control characters escaped,
// every other byte (non-ASCII UTF-8 included) written as it is.
std::string quoteJson(std::string_view text);

}  // namespace docfill
