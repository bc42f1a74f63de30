#pragma once

// Cases of the comparison form, shared by the Linux tests (ICU) and the Windows test program
// (the platform's functions): both must give the same form.

#include <array>
#include <string_view>

namespace docfill::test {

struct NormalizerCase {
  const char* name;
  std::u16string_view input;
  std::u16string_view expected;
};

inline constexpr std::array<NormalizerCase, 17> kNormalizerCases{{
    {"Empty", u"", u""},
    {"OnlyWhitespace", u" \t\r\n\u00A0\u2003\u3000\u2029\u000B", u""},
    {"GreetingWithRunsAndTrailingBreak", u"Mit  freundlichen\tGr\u00FC\u00DFen\n",
     u"mit freundlichen gr\u00FCssen"},
    {"SharpS", u"Stra\u00DFe", u"strasse"},
    {"DoubleS", u"STRASSE", u"strasse"},
    {"CapitalSharpS", u"STRA\u1E9EE", u"strasse"},
    {"DecomposedUmlaut", u"a\u0308", u"\u00E4"},
    {"ComposedUmlaut", u"\u00C4", u"\u00E4"},
    {"ZeroWidthSpaceStays", u"Be\u200Bfund", u"be\u200Bfund"},
    {"NoBreakSpaceBecomesBlank", u"Dr.\u00A0Muster", u"dr. muster"},
    {"ParagraphsBecomeOneLine", u"  Erster Absatz.\r\n\r\nZweiter Absatz.\r",
     u"erster absatz. zweiter absatz."},
    {"NotInTheWhitespaceSet", u"a\u0085b\u1680c\uFEFF", u"a\u0085b\u1680c\uFEFF"},
    {"SurrogatePairPasses", u"Gut \U0001F600 GEMACHT", u"gut \U0001F600 gemacht"},
    {"SupplementaryCapitalLowered", u"\U00010400", u"\U00010428"},
    {"GreekWithoutFinalSigmaRule", u"\u039F\u0394\u039F\u03A3", u"\u03BF\u03B4\u03BF\u03C3"},
    // Ill-formed text is not composed (Windows refuses it), but still lowered and folded.
    {"LoneSurrogateSkipsComposition", u"A\u0308 \xD800", u"a\u0308 \xD800"},
    {"CyrillicLowered", u"\u0412\u0420\u0410\u0427", u"\u0432\u0440\u0430\u0447"},
}};

}  // namespace docfill::test
