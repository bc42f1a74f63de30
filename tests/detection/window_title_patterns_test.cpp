#include "app/detection/window_title_patterns.h"
#include "app/detection/ecma_regex.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct TitleCase {
  const char* name;
  const char* patternSet;
  const char16_t* title;
  std::optional<QString> patient;
};

class WindowTitlePatternsTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitlePatternsTest, ReadsThePatientOfTheTitle) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(parseWindowTitlePatient(QString::fromUtf16(c.title), QString::fromLatin1(c.patternSet)),
            c.patient);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, WindowTitlePatternsTest,
    ::testing::Values(
        // Set A: a name before an age marker in any letter case.
        TitleCase{"A_NameBeforeAgeInYears", "A", u"Mustermann, Erika (45 J)", "Mustermann, Erika"},
        TitleCase{"A_AgeLabelInAnyCase", "A", u"Mustermann, Erika, *12.03.1960 ALTER: 64",
                  "Mustermann, Erika"},
        TitleCase{"A_NoAgeMarker", "A", u"Mustermann, Erika", std::nullopt},
        TitleCase{"A_BetweenParenthesisAndAge", "A", u"Akte (4711) Erika Muster Alter: 64",
                  "Erika Muster"},
        TitleCase{"A_TrailingDateDropped", "A", u"Akte (1) Erika Muster 12.03.1960 Alter: 64",
                  "Erika Muster"},
        TitleCase{"UnknownSetReadsAsA", "X", u"Mustermann, Erika (45 J)", "Mustermann, Erika"},
        // Set B: German letters and hyphens only; "Alter:" case-sensitive.
        TitleCase{"B_GermanLettersAndHyphen", "B", u"Müller-Lüdenscheidt, Anna (AOK)",
                  "Müller-Lüdenscheidt, Anna"},
        TitleCase{"B_StopsAtOtherLetters", "B", u"Łukasz, Zoë", "ukasz, Zo"},
        TitleCase{"B_AgeLabelCaseSensitive", "B", u"Akte (1) Erika Muster alter: 64", std::nullopt},
        // Set C: any script, the birth date of this or the last century close behind.
        TitleCase{"C_NameAndBirthDate", "C", u"Praxis Kern – Mustermann, Erika *12.03.1960 (64 J)",
                  "Mustermann | Erika | 12.03.1960"},
        TitleCase{"C_NamesWithAccentsHyphensApostrophes", "C",
                  u"O\u2019Brien-Núñez, Zoë D'Arcy (w) 1.2.2003",
                  "O\u2019Brien-Núñez | Zoë D'Arcy | 1.2.2003"},
        TitleCase{"C_NineteenthCenturyIsNoBirthDate", "C", u"Mustermann, Erika (w) 12.03.1860",
                  "Mustermann, Erika"},
        TitleCase{"C_DateTooFarBehind", "C",
                  u"Mustermann, Erika (weiblich) Versicherung AOK Bayern 12.03.1960",
                  "Mustermann, Erika"},
        TitleCase{"C_BetweenParenthesisAndAge", "C", u"Akte (77) Erika Muster Alter: 4",
                  "Erika Muster"},
        // The white space and line ends of the patterns' own dialect.
        TitleCase{"C_NoBreakSpaceIsWhiteSpace", "C", u"Mustermann,\u00a0Erika (w)",
                  "Mustermann, Erika"},
        TitleCase{"A_NoBreakSpaceTrimmed", "A", u"Akte (1)\u00a0Erika Muster\u202f Alter: 4",
                  "Erika Muster"},
        TitleCase{"C_LineSeparatorEndsTheGap", "C", u"Mustermann, Erika\u2028(w) 12.03.1960",
                  "Mustermann, Erika"},
        TitleCase{"EmptyTitle", "C", u"", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EcmaRegexTest, TranslatesWhiteSpaceDotsAndTheEndOfText) {
  // A final "$" means the end of the text, not also the place before a last line break.
  EXPECT_TRUE(ecma::regex(QStringLiteral("1960$")).match(QStringLiteral("x 1960")).hasMatch());
  EXPECT_FALSE(ecma::regex(QStringLiteral("1960$")).match(QStringLiteral("x 1960\n")).hasMatch());
  EXPECT_TRUE(ecma::regex(QStringLiteral(R"(a\sb)")).match(QStringLiteral("a\u3000b")).hasMatch());
  EXPECT_TRUE(ecma::regex(QStringLiteral(R"([\s,]+)")).match(QStringLiteral("\ufeff")).hasMatch());
  EXPECT_FALSE(ecma::regex(QStringLiteral("a.b")).match(QStringLiteral("a\rb")).hasMatch());
  // Escapes other than \s, and dots inside classes, stay as written.
  EXPECT_EQ(ecma::translatePattern(QStringLiteral(R"(\.\d[.]$x)")), QStringLiteral(R"(\.\d[.]$x)"));
  EXPECT_EQ(ecma::trimmed(QStringLiteral("\u00a0\ufeff Erika\u2029")), QStringLiteral("Erika"));
}

}  // namespace
}  // namespace tirva
