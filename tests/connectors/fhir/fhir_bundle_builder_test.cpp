/*
 * Checks how FhirBundleBuilder::build turns a patient form into a FHIR transaction bundle: which
 * fields become which resource, what is trimmed, skipped or counted, and how times are written.
 * The fixture holds an input and an empty form; a test changes them, calls build() with a fixed
 * time and reads the entries by index, so the order of the entries is checked as well. One test
 * compares a whole bundle with a JSON file written by hand, the others look at single members.
 */
#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_data.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// 09:00 at UTC+1, the practice's winter time.
const QDateTime kBuildTime(QDate(2026, 1, 15), QTime(9, 0, 0, 250), QTimeZone(3600));

// Gives the text form in which the patient form stores code lists, so that the tests do not depend
// on how that text is laid out.
QString codes(std::initializer_list<BillingCodeEntry> entries) {
  return encodeCodeEntries(QList<BillingCodeEntry>(entries));
}

class FhirBundleBuilderTest : public testing::Test {
protected:
  FhirBundleBuild build() { return FhirBundleBuilder::build(input, form, kBuildTime); }
  // The reference points into the build passed in, so that build must be a named variable that
  // outlives it; a temporary would leave it dangling. at() throws on a missing entry or member,
  // which fails the test instead of reading past the end.
  static const Json& resource(const FhirBundleBuild& build, std::size_t index) {
    return build.bundle.at("entry").at(index).at("resource");
  }

  // The two billing Kuerzel start out empty, so billing is left out until a test sets one. "K-77"
  // is the context id that comes back as the identifier of the resources.
  FhirBundleInput input{
      {}, {}, {}, IcdDescriptionMode::both, QStringLiteral("K-77"), QStringLiteral("p-9")};
  PatientFormData form;
};

TEST_F(FhirBundleBuilderTest, AnEmptyFormGivesAnEmptyTransaction) {
  const FhirBundleBuild result = build();
  EXPECT_EQ(result.bundle.at("resourceType"), "Bundle");
  EXPECT_EQ(result.bundle.at("type"), "transaction");
  EXPECT_EQ(result.bundle.at("timestamp"), "2026-01-15T09:00:00.250+01:00");
  EXPECT_TRUE(result.bundle.at("entry").empty());
  EXPECT_EQ(result.resourceCount(), 0);
  EXPECT_EQ(result.skippedBillingCount, 0);
}

// Entries 0 to 3 are the history, the procedures, the recommendation and the roentgen text. The
// history also shows the trimming: " Husten " is sent as "Husten".
TEST_F(FhirBundleBuilderTest, EachCategoryBecomesItsResourceTiedToTheContext) {
  form.history = QStringLiteral(" Husten ");
  form.procedures = QStringLiteral("Kontrolle");
  form.recommendation = QStringLiteral("Schonung");
  form.roentgen = QStringLiteral("Thorax o.B.");
  // The transcript is filled only to show that it is left out: five fields are set, but four
  // entries come back.
  form.transcript = QStringLiteral("nie exportiert");

  const FhirBundleBuild result = build();

  ASSERT_EQ(result.bundle.at("entry").size(), 4U);
  const Json& history = resource(result, 0);
  EXPECT_EQ(history.at("resourceType"), "Observation");
  EXPECT_EQ(history.at("meta").at("profile").at(0),
            (T2medCanonical::profile(QStringLiteral("FhirApiObservationAnamnese"))).toStdString());
  EXPECT_EQ(history.at("identifier").at(0).at("value"), "K-77");
  EXPECT_EQ(history.at("identifier").at(0).at("system"),
            T2medCanonical::contextSystem().toStdString());
  EXPECT_EQ(history.at("valueString"), "Husten");
  // The history has a profile of its own that tells its category, so it needs no extension. The
  // roentgen text below is named by an extension instead.
  EXPECT_FALSE(history.contains("extension"));
  for (std::size_t i : {1U, 2U}) {
    EXPECT_EQ(resource(result, i).at("resourceType"), "Procedure");
    EXPECT_EQ(resource(result, i).at("meta").at("profile").at(0),
              T2medCanonical::profile(QStringLiteral("FhirApiProcedureProcedere")).toStdString());
    EXPECT_EQ(resource(result, i).at("performedDateTime"), "2026-01-15T09:00:00.250+01:00");
  }
  const Json& roentgen = resource(result, 3);
  EXPECT_EQ(roentgen.at("extension").at(0).at("valueString"), "Röntgen");
  EXPECT_EQ(result.bundle.at("entry").at(3).at("request"),
            (Json{{"method", "POST"}, {"url", "Observation"}}));
  EXPECT_EQ(result.resourceCounts.value(QStringLiteral("Procedure")), 2);
  EXPECT_EQ(result.resourceCount(), 4);
}

