/*
 * Checks the decisions made between a patient form and its hand-over: how a transfer mode is
 * sorted, which lines the sent copy gains, whether two patient names agree, how ICD data is shown
 * and whether a form holds anything worth sending. Most of them are tables of cases run through
 * one parameterised body, while SendLines, which combines consent and duration, has tests of its
 * own. The functions take their input as arguments and the line functions return a new form, so
 * the tests share nothing but the constants below.
 */
#include "app/consultation/send/send_handover.h"
#include "app/consultation/send/send_control_state.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

const AppStrings kGerman(QStringLiteral("de"));
const QString kHandoverConsent = QStringLiteral("Pat. willigte zur Aufnahme mit Tirva ein.");

// The two flags are not the same question: "cdp" needs no sequence and still is not direct. In the
// other rows both flags agree.
struct ModeCase {
  const char* mode;
  bool direct;
  bool nonSequence;
};

class TransferModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(TransferModeTest, SortsTheModeIntoDirectAndSequenceFree) {
  const QString mode = QString::fromLatin1(GetParam().mode);
  // The comparison is exact, so "GDT" is not taken for "gdt" and falls under the default.
  EXPECT_EQ(isDirectTransferMode(mode), GetParam().direct);
  EXPECT_EQ(isNonSequenceMode(mode), GetParam().nonSequence);
}

// Unset, unknown and differently cased values count as "native".
INSTANTIATE_TEST_SUITE_P(
    Modes, TransferModeTest,
    ::testing::Values(ModeCase{"file_transfer", true, true}, ModeCase{"gdt", true, true},
                      ModeCase{"api", true, true}, ModeCase{"word_com", true, true},
                      ModeCase{"cdp", false, true}, ModeCase{"native", false, false},
                      ModeCase{"", false, false}, ModeCase{"GDT", false, false},
                      ModeCase{"clipboard", false, false}));

struct AppendCase {
  const char* field;
  bool enabled;
  const char* expected;
};

class AppendLineTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendLineTest, AddsTheLineOnceOnItsOwnLine) {
  const AppendCase& c = GetParam();
  PatientFormData form;
  // Both fields get the same text, so one expected value serves for the history and the
  // recommendation.
  form.history = QString::fromUtf8(c.field);
  form.recommendation = QString::fromUtf8(c.field);
  const QString line = QStringLiteral("Zeile");
  EXPECT_EQ(appendToHistory(line, form, c.enabled).history, QString::fromUtf8(c.expected));
  // appendToRecommendation has no switch of its own, so the disabled cases apply to the history
  // alone.
  if (c.enabled) {
    EXPECT_EQ(appendToRecommendation(line, form).recommendation, QString::fromUtf8(c.expected));
  }
}

// An empty field gets the line without a leading line break. The line counts as present wherever
// its text occurs, even inside another line: "Erste Zeile: Zeile." stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Fields, AppendLineTest,
    ::testing::Values(AppendCase{"", true, "Zeile"},
                      AppendCase{"Halsschmerzen", true, "Halsschmerzen\nZeile"},
                      AppendCase{"Halsschmerzen\nZeile", true, "Halsschmerzen\nZeile"},
                      AppendCase{"Erste Zeile: Zeile.", true, "Erste Zeile: Zeile."},
                      AppendCase{"Halsschmerzen", false, "Halsschmerzen"},
                      AppendCase{"", false, ""}));

TEST(SendLinesTest, TheConsentLineAloneFillsAnEmptyHistoryAndTheDurationFollowsTheRecommendation) {
  PatientFormData form;
  form.recommendation = QStringLiteral("Kontrolle in einer Woche.");
  // Consent and duration are both switched on; 65 minutes come out as 1:05:00.
  const SendLines lines{true, true, 65min};
  const PatientFormData sent = lines.applyTo(form, kGerman);
  EXPECT_EQ(sent.history, kHandoverConsent);
  EXPECT_EQ(sent.recommendation,
            QStringLiteral("Kontrolle in einer Woche.\nGesprächsdauer: 1:05:00"));
  // Only the copy carries the lines, so a second send adds them to the same texts again.
  EXPECT_TRUE(form.history.isEmpty());
  EXPECT_EQ(form.recommendation, QStringLiteral("Kontrolle in einer Woche."));
  // Applying the same lines to the untouched form again gives the same text, not a second duration
  // line.
  EXPECT_EQ(lines.applyTo(form, kGerman).recommendation, sent.recommendation);
}

