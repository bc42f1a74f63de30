// Where the platform offers no strict converter, the library decodes and encodes itself.
#include "native/docfill/text/utf_conversion.h"

#include <cstdint>

namespace docfill {
namespace {

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// What a lead byte announces: the sequence length, the smallest code point that needs it (so
// overlong forms fail) and the payload bits of the lead itself.
struct Lead {
  std::size_t length;
  std::uint32_t minimum;
  std::uint32_t bits;
};

bool classifyLead(unsigned char byte, Lead& lead) {
  if (byte < 0x80)
    lead = {1, 0, byte};
  else if (byte >= 0xC2 && byte <= 0xDF)
    lead = {2, 0x80, byte & 0x1Fu};
  else if (byte >= 0xE0 && byte <= 0xEF)
    lead = {3, 0x800, byte & 0x0Fu};
  else if (byte >= 0xF0 && byte <= 0xF4)
    lead = {4, 0x10000, byte & 0x07u};
  else
    return false;
  return true;
}

// Decodes the sequence at `position`, rejecting every ill-formed form.
bool decodeOne(std::string_view utf8, std::size_t& position, std::uint32_t& codePoint) {
  Lead lead{};
  if (!classifyLead(static_cast<unsigned char>(utf8[position]), lead)) return false;
  if (utf8.size() - position < lead.length) return false;
  codePoint = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[position + i]);
    if (!isContinuation(byte)) return false;
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  if (codePoint < lead.minimum || codePoint > 0x10FFFF) return false;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
  position += lead.length;
  return true;
}

}  // namespace

bool utf8ToWide(std::string_view utf8, std::u16string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t position = 0;
  while (position < utf8.size()) {
    std::uint32_t codePoint = 0;
    if (!decodeOne(utf8, position, codePoint)) return false;
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(codePoint));
    }
  }
  return true;
}

bool wideToUtf8(std::u16string_view wide, std::string& out) {
  out.clear();
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t unit = wide[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    appendUtf8(unit, out);
  }
  return true;
}

}  // namespace docfill