// In the expected values nullopt means that the member must be absent, not that it is present and
// empty.
struct IcdCase {
  IcdDescriptionMode mode;
  QString description;
  std::optional<const char*> display;
  std::optional<const char*> text;
};

class FhirConditionTest : public FhirBundleBuilderTest,
                          public testing::WithParamInterface<IcdCase> {};

TEST_P(FhirConditionTest, TheDescriptionGoesWhereTheModeSays) {
  input.icdDescriptionMode = GetParam().mode;
  // The code text splits at its spaces: "J06.9 G R" gives the three codings "J06.9", "G" and "R".
  // The description can only appear on the first one.
  form.icd = codes({{QStringLiteral("J06.9 G R"), GetParam().description}});

  const FhirBundleBuild result = build();
  const Json& condition = resource(result, 0);

  const Json& coding = condition.at("code").at("coding");
  ASSERT_EQ(coding.size(), 3U);
  EXPECT_EQ(coding.at(0).at("code"), "J06.9");
  EXPECT_EQ(coding.at(1).at("code"), "G");
  EXPECT_EQ(coding.at(2).at("code"), "R");
  EXPECT_EQ(coding.at(0).contains("display"), GetParam().display.has_value());
  if (GetParam().display) {
    EXPECT_EQ(coding.at(0).at("display"), *GetParam().display);
  }
  EXPECT_EQ(condition.at("code").contains("text"), GetParam().text.has_value());
  if (GetParam().text) {
    EXPECT_EQ(condition.at("code").at("text"), *GetParam().text);
  }
}

// The last case has a description of one space. It counts as no description, so even the mode that
// fills both places writes neither.
INSTANTIATE_TEST_SUITE_P(
    Modes, FhirConditionTest,
    testing::Values(
        IcdCase{IcdDescriptionMode::both, QStringLiteral("Infekt"), "Infekt", "Infekt"},
        IcdCase{IcdDescriptionMode::displayOnly, QStringLiteral("Infekt"), "Infekt", std::nullopt},
        IcdCase{IcdDescriptionMode::textOnly, QStringLiteral("Infekt"), std::nullopt, "Infekt"},
        IcdCase{IcdDescriptionMode::both, QStringLiteral(" "), std::nullopt, std::nullopt}));

TEST_F(FhirBundleBuilderTest, AConsultationGivesTheBundleWrittenByHand) {
  // Without this Kuerzel the billing entry would be skipped and the bundle would lack its third
  // Observation, next to the history and the findings.
  input.ebmKuerzel = QStringLiteral("EBM");
  form.history = QStringLiteral("Husten seit 3 Tagen");
  form.findings = QStringLiteral("Rachen gerötet");
  form.icd =
      codes({{QStringLiteral("J06.9 G"), QStringLiteral("Akute Infektion der oberen Atemwege")}});
  form.ebmleistung = codes({{QStringLiteral("03000"), QStringLiteral("Versichertenpauschale")}});
  form.therapy = QStringLiteral("Ibuprofen 400");
  QFile golden(QStringLiteral(TIRVA_CONNECTORS_FIXTURES "/fhir_bundle.json"));
  // A missing or unreadable fixture ends the test here, so it is not mistaken for a wrong bundle.
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const std::optional<Json> expected = parseJson(golden.readAll());
  ASSERT_TRUE(expected);

  const FhirBundleBuild result = build();

  // Key order counts: the ordered JSON compares member by member.
  EXPECT_EQ(result.bundle, *expected) << result.bundle.dump(2);
  EXPECT_EQ(result.resourceCounts, (QMap<QString, int>{{QStringLiteral("Condition"), 1},
                                                       {QStringLiteral("Observation"), 3},
                                                       {QStringLiteral("Procedure"), 1}}));
}

