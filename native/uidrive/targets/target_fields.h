#pragma once

#include "native/uidrive/exports/uidrive_exports.h"

#include <cstddef>
#include <string>
#include <string_view>

// The fixed text fields of the records: read up to their zero (never past the field), and
// written cut to leave room for it, the rest zero.
namespace uidrive {

constexpr int kWindowControlType = 50032;
inline constexpr char16_t kDesktopClassName[] = u"#32769";

template <std::size_t Units>
std::u16string fieldText(const char16_t (&field)[Units]) {
  std::size_t length = 0;
  while (length < Units && field[length]) ++length;
  return std::u16string(field, length);
}

// Stored whole or cut to Units - 1; a cut never leaves the first half of a surrogate pair.
template <std::size_t Units>
void setFieldText(char16_t (&field)[Units], std::u16string_view text) {
  std::size_t length = text.size() < Units ? text.size() : Units - 1;
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00)
    --length;
  std::u16string_view kept = text.substr(0, length);
  std::char_traits<char16_t>::copy(field, kept.data(), kept.size());
  std::char_traits<char16_t>::assign(field + kept.size(), Units - kept.size(), u'\0');
}

inline std::u16string automationIdOf(const TargetInfo& target) {
  return fieldText(target.automationId);
}

}  // namespace uidrive
