#include "native/docfill/text/compare_normalizer.h"

#include "native/docfill/text/unicode_steps.h"

#include <array>
#include <utility>

namespace docfill {
namespace {

struct UnitRange {
  char16_t first;
  char16_t last;
};

// The whitespace of the comparison form, by code unit. U+0085, U+1680, U+200B and U+FEFF are
// deliberately not in it.
constexpr std::array<UnitRange, 7> kWhitespace{{
    {0x0000, 0x0020},  // C0 controls and the space
    {0x00A0, 0x00A0},  // no-break space
    {0x2000, 0x200A},  // en quad to hair space
    {0x2028, 0x2029},  // line and paragraph separator
    {0x202F, 0x202F},  // narrow no-break space
    {0x205F, 0x205F},  // medium mathematical space
    {0x3000, 0x3000},  // ideographic space
}};

bool isFoldedWhitespace(char16_t unit) {
  for (const UnitRange& range : kWhitespace) {
    if (unit >= range.first && unit <= range.last) return true;
  }
  return false;
}

bool isSharpS(char16_t unit) {
  return unit == 0x00DF || unit == 0x1E9E;
}

std::u16string foldWhitespaceAndSharpS(std::u16string_view text) {
  std::u16string folded;
  folded.reserve(text.size());
  bool pendingSpace = false;
  for (char16_t unit : text) {
    if (isFoldedWhitespace(unit)) {
      pendingSpace = !folded.empty();
      continue;
    }
    if (pendingSpace) {
      folded.push_back(u' ');
      pendingSpace = false;
    }
    if (isSharpS(unit)) {
      folded.append(u"ss");
    } else {
      folded.push_back(unit);
    }
  }
  return folded;
}

}  // namespace

std::u16string normalizeForCompare(std::u16string_view text) {
  std::u16string composed;
  if (!composeCanonically(text, composed)) composed = text;
  std::u16string lowered;
  if (!lowerCaseInvariant(composed, lowered)) lowered = std::move(composed);
  return foldWhitespaceAndSharpS(lowered);
}

}  // namespace docfill
