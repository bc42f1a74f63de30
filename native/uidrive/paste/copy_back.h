#pragma once

#include "native/uidrive/frame/library.h"

#include <string>
#include <string_view>

// Verifying a field through the clipboard: select all, copy, and look for either text in the
// other, both reduced to what survives normalising.
namespace uidrive {

// ASCII letters lower-cased, digits, U+00C0 to U+00FF and the marks ! , - . : ? are kept;
// everything else (blanks, line ends, other punctuation, characters above U+00FF) is dropped.
std::u16string normalizeForVerify(std::u16string_view text);

// Whether one normalised text holds the other: a field showing the text with more around it, or
// only a part of it (a field that cut it short). An expected text with nothing to compare
// matches any copy; a copy with nothing to compare matches only that.
bool copyMatches(std::u16string_view copy, std::u16string_view expected);

// Ctrl+A and Ctrl+C into whatever has the focus, then the comparison: 0 match, -1 no match, -2
// null text or no window (argument or default), -3 clipboard or input failure (an empty field
// copies nothing, which matches only an expected text with nothing to compare). With the log open, a comparison block of lengths and positions, no texts.
int verifySimple(Library& library, const char16_t* expected, WindowHandle window);

}  // namespace uidrive