// Only encoded code entries become Conditions; plain text in the ICD field is dropped, not sent
// without a code.
TEST_F(FhirBundleBuilderTest, FreeIcdTextGivesNoCondition) {
  form.icd = QStringLiteral("Verdacht auf Infekt");
  EXPECT_EQ(build().resourceCount(), 0);
}

TEST_F(FhirBundleBuilderTest, BillingIsSentOnlyWithItsKuerzel) {
  form.ebmleistung = codes(
      {{QStringLiteral("03000"), QStringLiteral("Pauschale")}, {QStringLiteral(" 03230 "), {}}});
  form.privatleistung = QStringLiteral("GOÄ 1");

  FhirBundleBuild result = build();
  EXPECT_EQ(result.resourceCount(), 0);
  // The count is of lists, not of codes: the EBM list holds two codes and the private one is free
  // text, which makes 2. Once the EBM Kuerzel is set, only the private list is left and the count
  // is 1.
  EXPECT_EQ(result.skippedBillingCount, 2);

  input.ebmKuerzel = QStringLiteral(" EBM ");
  result = build();
  ASSERT_EQ(result.resourceCount(), 1);
  EXPECT_EQ(result.skippedBillingCount, 1);
  // One resource carries the whole list. The codes are trimmed and joined with a comma, and the
  // description "Pauschale" is not sent.
  EXPECT_EQ(resource(result, 0).at("valueString"), "03000, 03230");
  EXPECT_EQ(resource(result, 0).at("extension").at(0).at("valueString"), "EBM");
  EXPECT_EQ(resource(result, 0).at("extension").at(0).at("url"),
            T2medCanonical::kuerzelExtension().toStdString());
}

TEST_F(FhirBundleBuilderTest, OnlyTheUsersOwnCategoriesLeaveAsCustomEntries) {
  CategoryConfiguration skin;
  skin.categoryKey = QStringLiteral("befund_haut");
  skin.displayName = QStringLiteral("Haut");
  CategoryConfiguration unnamed;
  unnamed.categoryKey = QStringLiteral("notiz");
  input.categories = {skin, unnamed};
  // Of five custom fields two leave: the first two keys belong to the app itself, and "leer" holds
  // only spaces. "befund_haut" is named by its display name, while "notiz" has none and falls back
  // to its key.
  form.customFields = Json{{"billing_messages", "intern"},
                           {"report_email_meta", "{\"email\":\"x@y.de\"}"},
                           {"befund_haut", " Ekzem "},
                           {"notiz", "Rückruf"},
                           {"leer", "  "}};

  const FhirBundleBuild result = build();

  ASSERT_EQ(result.resourceCount(), 2);
  EXPECT_EQ(resource(result, 0).at("valueString"), "Ekzem");
  EXPECT_EQ(resource(result, 0).at("extension").at(0).at("valueString"), "Haut");
  EXPECT_EQ(resource(result, 1).at("extension").at(0).at("valueString"), "notiz");
}

TEST(FhirDateTimeTest, WritesTheOffsetOrZForUtc) {
  // The offset is -5 * 3600 - 1800 = -19800 seconds, written as -05:30 with the sign in front of
  // hours and minutes. Milliseconds are written even when they are zero.
  EXPECT_EQ(fhirDateTime(QDateTime(QDate(2026, 7, 1), QTime(8, 5), QTimeZone(-5 * 3600 - 1800))),
            QStringLiteral("2026-07-01T08:05:00.000-05:30"));
  EXPECT_EQ(fhirDateTime(QDateTime(QDate(2026, 7, 1), QTime(8, 5), Qt::UTC)),
            QStringLiteral("2026-07-01T08:05:00.000Z"));
}

}  // namespace
}  // namespace tirva
