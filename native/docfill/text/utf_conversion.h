#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace docfill {

// Strict conversions between the JSON side (UTF-8 bytes) and the word processor's side
// (UTF-16). Invalid input fails instead of being replaced: malformed, truncated or overlong
// UTF-8, encoded surrogates, code points above U+10FFFF, and unpaired UTF-16 surrogates.
// Embedded NULs convert like any other character. On failure `out` is unspecified.
bool utf8ToWide(std::string_view utf8, std::u16string& out);
bool wideToUtf8(std::u16string_view wide, std::string& out);

// Appends the UTF-8 bytes of one code point (up to U+10FFFF; the caller has checked it).
void appendUtf8(std::uint32_t codePoint, std::string& bytes);

}  // namespace docfill
