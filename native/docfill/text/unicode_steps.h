#pragma once

// The two steps of the comparison form that need the platform's Unicode data. Each answers
// false when it fails; the normalizer then goes on with the text it had.

#include <string>
#include <string_view>

namespace docfill {

bool composeCanonically(std::u16string_view text, std::u16string& composed);
bool lowerCaseInvariant(std::u16string_view text, std::u16string& lowered);

}  // namespace docfill
