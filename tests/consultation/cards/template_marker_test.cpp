/*
 * Pins down how template markers are read, counted and replaced, mostly through tables of input
 * and expected result. The parser and the gender resolver get the inside of one marker without its
 * brackets, while the counting and replacing functions get a running text and find the "[[...]]"
 * pairs themselves. The marker kind decides the rest: filled and optional markers need nobody, a
 * gender marker can be settled by a known gender, and free or choice markers stay open.
 */
#include "app/consultation/cards/template_marker.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

constexpr auto kMale = PatientGender::male;
constexpr auto kFemale = PatientGender::female;

// The name becomes the suffix of the generated test name, so it must be unique in the table and
// hold only letters, digits and underscores. The other fields after inner are the four parts of
// the expected marker.
struct ParseCase {
  const char* name;
  const char* inner;
  TemplateGapKind kind;
  const char* label;
  QStringList options;
  const char* value;
};

class TemplateMarkerParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TemplateMarkerParseTest, ReadsTheMarkerByItsFirstMatchingRule) {
  const ParseCase& c = GetParam();
  const TemplateMarker expected{c.kind, QString::fromUtf8(c.label), c.options,
                                QString::fromUtf8(c.value)};
  // The comparison covers kind, label, options and value together, so a row must spell out the
  // parts it expects to be empty as well.
  EXPECT_EQ(TemplateMarker::parse(QString::fromUtf8(c.inner)), expected)
      << TemplateMarker::parse(QString::fromUtf8(c.inner)).toString().toStdString();
}