TEST(SendLinesTest, NoConsentAndNoDurationLeaveTheFormAsItIs) {
  PatientFormData form;
  form.history = QStringLiteral("Seit drei Tagen Halsschmerzen.");
  // A duration of 12 minutes is passed but switched off, so the flag decides and not the value.
  // The empty recommendation stays empty.
  const PatientFormData sent = SendLines{false, false, 12min}.applyTo(form, kGerman);
  EXPECT_EQ(sent.history, form.history);
  EXPECT_TRUE(sent.recommendation.isEmpty());
}

struct MatchCase {
  const char* screenName;
  // None stands for a name that could not be had, as opposed to an empty one; neither ever counts
  // as a match here.
  std::optional<const char*> practiceName;
  bool matches;
};

class PatientMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PatientMatchTest, ComparesByTheNameKeyIgnoringCaseAndBlanks) {
  const MatchCase& c = GetParam();
  const std::optional<QString> practice =
      c.practiceName ? std::optional(QString::fromUtf8(*c.practiceName)) : std::nullopt;
  EXPECT_EQ(patientNamesMatch(QString::fromUtf8(c.screenName), practice), c.matches);
}

// Bars, commas, blanks and case do not matter, but one differing digit in the birth date does. Two
// empty names do not match either, so missing data cannot pass for agreement.
INSTANTIATE_TEST_SUITE_P(
    Names, PatientMatchTest,
    ::testing::Values(MatchCase{"Müller, Jürgen 5.3.1980", "Müller, Jürgen 5.3.1980", true},
                      MatchCase{"Müller, Jürgen 5.3.1980", "  müller | jürgen | 5.3.1980 ", true},
                      MatchCase{"Müller, Jürgen 5.3.1980", "Müller, Jürgen 6.3.1980", false},
                      MatchCase{"Müller, Jürgen 5.3.1980", std::nullopt, false},
                      MatchCase{"Müller, Jürgen 5.3.1980", "", false}, MatchCase{"", "", false},
                      MatchCase{"", std::nullopt, false}));

struct IcdCase {
  const char* icd;
  const char* line;
};

class IcdLineTest : public ::testing::TestWithParam<IcdCase> {};

TEST_P(IcdLineTest, ListsTheCodesOrShowsTheText) {
  EXPECT_EQ(icdLine(QString::fromUtf8(GetParam().icd), kGerman),
            QString::fromUtf8(GetParam().line));
}

// An array lists its codes joined by commas, an object gives its keys as codes, and text that is
// no JSON is shown unchanged. Blank input gets the placeholder.
INSTANTIATE_TEST_SUITE_P(
    Fields, IcdLineTest,
    ::testing::Values(IcdCase{"", "Keine ICD-Codes"}, IcdCase{"  ", "Keine ICD-Codes"},
                      IcdCase{R"([{"code":"J03.9","description":"Akute Tonsillitis"},)"
                              R"({"code":"R50.9","description":"Fieber"}])",
                              "AD: J03.9,R50.9"},
                      IcdCase{R"({"J03.9":"Akute Tonsillitis"})", "AD: J03.9"},
                      IcdCase{"Tonsillitis, V. a. Streptokokken",
                              "Tonsillitis, V. a. Streptokokken"}));

struct SendableCase {
  const char* field;
  const char* text;
  bool sendable;
};

class SendableDocumentationTest : public ::testing::TestWithParam<SendableCase> {};

TEST_P(SendableDocumentationTest, CountsOnlyDocumentationWithContent) {
  // The field is chosen by name at run time, which lets one table cover built-in fields and a key
  // such as "eigene_kategorie".
  const PatientFormData form = PatientFormData().withField(QString::fromLatin1(GetParam().field),
                                                           QString::fromUtf8(GetParam().text));
  EXPECT_EQ(hasSendableDocumentation(form), GetParam().sendable);
}

// Blanks and empty JSON such as "[]" or " {} " are no content. A transcript, an error message or
// the unlisted key does not make a form sendable, even with text in it.
INSTANTIATE_TEST_SUITE_P(
    Forms, SendableDocumentationTest,
    ::testing::Values(SendableCase{"history", "Halsschmerzen", true},
                      SendableCase{"augenhintergrund", "unauffällig", true},
                      SendableCase{"icd", R"([{"code":"J03.9"}])", true},
                      SendableCase{"history", "  ", false}, SendableCase{"icd", "[]", false},
                      SendableCase{"privatleistung", " {} ", false},
                      SendableCase{"transcript", "Arzt: Guten Tag.", false},
                      SendableCase{"errorMessage", "Verbindung verloren", false},
                      SendableCase{"eigene_kategorie", "Notiz", false}));

}  // namespace
}  // namespace tirva
