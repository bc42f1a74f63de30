/*
 * Encodes one code point in the shortest UTF-8 form that holds it, one to four bytes.
 */
#include "native/docfill/text/utf_conversion.h"

namespace docfill {

void appendUtf8(std::uint32_t codePoint, std::string& bytes) {
  auto put = [&bytes](std::uint32_t byte) { bytes.push_back(static_cast<char>(byte)); };
  if (codePoint <= 0x7F) {
    put(codePoint);
  } else if (codePoint <= 0x7FF) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint <= 0xFFFF) {
    // For example, U+20AC gives E2 82 AC: its top four bits, then two groups of six.
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace docfill
