/*
 * Builds a JSON string literal in one pass over the bytes; multi-byte UTF-8 sequences pass through
 * without being checked.
 */
#include "native/docfill/json/json_writer.h"

namespace docfill {

std::string quoteJson(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  for (char c : text) {
    // A signed char would make a UTF-8 byte such as 0xC3 negative, so it would pass the test below
    // 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case 0x08:
        quoted += "\\b";
        break;
      case 0x09:
        quoted += "\\t";
        break;
      case 0x0A:
        quoted += "\\n";
        break;
      case 0x0C:
        quoted += "\\f";
        break;
      case 0x0D:
        quoted += "\\r";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      default:
        if (byte < 0x20) {
          quoted += "\\u00";
          quoted.push_back(kHexDigits[byte >> 4]);
          quoted.push_back(kHexDigits[byte & 0x0F]);
        } else {
          quoted.push_back(c);
        }
    }
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace docfill
