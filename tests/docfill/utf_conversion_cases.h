/*
 * Two constant tables pair an input with whether it must convert and, if it must, with the exact
 * output. The first leads from UTF-8 to UTF-16, the second back. Rejected rows carry an empty
 * expected text, which stands for no result.
 */
#pragma once

// Cases of the strict UTF-8/UTF-16 conversions, shared by the Linux tests (the library's own
// converter) and the Windows test program (the platform's).

#include <array>
#include <string_view>

namespace docfill::test {

struct Utf8Case {
  const char* name;
  std::string_view utf8;
  bool valid;
  std::u16string_view wide;
};

using namespace std::string_view_literals;

// The sv suffix matters for the embedded NUL: it keeps all 3 characters, where a plain literal
// would end at the NUL. The bounds are tested from both sides: F4 8F BF BF is U+10FFFF and
// converts, F4 90 80 80 would be 0x110000 and must fail.
inline constexpr std::array<Utf8Case, 18> kUtf8Cases{{
    {"Empty", ""sv, true, u""},
    {"Ascii", "Befund"sv, true, u"Befund"},
    {"TwoBytes", "\xC3\xA4"sv, true, u"\u00E4"},
    {"ThreeBytes", "\xE2\x82\xAC"sv, true, u"\u20AC"},
    {"FourBytes", "\xF0\x9F\x98\x80"sv, true, u"\U0001F600"},
    {"EmbeddedNul", "a\0b"sv, true, u"a\0b"sv},
    {"Noncharacter", "\xEF\xBF\xBE"sv, true, u"\uFFFE"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF"sv, true, u"\U0010FFFF"},
    {"TruncatedTwoBytes", "a\xC3"sv, false, u""},
    {"TruncatedThreeBytes", "\xE2\x82"sv, false, u""},
    {"LoneContinuation", "\x80"sv, false, u""},
    {"BadContinuation", "\xC3\x41"sv, false, u""},
    {"OverlongNul", "\xC0\x80"sv, false, u""},
    {"OverlongThreeBytes", "\xE0\x80\xAF"sv, false, u""},
    {"OverlongFourBytes", "\xF0\x80\x80\x80"sv, false, u""},
    {"EncodedSurrogate", "\xED\xA0\x80"sv, false, u""},
    {"AboveHighestCodePoint", "\xF4\x90\x80\x80"sv, false, u""},
    {"ForbiddenByte", "\xFF"sv, false, u""},
}};

struct WideCase {
  const char* name;
  std::u16string_view wide;
  bool valid;
  std::string_view utf8;
};

// Some literals are split because a hex escape takes every hex digit that follows: without the
// break, the "e" after \x9F would become part of the escape.
inline constexpr std::array<WideCase, 7> kWideCases{{
    {"Empty", u"", true, ""sv},
    {"Umlaut", u"Gr\u00F6\u00DFe", true,
     "Gr\xC3\xB6\xC3\x9F"
     "e"sv},
    {"SurrogatePair", u"\U0001F600", true, "\xF0\x9F\x98\x80"sv},
    {"EmbeddedNul", u"a\0b"sv, true, "a\0b"sv},
    {"LoneHighSurrogateAtEnd", u"a\xD800", false, ""sv},
    {"LoneLowSurrogate",
     u"\xDC00"
     u"a",
     false, ""sv},
    {"TwoHighSurrogates", u"\xD800\xD800", false, ""sv},
}};

}  // namespace docfill::test
