/*
 * Checks both ends of filling a browser form: choosing the text for each mapped field, and reading
 * back what became of it. Single keys go through selectBrowserValue with the form from sampleForm;
 * selectBrowserValues then does the same for a whole mapping, and additionalTabValues picks some
 * of its results. On the way back, browserFieldStatus reduces one JSON result to a status word,
 * while browserFieldFailures and browserSuccessCount sum up a map of such words. sampleForm builds
 * a new form on every call, so the tests share no state.
 */
#include "app/consultation/send/browser_send_values.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// A form to send after the insurance filter, with texts in every place a mapping can read.
PatientFormData sampleForm() {
  PatientFormData form;
  form.transcript = QStringLiteral("Arzt: Guten Tag.");
  // Differs from the custom text under the same key, so the case below shows which of the two is
  // read.
  form.temporaryTranscript = QStringLiteral("Pat: Hallo");
  form.history = QStringLiteral("**Seit** drei Tagen Halsschmerzen.");
  form.opIndikation = QStringLiteral("Rezidivierende Tonsillitis");
  form.vorderabschnitt = QStringLiteral("reizfrei");
  form.augenhintergrund = QStringLiteral("Papille randscharf");
  form.ebmleistung = QStringLiteral(R"([{"code":"03230"}])");
  form.privatleistung = QStringLiteral(R"([{"code":"1"}])");
  // Nothing but asterisks: the field is expected to be skipped, not filled with an empty text.
  form.rezept = QStringLiteral("***");
  // Covers the JSON kinds a custom field can bring: an array is joined to "Abstrich, Schnelltest",
  // the number 3 becomes "3" and null counts as no text.
  form.customFields = Json{{"findings", "Rachen gerötet"},
                           {"procedures", Json::array({"Abstrich", "Schnelltest"})},
                           {"temporaryTranscript", "eigener Text"},
                           {"patientName", "Schmidt, Eva"},
                           {"nachsorge", "[[g:Er|Sie|Es|Die Person]] kommt wieder."},
                           {"leer", nullptr},
                           {"punkte", 3}};
  return form;
}

struct SelectionCase {
  const char* key;
  const char* selector;
  PatientType type;
  std::optional<const char*> value;  // none: the field is skipped
};

class BrowserValueSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(BrowserValueSelectionTest, TakesTheFieldOrItsCustomTextPreparedForPasting) {
  const SelectionCase& c = GetParam();
  // The gender is fixed to female, which picks the second choice of "[[g:Er|Sie|Es|Die Person]]"
  // and gives "Sie kommt wieder."
  const std::optional<BrowserFieldValue> value =
      selectBrowserValue(QString::fromLatin1(c.key), QString::fromLatin1(c.selector), sampleForm(),
                         c.type, PatientGender::female);
  if (!c.value) {
    // The message is evaluated only if the check fails, which means a value is there to
    // dereference.
    EXPECT_FALSE(value.has_value()) << value->toString().toStdString();
    return;
  }
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->selector, QString::fromLatin1(c.selector));
  // The expected texts hold umlauts and need UTF-8; keys and selectors are plain ASCII.
  EXPECT_EQ(value->value, QString::fromUtf8(*c.value));
}

// The skipped cases each have their own reason: a billing key that does not fit the patient type,
// patientName although a custom text exists, an empty selector, and keys without usable text. A
// changed rule should therefore fail just the rows that belong to it.
INSTANTIATE_TEST_SUITE_P(
    Mappings, BrowserValueSelectionTest,
    ::testing::Values(
        SelectionCase{"history", "#anamnese", PatientType::gkv, "Seit drei Tagen Halsschmerzen."},
        SelectionCase{"transcript", "#gespraech", PatientType::gkv, "Arzt: Guten Tag."},
        SelectionCase{"opIndikation", "#op", PatientType::gkv, "Rezidivierende Tonsillitis"},
        SelectionCase{"vorderabschnitt", "#va", PatientType::gkv, "reizfrei"},
        SelectionCase{"augenhintergrund", "#ah", PatientType::gkv, "Papille randscharf"},
        // An empty form field falls back to the custom text of its key.
        SelectionCase{"findings", "#befund", PatientType::gkv, "Rachen gerötet"},
        SelectionCase{"procedures", "#massnahmen", PatientType::gkv, "Abstrich, Schnelltest"},
        // Keys without a form field of their own read the custom fields only.
        SelectionCase{"temporaryTranscript", "#tmp", PatientType::gkv, "eigener Text"},
        SelectionCase{"nachsorge", "#nachsorge", PatientType::gkv, "Sie kommt wieder."},
        SelectionCase{"punkte", "#punkte", PatientType::gkv, "3"},
        SelectionCase{"ebmleistung", "#ebm", PatientType::gkv, R"([{"code":"03230"}])"},
        SelectionCase{"privatleistung", "#goae", PatientType::privat, R"([{"code":"1"}])"},
        SelectionCase{"privatleistung", "#goae", PatientType::gkv, std::nullopt},
        SelectionCase{"ebmleistung", "#ebm", PatientType::privat, std::nullopt},
        SelectionCase{"patientName", "#name", PatientType::gkv, std::nullopt},
        SelectionCase{"history", "", PatientType::gkv, std::nullopt},
        SelectionCase{"rezept", "#rezept", PatientType::gkv, std::nullopt},
        SelectionCase{"leer", "#leer", PatientType::gkv, std::nullopt},
        SelectionCase{"therapy", "#therapie", PatientType::gkv, std::nullopt}));

