/*
 * Checks the way from a filled patient form to the texts that placeholders insert. The adapter
 * prepares the form's text fields and returns them under fixed names in a fixed order, logging
 * only lengths and shape. The billing filter works on the form itself and returns a changed copy:
 * depending on the insurance type it empties one of the two service lists and, for private
 * patients, takes out ICD codes that EBM rules brought in. Provenance entries, keyed by code, tell
 * it which those are.
 */
#include "app/automation/insurance_billing_filter.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/recording/form/code_list_text.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Compared as a list, so both the spelling and the order of the eighteen names are fixed here.
const QStringList kPlaceholderNames = {"transcript",
                                       "temporaryTranscript",
                                       "history",
                                       "findings",
                                       "procedures",
                                       "recommendation",
                                       "diagnosis",
                                       "rezept",
                                       "icd",
                                       "ebmleistung",
                                       "privatleistung",
                                       "therapy",
                                       "ultrasound",
                                       "opIndikation",
                                       "roentgen",
                                       "allergies",
                                       "vorderabschnitt",
                                       "augenhintergrund"};

TEST(PatientFormPlaceholders, EighteenPreparedTextsInFieldOrder) {
  PatientFormData form;
  form.history = "**Anamnese** [[g:Er|Sie|Es|Die Person]] klagt\r\n\r\nüber Schwindel";
  form.augenhintergrund = "Papille vital";
  form.errorMessage = "Fehler beim Speichern";
  form.customFields = Json{{"notiz", "nicht dabei"}};

  const PlaceholderMap placeholders =
      PatientFormDataAdapter::toPlaceholders(form, PatientGender::female);

  EXPECT_EQ(placeholders.names(), kPlaceholderNames);
  // The stars vanish, the gender block gives its second part for a female patient, and the CR LF
  // blank line shrinks to one line break.
  EXPECT_EQ(placeholders.value("history"), "Anamnese Sie klagt\nüber Schwindel");
  EXPECT_EQ(placeholders.value("augenhintergrund"), "Papille vital");
  // A field left empty still has its name in the map, with an empty text; a name outside the list
  // gives no value at all, as the next two checks show.
  EXPECT_EQ(placeholders.value("transcript"), "");
  EXPECT_EQ(placeholders.value("errorMessage"), std::nullopt);
  EXPECT_EQ(placeholders.value("notiz"), std::nullopt);
}

TEST(PatientFormPlaceholders, LogsShapeAndLengthsButNoText) {
  PatientFormData form;
  form.history = "Geheime Anamnese";
  form.icd = R"([{"code":"J45.0","description":"Asthma"}])";
  form.therapy = "[]";
  // Must exist before the conversion, whose first line is checked below.
  const test::LogCapture log;
  PatientFormDataAdapter::toPlaceholders(form, std::nullopt);

  EXPECT_EQ(log.lines().first(),
            "PatientFormDataAdapter: 🔄 STARTING PatientFormData conversion to automation "
            "placeholders");
  EXPECT_EQ(log.lines().last(), "PatientFormDataAdapter: ✅ COMPLETED PatientFormData conversion");
  EXPECT_TRUE(
      log.contains("PatientFormDataAdapter: history: raw length 16, prepared length 16, "
                   "empty: false, looks like JSON: false, empty JSON: false"));
  EXPECT_TRUE(
      log.contains("icd: raw length 41, prepared length 41, empty: false, "
                   "looks like JSON: true, empty JSON: false"));
  EXPECT_TRUE(
      log.contains("therapy: raw length 2, prepared length 2, empty: false, "
                   "looks like JSON: true, empty JSON: true"));
  // Eight traced fields between the start and the end line; untraced ones leave no line.
  EXPECT_EQ(log.lines().size(), 10);
  // Covers the start and end lines as well as the per-field ones: neither the history nor a code
  // or its description may show up.
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains("Geheime") || line.contains("J45") || line.contains("Asthma"))
        << line.toStdString();
  }
}

