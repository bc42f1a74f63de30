/*
 * Pins which characters are refused in text that comes from outside, and how such text is counted
 * and stripped. The character test works on a single code point, while the string functions must
 * walk UTF-16 text and join surrogate pairs before they can apply the same rule.
 */
#include "app/core/outside_text.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(OutsideTextTest, RefusesControlFormatAndSeparatorCharactersOnly) {
  // U+E0001 does not fit in 16 bits, so the check needs a whole code point; 0xD800 stands for a
  // surrogate without its partner, which is refused too.
  for (const char32_t refused : {U'\n',
                                 U'\r',
                                 U'\t',
                                 U'\0',
                                 char32_t{0x7F},
                                 char32_t{0x85},
                                 char32_t{0x9F},
                                 char32_t{0x200B},
                                 char32_t{0x200E},
                                 char32_t{0x200F},
                                 char32_t{0x202A},
                                 char32_t{0x202E},
                                 char32_t{0x2066},
                                 char32_t{0x2069},
                                 char32_t{0xFEFF},
                                 char32_t{0xAD},
                                 char32_t{0x2028},
                                 char32_t{0x2029},
                                 char32_t{0xE0001},
                                 char32_t{0xD800}})
    EXPECT_TRUE(isRefusedOutsideCharacter(refused)) << std::hex << static_cast<unsigned>(refused);
  // U+1F600 and U+10348 also need surrogate pairs but are kept, so lying above U+FFFF is no reason
  // to refuse.
  for (const char32_t kept : {U'a', U' ', U'ß', U'|', char32_t{0xE9}, char32_t{0x1F600},
                              char32_t{0x20AC}, char32_t{0xFFFD}, char32_t{0x10348}})
    EXPECT_FALSE(isRefusedOutsideCharacter(kept)) << std::hex << static_cast<unsigned>(kept);
}

TEST(OutsideTextTest, CountsAndRemovesWholeCodePoints) {
  const QString text = QStringLiteral("M\u00FCller \U0001F600\u202E1980\U000E0001\t|");
  // The text has 18 UTF-16 units, but the emoji and U+E0001 take two each, which leaves 16 code
  // points.
  EXPECT_EQ(codePointCount(text), 16);
  EXPECT_TRUE(containsRefusedCharacter(text));
  EXPECT_FALSE(containsRefusedCharacter(QStringLiteral("M\u00FCller \U0001F600")));
  qsizetype removed = 0;
  // With true the tab survives, so only U+202E and U+E0001 go.
  EXPECT_EQ(withoutRefusedCharacters(text, true, removed),
            QStringLiteral("M\u00FCller \U0001F6001980\t|"));
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(withoutRefusedCharacters(text, false, removed),
            QStringLiteral("M\u00FCller \U0001F6001980|"));
  // The counter is added to, not reset: 2 from the first call plus 3 now that the tab goes as
  // well.
  EXPECT_EQ(removed, 5);
}

}  // namespace
}  // namespace tirva
