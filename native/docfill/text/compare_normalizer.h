#pragma once

#include <string>
#include <string_view>

namespace docfill {

// The form in which the library compares texts from a request with texts read from a
// document: composed (NFC), lower case in the invariant locale, every run of whitespace one
// blank, none at either end, and the sharp s (either case) written "ss". For comparing and
// hashing only; it has no state and an empty text gives an empty text.
std::u16string normalizeForCompare(std::u16string_view text);

}  // namespace docfill
