#include "native/docfill/text/unicode_steps.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace docfill {
namespace {

bool hasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (U16_IS_TRAIL(text[i])) return true;
    if (U16_IS_LEAD(text[i])) {
      if (i + 1 == text.size() || !U16_IS_TRAIL(text[i + 1])) return true;
      ++i;
    }
  }
  return false;
}

}  // namespace

bool composeCanonically(std::u16string_view text, std::u16string& composed) {
  // Windows refuses to normalise ill-formed text; the comparison form must not depend on the
  // platform, so neither does this one.
  if (hasUnpairedSurrogate(text)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  const icu::UnicodeString result = nfc->normalize(source, status);
  if (U_FAILURE(status)) return false;
  composed.assign(result.getBuffer(), static_cast<std::size_t>(result.length()));
  return true;
}

bool lowerCaseInvariant(std::u16string_view text, std::u16string& lowered) {
  // Simple, context-free mapping code point by code point, as the invariant locale maps.
  lowered.clear();
  lowered.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 codePoint = 0;
    U16_NEXT(text.data(), i, length, codePoint);
    const UChar32 lower = u_tolower(codePoint);
    if (U_IS_BMP(lower)) {
      lowered.push_back(static_cast<char16_t>(lower));
    } else {
      lowered.push_back(U16_LEAD(lower));
      lowered.push_back(U16_TRAIL(lower));
    }
  }
  return true;
}

}  // namespace docfill
