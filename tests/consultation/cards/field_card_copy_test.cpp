/*
 * Checks the text that a card puts on the clipboard, one table row per rule. Each row describes a
 * card by its field key, its raw text and the optional extras, and the single test compares the
 * finished text with the expected one.
 */
#include "app/consultation/cards/field_card_copy.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kCopyConsent = QStringLiteral("Pat. willigte zur Aufnahme mit Tirva ein.");
const QString kDuration = QStringLiteral("Gesprächsdauer: 07:30");

// The name also becomes the suffix of the test's name, so it must be unique and use only letters,
// digits and underscores.
struct CopyCase {
  const char* name;
  FieldCardCopy copy;
  const char* copied;
};

class FieldCardCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(FieldCardCopyTest, CopiesWhatTheDoctorReadsWithTheLinesThatBelongToIt) {
  // The expected text contains umlauts and the degree sign, so it is read as UTF-8.
  EXPECT_EQ(fieldCardCopyText(GetParam().copy), QString::fromUtf8(GetParam().copied));
}

// Extras are positional, so a row fills those before the one it needs with neutral values. Code
// entries replace the stored JSON: " J03.9 " is trimmed, an entry without a code is left out, and
// a blank description leaves the code alone, without a colon. Consent is added only to the history
// and only if the text does not contain it yet. With a female patient "[[g:Er|Sie]]" becomes
// "Sie"; with the gender unknown it becomes blanks, as the open "[[Dauer]]" does.
INSTANTIATE_TEST_SUITE_P(
    Cards, FieldCardCopyTest,
    ::testing::Values(
        CopyCase{"emphasis_removed",
                 {"findings", "**Rachen** gerötet, *leicht*"},
                 "Rachen gerötet, leicht"},
        CopyCase{"code_lines_instead_of_json",
                 {"icd", R"([{"code":"J03.9","description":"Akute Tonsillitis"}])",
                  QList<BillingCodeEntry>{
                      {" J03.9 ", " Akute Tonsillitis "}, {"", "ohne Code"}, {"R07.0", " "}}},
                 "J03.9: Akute Tonsillitis\nR07.0"},
        CopyCase{"consent_appended",
                 {"history", "Halsschmerzen.", std::nullopt, true, kCopyConsent},
                 "Halsschmerzen.\nPat. willigte zur Aufnahme mit Tirva ein."},
        CopyCase{"consent_alone_for_an_empty_history",
                 {"history", "", std::nullopt, true, kCopyConsent},
                 "Pat. willigte zur Aufnahme mit Tirva ein."},
        CopyCase{"consent_not_twice",
                 {"history", "Halsschmerzen.\nPat. willigte zur Aufnahme mit Tirva ein.",
                  std::nullopt, true, kCopyConsent},
                 "Halsschmerzen.\nPat. willigte zur Aufnahme mit Tirva ein."},
        CopyCase{"consent_switched_off",
                 {"history", "Halsschmerzen.", std::nullopt, false, kCopyConsent},
                 "Halsschmerzen."},
        CopyCase{"consent_only_for_the_history",
                 {"findings", "Rachen.", std::nullopt, true, kCopyConsent},
                 "Rachen."},
        CopyCase{"duration_for_the_recommendation",
                 {"recommendation", "Wiedervorstellung.", std::nullopt, false, {}, true, kDuration},
                 "Wiedervorstellung.\nGesprächsdauer: 07:30"},
        CopyCase{"markers_expanded_for_the_gender",
                 {"history",
                  "[[g:Er|Sie]] hat [[=38 °C]][[?:Allergien]] seit [[Dauer]].",
                  std::nullopt,
                  false,
                  {},
                  false,
                  {},
                  PatientGender::female},
                 "Sie hat 38 °C seit       ."},
        CopyCase{
            "gender_unknown_leaves_a_gap",
            {"history", "[[g:Er|Sie]] klagt", std::nullopt, false, {}, false, {}, std::nullopt},
            "       klagt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva
