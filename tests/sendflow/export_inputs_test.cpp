// The pieces every export shares: the patient from its identifier, the form as it is sent.
#include "app/sendflow/export_inputs.h"
#include "app/recording/form/icd_provenance.h"
#include "app/sendflow/inactive_categories.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Reading from the end lets a surname contain the separator: in "van | Berg | Anna | 03.04.1990 |
// 12" the last three parts are Anna, the birth date and 12, and what is left, "van | Berg", is the
// surname. Three parts are an invalid identifier, while four parts with an empty one are
// incomplete data.
TEST(ExportPatientIdentityTest, TakesTheLastThreePartsFromTheEnd) {
  const struct {
    const char* identifier;
    std::optional<ExportPatientIdentity> identity;
    std::optional<ExportIdentityProblem> problem;
  } cases[] = {
      {"Muster | Max | 01.02.1980 | 4711",
       ExportPatientIdentity{"Muster", "Max", "01.02.1980", "4711"}, std::nullopt},
      {"van | Berg | Anna | 03.04.1990 | 12",
       ExportPatientIdentity{"van | Berg", "Anna", "03.04.1990", "12"}, std::nullopt},
      {"Muster | Max | 01.02.1980", std::nullopt, ExportIdentityProblem::invalidIdentifier},
      {"Muster |  | 01.02.1980 | 4711", std::nullopt, ExportIdentityProblem::incompleteData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    const auto parsed = parseExportPatientIdentity(QString::fromUtf8(c.identifier));
    // Each row fills exactly one of identity and problem, so the else branch may dereference
    // problem. The ASSERT has to come before std::get, which throws when the variant holds the
    // other alternative.
    if (c.identity) {
      ASSERT_TRUE(std::holds_alternative<ExportPatientIdentity>(parsed));
      EXPECT_EQ(std::get<ExportPatientIdentity>(parsed), *c.identity);
    } else {
      ASSERT_TRUE(std::holds_alternative<ExportIdentityProblem>(parsed));
      EXPECT_EQ(std::get<ExportIdentityProblem>(parsed), *c.problem);
    }
  }
}

// Only an identifier short of its patient number lacks one: a name not known yet does not, and
// one with all four parts but an empty one has a different problem.
TEST(ExportPatientIdentityTest, AnIdentifierOfFewerThanFourPartsLacksThePatientNumber) {
  // A comma does not separate parts, so "Schmidt, Eva 05.03.1980" counts as too short. The blank
  // row is the exception to the count: it has fewer than four parts, yet expects false.
  const std::pair<const char*, bool> cases[] = {
      {"Schmidt, Eva 05.03.1980", true},
      {"Schmidt | Eva | 05.03.1980", true},
      {"Schmidt | Eva | 05.03.1980 | 4711", false},
      {"Schmidt |  | 05.03.1980 | 4711", false},
      {"  ", false},
  };
  for (const auto& [identifier, lacks] : cases) {
    SCOPED_TRACE(identifier);
    EXPECT_EQ(lacksExportPatientNumber(QString::fromUtf8(identifier)), lacks);
  }
}

TEST(InactiveCategoriesTest, OnlyDocumentationFieldsOfInactiveCategoriesAreBlanked) {
  PatientFormData form;
  form.transcript = QStringLiteral("Gespräch");
  form.history = QStringLiteral("Husten");
  form.findings = QStringLiteral("Rötung");
  form.augenhintergrund = QStringLiteral("unauffällig");
  form.customFields = Json{{"sozial", "Raucher"}};
  const QSet<QString> active{QStringLiteral("history")};

  // The list comparison is order-sensitive: findings must come before augenhintergrund. The
  // transcript and the custom field are filled too, but must not be listed although neither is in
  // the active set.
  EXPECT_EQ(inactiveCategoryFields(form, active),
            (QStringList{QStringLiteral("findings"), QStringLiteral("augenhintergrund")}));
  const PatientFormData blanked = blankInactiveCategories(form, active);
  EXPECT_EQ(blanked.history, form.history);
  EXPECT_EQ(blanked.findings, QString());
  EXPECT_EQ(blanked.augenhintergrund, QString());
  EXPECT_EQ(blanked.transcript, form.transcript);
  EXPECT_EQ(blanked.customFields, form.customFields);
  // No active category: nothing is blanked.
  EXPECT_TRUE(inactiveCategoryFields(form, {}).isEmpty());
  // An empty set means no filtering, not that every category is inactive. This also relies on the
  // earlier call having left form itself untouched.
  EXPECT_EQ(blankInactiveCategories(form, {}).findings, form.findings);
}

TEST(PrepareExportFormDataTest, DropsTheListsOfTheOtherInsuranceAndPreparesTheTexts) {
  PatientFormData form;
  // Three things change on the way to "Husten - seit sie krank ist": the bold marks go, the en
  // dash becomes a hyphen and the [[=sie]] marker leaves its word.
  form.history = QStringLiteral("**Husten** – seit [[=sie]] krank ist");
  form.ebmleistung = QStringLiteral("03000");
  form.privatleistung = QStringLiteral("GOÄ 1");
  // Carries the same bold marks as history, to show that this field bypasses the text preparation.
  form.errorMessage = QStringLiteral("**bleibt**");
  ConversationUiState ui;
  ui.patientGender = QStringLiteral("f");

  ui.patientType = PatientType::gkv;
  const PatientFormData statutory = prepareExportFormData(form, ui, {});
  EXPECT_EQ(statutory.privatleistung, QString());
  EXPECT_EQ(statutory.ebmleistung, QStringLiteral("03000"));
  EXPECT_EQ(statutory.history, QStringLiteral("Husten - seit sie krank ist"));
  EXPECT_EQ(statutory.errorMessage, form.errorMessage);

  ui.patientType = PatientType::privat;
  // Prepares the same form again, so the private list blanked in the first result must still be
  // present here.
  const PatientFormData privat = prepareExportFormData(form, ui, {});
  EXPECT_EQ(privat.ebmleistung, QString());
  EXPECT_EQ(privat.privatleistung, QStringLiteral("GOÄ 1"));
}

}  // namespace
}  // namespace tirva
