// The variant conversion of the library where the platform has none: the rules of the Windows
// conversion for the types the library meets, with the user's locale left out.
#include "native/docfill/dispatch/value_coercion.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace docfill {
namespace {

// The sign is kept apart from the magnitude because the two signs have different limits. For "-12"
// this holds negative true, zero false and magnitude 12.
struct ParsedInteger {
  bool negative = false;
  bool zero = true;
  std::uint64_t magnitude = 0;  // saturated above the 32-bit range
};

// Cuts spaces and tabs only, and answers a view into the caller's text, which must outlive it. A
// text of blanks alone becomes empty.
std::u16string_view trimmed(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A signed decimal integer with optional blanks around it. Fractions and digit groups are not
// accepted: their separators depend on the user's locale on Windows.
std::optional<ParsedInteger> parseInteger(std::u16string_view text) {
  text = trimmed(text);
  ParsedInteger parsed;
  // Takes one sign at most: in "+-5" the second sign, and in "- 5" the blank, fails the digit
  // check below.
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    parsed.negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // Reached by empty or blank text and by a sign alone; none of them counts as 0.
  if (text.empty()) return std::nullopt;
  // 2^32 lies above both limits textToInt32 checks, so a capped number is still seen as too large.
  // Capping at every digit also keeps the product within 64 bits however long the text is: at most
  // 2^32 * 10 + 9.
  constexpr std::uint64_t kSaturation = std::uint64_t{1} << 32;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    if (c != u'0') parsed.zero = false;
    parsed.magnitude = std::min(parsed.magnitude * 10 + (c - u'0'), kSaturation);
  }
  return parsed;
}

// Folds only the letters A to Z of `text`; `lowerWord` must be in lower case already, or it never
// matches.
bool equalsIgnoringAsciiCase(std::u16string_view text, std::u16string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

// Tries the words first, then a number, of which only zero or not zero matters. " True " and "-7"
// give true, "000" gives false, "yes" is a type mismatch. There is no range check, so
// "99999999999" is true here although textToInt32 answers an overflow for it.
HResult textToBool(std::u16string_view text, bool& out) {
  std::u16string_view word = trimmed(text);
  if (equalsIgnoringAsciiCase(word, u"true") || equalsIgnoringAsciiCase(word, u"#true#")) {
    out = true;
    return hresult::kOk;
  }
  if (equalsIgnoringAsciiCase(word, u"false") || equalsIgnoringAsciiCase(word, u"#false#")) {
    out = false;
    return hresult::kOk;
  }
  std::optional<ParsedInteger> number = parseInteger(text);
  if (!number) return hresult::kTypeMismatch;
  out = !number->zero;
  return hresult::kOk;
}

HResult textToInt32(std::u16string_view text, std::int32_t& out) {
  std::optional<ParsedInteger> number = parseInteger(text);
  if (!number) return hresult::kTypeMismatch;
  // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is an
  // overflow.
  const std::uint64_t limit =
      number->negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (number->magnitude > limit) return hresult::kOverflow;
  // Negated in 64 bits, because the magnitude 2147483648 has no positive 32-bit counterpart.
  const auto magnitude = static_cast<std::int64_t>(number->magnitude);
  out = static_cast<std::int32_t>(number->negative ? -magnitude : magnitude);
  return hresult::kOk;
}

std::u16string decimalText(std::int32_t value) {
  const std::string digits = std::to_string(value);
  // Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit.
  return std::u16string(digits.begin(), digits.end());
}

// Like toInt32 and toText, answers a type mismatch for null, object and unsupported values; only
// empty has a default.
HResult toBool(const AutomationValue& value, bool& out) {
  switch (value.kind()) {
    case AutomationValue::Kind::empty:
      out = false;
      return hresult::kOk;
    case AutomationValue::Kind::boolean:
      out = value.boolean();
      return hresult::kOk;
    case AutomationValue::Kind::int32:
      out = value.int32() != 0;
      return hresult::kOk;
    case AutomationValue::Kind::text:
      return textToBool(value.text(), out);
    default:
      return hresult::kTypeMismatch;
  }
}

HResult toInt32(const AutomationValue& value, std::int32_t& out) {
  switch (value.kind()) {
    case AutomationValue::Kind::empty:
      out = 0;
      return hresult::kOk;
    case AutomationValue::Kind::boolean:
      // True is -1, as in the platform's VARIANT_TRUE, so coercing true to an integer and back to
      // a boolean gives true again.
      out = value.boolean() ? -1 : 0;
      return hresult::kOk;
    case AutomationValue::Kind::int32:
      out = value.int32();
      return hresult::kOk;
    case AutomationValue::Kind::text:
      return textToInt32(value.text(), out);
    default:
      return hresult::kTypeMismatch;
  }
}

HResult toText(const AutomationValue& value, std::u16string& out) {
  switch (value.kind()) {
    case AutomationValue::Kind::empty:
      out.clear();
      return hresult::kOk;
    case AutomationValue::Kind::boolean:
      // The number's text, not the word "True": it agrees with what toInt32 gives for the same
      // value.
      out = value.boolean() ? u"-1" : u"0";
      return hresult::kOk;
    case AutomationValue::Kind::int32:
      out = decimalText(value.int32());
      return hresult::kOk;
    case AutomationValue::Kind::text:
      out = value.text();
      return hresult::kOk;
    default:
      return hresult::kTypeMismatch;
  }
}

// Converts into a local first and assigns only on success; that is how coerceValue leaves the
// value unchanged on failure. The type T also picks the AutomationValue constructor, and with it
// the new kind.
template <typename T>
HResult replaceWith(AutomationValue& value, HResult (*convert)(const AutomationValue&, T&)) {
  T converted{};
  const HResult result = convert(value, converted);
  if (succeeded(result)) value = AutomationValue(std::move(converted));
  return result;
}

}  // namespace

HResult coerceValue(AutomationValue& value, CoercedKind kind) noexcept {
  try {
    switch (kind) {
      case CoercedKind::boolean:
        return replaceWith<bool>(value, toBool);
      case CoercedKind::int32:
        return replaceWith<std::int32_t>(value, toInt32);
      case CoercedKind::text:
        return replaceWith<std::u16string>(value, toText);
    }
    return hresult::kTypeMismatch;
  } catch (...) {
    // Building a text can run out of memory; the exception must become a code here because the
    // function is noexcept.
    return hresult::kOutOfMemory;
  }
}

}  // namespace docfill
