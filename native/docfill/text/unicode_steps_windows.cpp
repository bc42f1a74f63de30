/*
 * Composes and lower-cases UTF-16 text with the Windows API. Both functions ask for a length
 * first, size the output to it, convert in a second call and cut the output to the length written.
 */
#include "native/docfill/text/unicode_steps.h"

#include <windows.h>

#include <climits>

namespace docfill {
namespace {

// The cast works because wchar_t has 16 bits on Windows. A view need not end in a null, so its
// length is always passed along.
const wchar_t* units(std::u16string_view text) {
  return reinterpret_cast<const wchar_t*>(text.data());
}

}  // namespace

bool composeCanonically(std::u16string_view text, std::u16string& composed) {
  composed.clear();
  // Answered here because the API's zero result would read as a failure below.
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const int length = static_cast<int>(text.size());
  const int measured = NormalizeString(NormalizationC, units(text), length, nullptr, 0);
  if (measured < 1) return false;
  composed.resize(static_cast<std::size_t>(measured));
  const int written = NormalizeString(NormalizationC, units(text), length,
                                      reinterpret_cast<wchar_t*>(composed.data()), measured);
  if (written < 1) return false;
  // The measured length is only an estimate for normalization, so the surplus is cut off.
  composed.resize(static_cast<std::size_t>(written));
  return true;
}

bool lowerCaseInvariant(std::u16string_view text, std::u16string& lowered) {
  lowered.clear();
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const int length = static_cast<int>(text.size());
  const int measured = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units(text), length,
                                     nullptr, 0, nullptr, nullptr, 0);
  if (measured < 1) return false;
  lowered.resize(static_cast<std::size_t>(measured));
  const int written =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units(text), length,
                    reinterpret_cast<wchar_t*>(lowered.data()), measured, nullptr, nullptr, 0);
  if (written < 1) return false;
  lowered.resize(static_cast<std::size_t>(written));
  return true;
}

}  // namespace docfill