TEST(BrowserValuesTest, EveryMappingIsSelectedAndTheAdditionalTabKeysAreCopied) {
  const BrowserFieldMappings mappings{{"history", "#anamnese"},
                                      {"findings", "#befund"},
                                      {"patientName", "#name"},
                                      {"therapy", "#therapie"}};
  const BrowserFieldValues values =
      selectBrowserValues(mappings, sampleForm(), PatientType::gkv, std::nullopt);
  // patientName is left out and therapy has no text, so two of the four mappings remain, with
  // their keys in alphabetical order.
  EXPECT_EQ(values.keys(), QStringList({"findings", "history"}));
  EXPECT_EQ(values.value("findings").toJson(),
            (Json{{"selector", "#befund"}, {"value", "Rachen gerötet"}}));

  const BrowserFieldValues additional =
      additionalTabValues(values, {QStringLiteral("findings"), QStringLiteral("therapy")});
  // A requested key without a value is left out instead of being added empty, and the source map
  // keeps both entries.
  EXPECT_EQ(additional.keys(), QStringList({"findings"}));
  EXPECT_EQ(values.size(), 2);
}

TEST(BrowserValuesTest, AValuesTextFormShowsItsLengthOnly) {
  // "Rachen gerötet" has 14 characters but 15 bytes in UTF-8, so the test also fixes the unit
  // being counted.
  const BrowserFieldValue value{QStringLiteral("#befund"), QStringLiteral("Rachen gerötet")};
  EXPECT_FALSE(value.toString().contains(QStringLiteral("Rachen")));
  EXPECT_TRUE(value.toString().contains(QStringLiteral("14 characters")));
}

struct StatusCase {
  const char* result;
  const char* status;
};

class BrowserFieldStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(BrowserFieldStatusTest, NormalisesOneFieldResult) {
  const Json result = Json::parse(GetParam().result);
  EXPECT_EQ(browserFieldStatus(result), QString::fromLatin1(GetParam().status));
}

// A boolean true in success wins even over "NOT_FOUND" in setStatus. The string "true" does not
// count as true, so "READONLY" comes through, and a null or missing status or a result that is no
// object ends as "ERROR".
INSTANTIATE_TEST_SUITE_P(
    Results, BrowserFieldStatusTest,
    ::testing::Values(StatusCase{R"({"success": true})", "SUCCESS"},
                      StatusCase{R"({"success": true, "setStatus": "NOT_FOUND"})", "SUCCESS"},
                      StatusCase{R"({"setStatus": "SUCCESS_AFTER_RETRY"})", "SUCCESS"},
                      StatusCase{R"({"success": false, "setStatus": "NOT_FOUND"})", "NOT_FOUND"},
                      StatusCase{R"({"success": "true", "setStatus": "READONLY"})", "READONLY"},
                      StatusCase{R"({"setStatus": null})", "ERROR"}, StatusCase{R"({})", "ERROR"},
                      StatusCase{R"("SUCCESS")", "ERROR"}));

TEST(BrowserFieldStatusesTest, FailuresNameTheirKeyAndOnlySuccessesCount) {
  const BrowserFieldStatuses statuses{{"history", "SUCCESS"},
                                      {"findings", "NOT_FOUND"},
                                      {"therapy", "ERROR"},
                                      {"icd", "SUCCESS_AFTER_RETRY"}};
  // "SUCCESS_AFTER_RETRY" is accepted here without being normalised first: icd is absent from the
  // failures and makes the count 2 together with history.
  EXPECT_EQ(browserFieldFailures(statuses), QStringList({"findings: NOT_FOUND", "therapy: ERROR"}));
  EXPECT_EQ(browserSuccessCount(statuses), 2);
  EXPECT_TRUE(browserFieldFailures({{"history", "SUCCESS"}}).isEmpty());
}

}  // namespace
}  // namespace tirva