TEST(PatientFormPlaceholders, SamplePatientHasEveryTextAndItsCodeLists) {
  const PlaceholderMap sample = samplePlaceholders();
  EXPECT_EQ(sample.names(), kPlaceholderNames);
  for (const auto& [name, value] : sample.entries()) {
    EXPECT_FALSE(value.trimmed().isEmpty()) << name.toStdString();
  }
  // Reduces a stored code list to its codes, so that only these and their order are compared.
  const auto codes = [](const QString& list) {
    QStringList codes;
    for (const BillingCodeEntry& entry : parseCodeEntries(list)) codes.append(entry.code);
    return codes;
  };
  EXPECT_EQ(codes(*sample.value("icd")), (QStringList{"J32.0+G", "H90.0+G+L", "J30.1+V"}));
  EXPECT_EQ(codes(*sample.value("ebmleistung")),
            (QStringList{"09310", "09311", "09312", "09320", "09321", "09330"}));
  EXPECT_EQ(codes(*sample.value("privatleistung")), (QStringList{"1415", "1530", "1418"}));
  EXPECT_EQ(parseCodeEntries(*sample.value("icd")).at(1).description,
            "Schallleitungsschwerhörigkeit links");
}

// Gives each test a form with all three code lists filled. J32.0 is traced to an "ebm:" rule and
// H90.0 to a "gkv:" one, so of the two only J32.0 hangs on EBM billing.
class InsuranceBillingFilterTest : public ::testing::Test {
protected:
  InsuranceBillingFilterTest() {
    form.icd = encodeCodeEntries({{"J32.0", "Sinusitis"}, {"H90.0", "Schwerhörigkeit"}});
    form.ebmleistung = encodeCodeEntries({{"09310", "Grundpauschale"}});
    form.privatleistung = encodeCodeEntries({{"1415", "HNO-Untersuchung"}});
    form.history = "Anamnese";
  }
  PatientFormData form;
  const IcdProvenanceMap ebmProvenance = {{"J32.0", {.source = "validator", .rule = "ebm:09310"}},
                                          {"H90.0", {.source = "validator", .rule = "gkv:x"}}};
};

TEST_F(InsuranceBillingFilterTest, StatutoryPatientLosesThePrivateList) {
  const PatientFormData filtered = applyInsuranceBillingFilter(form, "GKV", ebmProvenance);
  EXPECT_EQ(filtered.privatleistung, "");
  EXPECT_EQ(filtered.ebmleistung, form.ebmleistung);
  EXPECT_EQ(filtered.icd, form.icd);
  EXPECT_EQ(filtered.history, "Anamnese");
}

TEST_F(InsuranceBillingFilterTest, PrivatePatientLosesEbmListAndCodesOnlyEbmBroughtIn) {
  const PatientFormData filtered = applyInsuranceBillingFilter(form, "Privat", ebmProvenance);
  EXPECT_EQ(filtered.ebmleistung, "");
  EXPECT_EQ(filtered.privatleistung, form.privatleistung);
  // Dropping J32.0 makes the filter write the list anew, so the entries are compared rather than
  // the text.
  EXPECT_EQ(parseCodeEntries(filtered.icd),
            (QList<BillingCodeEntry>{{"H90.0", "Schwerhörigkeit"}}));
}

// When the last entry is dropped, the result is an empty text, not an empty JSON list.
TEST_F(InsuranceBillingFilterTest, IcdTextStaysAsItIsWhenNothingIsDropped) {
  // A list in another spelling than the canonical one comes back byte for byte.
  const QString spaced = R"([ {"code": " J32.0 ", "description": "x"} ])";
  // The code matches an entry of the list, but its rule is a "gkv:" one, which is no reason to
  // drop it.
  const IcdProvenanceMap unrelated = {{"J32.0", {.source = "validator", .rule = "gkv:y"}}};
  EXPECT_EQ(filterPrivateBillingCodes(spaced, unrelated, "Privat"), spaced);
  // Without provenance, for a statutory patient, or with plain text in place of a list, nothing is
  // dropped either.
  EXPECT_EQ(filterPrivateBillingCodes(form.icd, {}, "Privat"), form.icd);
  EXPECT_EQ(filterPrivateBillingCodes(form.icd, ebmProvenance, "GKV"), form.icd);
  EXPECT_EQ(filterPrivateBillingCodes("J32.0+G", ebmProvenance, "Privat"), "J32.0+G");
  // The code is compared trimmed.
  EXPECT_EQ(filterPrivateBillingCodes(spaced, ebmProvenance, "Privat"), "");
}

// The insurance type is matched by exact spelling: lower-case "privat" is not "Privat", so all
// three lists stay.
TEST_F(InsuranceBillingFilterTest, OtherInsuranceTypeChangesNothing) {
  const PatientFormData filtered = applyInsuranceBillingFilter(form, "privat", ebmProvenance);
  EXPECT_EQ(filtered.icd, form.icd);
  EXPECT_EQ(filtered.ebmleistung, form.ebmleistung);
  EXPECT_EQ(filtered.privatleistung, form.privatleistung);
}

}  // namespace
}  // namespace tirva