// The rows show where blanks and empty parts count. "= 38,5 °C " keeps both outer blanks, but a
// blank before the "=" makes the marker free. Gender parts keep their empty entry, so "Er||Sie"
// has three variants, while a choice drops empties first: "links |" has one option left and turns
// into a free marker labelled "links |", bar included.
INSTANTIATE_TEST_SUITE_P(
    Markers, TemplateMarkerParseTest,
    ::testing::Values(
        ParseCase{"filled_keeps_its_value_untrimmed",
                  "= 38,5 °C ",
                  TemplateGapKind::filled,
                  "",
                  {},
                  " 38,5 °C "},
        ParseCase{"filled_only_without_leading_space", " =x", TemplateGapKind::free, "=x", {}, ""},
        ParseCase{"optional", " ?: Allergien ", TemplateGapKind::optional, "Allergien", {}, ""},
        ParseCase{"gender_two_variants",
                  "g: Er | Sie",
                  TemplateGapKind::gender,
                  "Er/Sie",
                  {"Er", "Sie"},
                  ""},
        ParseCase{"gender_keeps_empty_parts",
                  "g:Er||Sie",
                  TemplateGapKind::gender,
                  "Er//Sie",
                  {"Er", "", "Sie"},
                  ""},
        ParseCase{"choice_of_two",
                  "Seite: links | rechts",
                  TemplateGapKind::choice,
                  "links / rechts",
                  {"links", "rechts"},
                  ""},
        ParseCase{"choice_drops_empty_options",
                  "Seite:links||rechts|",
                  TemplateGapKind::choice,
                  "links / rechts",
                  {"links", "rechts"},
                  ""},
        ParseCase{"one_option_left_is_free_with_the_whole_rest",
                  "Seite: links |",
                  TemplateGapKind::free,
                  "links |",
                  {},
                  ""},
        ParseCase{"label_before_the_colon_is_never_shown",
                  "Dauer: Tage",
                  TemplateGapKind::free,
                  "Tage",
                  {},
                  ""},
        ParseCase{"ending_in_a_colon_is_free_with_no_label",
                  "Befund:",
                  TemplateGapKind::free,
                  "",
                  {},
                  ""},
        ParseCase{"plain_words_are_free",
                  "  Dauer in Tagen ",
                  TemplateGapKind::free,
                  "Dauer in Tagen",
                  {},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateMarkerTest, PrintsAsAValueRecord) {
  // A choice joins its label with " / ", unlike a gender marker, whose variants are joined by a
  // bare "/".
  EXPECT_EQ(
      TemplateMarker::parse(QStringLiteral("S: a|b")).toString(),
      QStringLiteral("TemplateMarker(kind: TemplateGapKind.choice, label: a / b, options: [a, b], "
                     "value: )"));
}

// An empty variant means the marker cannot be settled and has to stay in the text.
struct GenderCase {
  const char* inner;
  std::optional<PatientGender> gender;
  std::optional<QString> variant;
};

class GenderMarkerTest : public ::testing::TestWithParam<GenderCase> {};

TEST_P(GenderMarkerTest, ResolvesOnlyTwoVariantsForAKnownGender) {
  EXPECT_EQ(resolveGenderMarker(QString::fromUtf8(GetParam().inner), GetParam().gender),
            GetParam().variant);
}

// With exactly two variants the first goes to male and the second to female. One or three variants
// give nothing even for a known gender, and the "g:" must come first apart from leading blanks, so
// "x g:Er|Sie" is no gender marker.
INSTANTIATE_TEST_SUITE_P(Variants, GenderMarkerTest,
                         ::testing::Values(GenderCase{"g:Er|Sie", kMale, QStringLiteral("Er")},
                                           GenderCase{"  g: Er | Sie ", kFemale,
                                                      QStringLiteral("Sie")},
                                           GenderCase{"g:Er|Sie", std::nullopt, std::nullopt},
                                           GenderCase{"g:Er", kMale, std::nullopt},
                                           GenderCase{"g:Er|Sie|Es", kFemale, std::nullopt},
                                           GenderCase{"x g:Er|Sie", kMale, std::nullopt}));

struct GapCountCase {
  const char* text;
  std::optional<PatientGender> gender;
  int open;
};

class OpenGapsTest : public ::testing::TestWithParam<GapCountCase> {};

TEST_P(OpenGapsTest, CountsTheTopLevelMarkersThatStillNeedTheDoctor) {
  EXPECT_EQ(countOpenGaps(QString::fromUtf8(GetParam().text), GetParam().gender), GetParam().open);
}

// A gender marker counts as open until it can be resolved: "[[g:Er|Sie]]" gives 1 without a gender
// and 0 for female, but three variants still give 1 for male. In the last row only "[[Dauer]]"
// counts; the closed "[[Seite]]" comes after the unclosed marker and is not reached.
INSTANTIATE_TEST_SUITE_P(
    Texts, OpenGapsTest,
    ::testing::Values(GapCountCase{"Keine Marker", std::nullopt, 0},
                      GapCountCase{"[[=38 °C]] und [[?:Allergien]]", std::nullopt, 0},
                      GapCountCase{"[[Dauer]] Tage, [[Seite: links|rechts]]", std::nullopt, 2},
                      GapCountCase{"[[g:Er|Sie]] klagt", std::nullopt, 1},
                      GapCountCase{"[[g:Er|Sie]] klagt", kFemale, 0},
                      GapCountCase{"[[g:Er|Sie|Es]] klagt", kMale, 1},
                      // A marker holding another marker counts once.
                      GapCountCase{"[[Befund [[Seite]] rechts]]", std::nullopt, 1},
                      // An unclosed "[[" ends the scan.
                      GapCountCase{"[[Dauer]] dann [[offen und [[Seite]]", std::nullopt, 1}));

TEST(TemplateMarkerTest, ResolvesOnlyTheGenderMarkersThatFitTheGender) {
  const QString text = QStringLiteral("[[g:Er|Sie]] hat [[Dauer]] [[g:a|b|c]] [[=x]]");
  // Just the two-variant marker is replaced, brackets included; the three-variant one and the
  // filled one pass through unchanged.
  EXPECT_EQ(withGenderMarkersResolved(text, kFemale),
            QStringLiteral("Sie hat [[Dauer]] [[g:a|b|c]] [[=x]]"));
  EXPECT_EQ(withGenderMarkersResolved(text, std::nullopt), text);
}

TEST(TemplateMarkerTest, ResolvesOnlyFilledMarkersToTheirValues) {
  // The value goes in with its own blanks. The blank before the last marker and the one that opens
  // its value therefore leave two blanks before "38".
  EXPECT_EQ(withFilledMarkersResolved(
                QStringLiteral("[[=Seit drei Tagen]] [[Dauer]] [[g:Er|Sie]] [[= 38 °C ]]")),
            QStringLiteral("Seit drei Tagen [[Dauer]] [[g:Er|Sie]]  38 °C "));
  // A filled value holding a gap keeps the gap; a marker holding a filled one stays whole.
  EXPECT_EQ(withFilledMarkersResolved(QStringLiteral("[[=links [[Grad]]]] [[Befund [[=rot]]]]")),
            QStringLiteral("links [[Grad]] [[Befund [[=rot]]]]"));
  // Without closing brackets there is no marker, so the text comes back as it was.
  EXPECT_EQ(withFilledMarkersResolved(QStringLiteral("[[=offen")), QStringLiteral("[[=offen"));
}

}  // namespace
}  // namespace tirva
