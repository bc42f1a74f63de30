/*
 * Pins how a form text is made ready for pasting into a practice system: typographic characters
 * become plain ones, blank lines go, and [[...]] blocks are resolved by their prefix and the
 * patient's gender. One table drives preparePasteText as a whole. The later tests call single
 * steps directly, so a failure there shows which step has changed.
 */
#include "app/automation/paste_text.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

constexpr auto kMale = PatientGender::male;
constexpr auto kFemale = PatientGender::female;
// Expected wherever a block cannot be decided: a gap still to be filled in, an unknown gender, or
// a gender block without its four parts.
const QString kSixSpaces = QStringLiteral("      ");

struct PasteCase {
  const char* name;
  QString input;
  std::optional<PatientGender> gender;
  QString expected;
};

TEST(PasteText, PreparesTextForPracticeSystems) {
  // Removed characters leave their surrounding spaces, so the emoji row keeps two blanks before
  // "-Wert". Brackets are matched with nesting: in "a [[=b [[c]]" the only "]]" closes the inner
  // block, the outer one stays open, and everything from it on is kept as written.
  const std::vector<PasteCase> cases = {
      {"stars vanish", "**Befund:** *o.B.*", std::nullopt, "Befund: o.B."},
      {"dashes and minus", QStringLiteral("a\u2013b\u2014c\u2012d\u2015e \u2212 f"), std::nullopt,
       "a-b-c-d-e - f"},
      {"quotes", QStringLiteral("\u201Eja\u201C \u2018x\u2019 \u201Ay\u201D"), std::nullopt,
       "\"ja\" 'x' 'y\""},
      {"spaces", QStringLiteral("a\u00A0b\u2002c\u2003d\u2009e"), std::nullopt, "a b c d e"},
      {"ellipsis, bullets, signs",
       QStringLiteral("\u2022 weiter\u2026 \u2023 3\u00D74 \u2264 5 \u2265 2"), std::nullopt,
       "- weiter... > 3x4 <= 5 >= 2"},
      {"emoji and Greek vanish, Latin-1 stays",
       QStringLiteral("Größe \U0001F600 \u03B1-Wert \u00E9"), std::nullopt,
       QStringLiteral("Größe  -Wert \u00E9")},
      {"CR LF and blank lines", "eins\r\n\r\n   \nzwei\n\n\ndrei", std::nullopt,
       "eins\nzwei\ndrei"},
      {"indentation after a blank line stays", "a\n\n  b", std::nullopt, "a\n  b"},
      {"trimmed", "  \n Text \n ", std::nullopt, "Text"},
      {"white space only", " \r\n \t \n ", std::nullopt, ""},
      {"gender block, female", "Pat. [[g:Er|Sie|Es|Die Person]] klagt", kFemale, "Pat. Sie klagt"},
      {"gender block, male", "Pat. [[g:Er|Sie|Es|Die Person]] klagt", kMale, "Pat. Er klagt"},
      {"gender block, unknown", "Pat. [[g:Er|Sie|Es|Die Person]] klagt", std::nullopt,
       "Pat. " + kSixSpaces + " klagt"},
      {"gender block with leading space, parts trimmed", "[[ g: Er | Sie |Es|X]]", kFemale, "Sie"},
      {"gender block of two parts", "[[g:Er|Sie]]", kMale, kSixSpaces},
      {"optional block", "a[[?:optional]]b", std::nullopt, "ab"},
      {"filled block", "HNO [[=o.B.]]", std::nullopt, "HNO o.B."},
      {"filled block keeps its nested block", "[[=a [[b]] c]]", std::nullopt, "a [[b]] c"},
      {"empty filled block", "x[[=]]y", std::nullopt, "xy"},
      {"gap", "Wert: [[Wert]] mmHg", std::nullopt, "Wert: " + kSixSpaces + " mmHg"},
      {"unmatched opening keeps the rest", "a [[=b]] c [[d ]", std::nullopt, "a b c [[d ]"},
      {"unmatched opening of a nested block", "a [[=b [[c]]", std::nullopt, "a [[=b [[c]]"},
      {"several blocks", "[[=1]], [[?:2]][[g:m|w|n|u]]", kFemale, "1, w"},
  };
  for (const PasteCase& testCase : cases) {
    EXPECT_EQ(preparePasteText(testCase.input, testCase.gender), testCase.expected)
        << testCase.name;
  }
}

TEST(PasteText, StripsBothHalvesOfASurrogatePair) {
  // The emoji is two UTF-16 units in a QString and both must go. U+00FF is the last character
  // kept, U+0100 the first one dropped.
  EXPECT_EQ(stripNonLatin1(QStringLiteral("a\U0001F600b\u00FF\u0100")), QStringLiteral("ab\u00FF"));
}

TEST(PasteText, ExpandsOnlyAfterCollapsing) {
  // A filled block's own line breaks are not collapsed: expansion runs last.
  EXPECT_EQ(preparePasteText("[[=a\n\nb]]", std::nullopt), "a\nb");
  // The expansion alone passes the block's content through, so both line breaks survive here.
  EXPECT_EQ(expandTemplateBlocks("[[=a\n\nb]]", std::nullopt), "a\n\nb");
}

TEST(PasteText, GenderFromStoredText) {
  EXPECT_EQ(patientGenderFromText("m"), kMale);
  EXPECT_EQ(patientGenderFromText("f"), kFemale);
  // The match is exact: "M" and "female" count as unknown, not as male and female.
  for (const char* other : {"", "M", "w", "d", "female"}) {
    EXPECT_EQ(patientGenderFromText(other), std::nullopt) << other;
  }
}

TEST(PasteText, GenderVariant) {
  EXPECT_EQ(resolveGenderVariant("g:Er|Sie|Es|Die Person", kMale), "Er");
  EXPECT_EQ(resolveGenderVariant("g:Er|Sie|Es|Die Person", std::nullopt), std::nullopt);
  // The extra bar makes five parts where four are needed.
  EXPECT_EQ(resolveGenderVariant("g:Er|Sie|Es|Die|Person", kFemale), std::nullopt);
  // Four parts, but "g:" is not at the start.
  EXPECT_EQ(resolveGenderVariant("x g:Er|Sie|Es|Die", kFemale), std::nullopt);
}

}  // namespace
}  // namespace tirva
