/*
 * Runs the DBI, Interarzt and S3 export strategies on small forms and compares the text they
 * return with exact BDT lines. A line consists of a three-digit length, a four-digit field number,
 * the value and CR LF; the length counts all of these, so it is the value's length plus nine.
 * Tests of the form's content go through body(), which cuts the header off. Settings reach a
 * strategy as JSON, and refusals are compared by their message text. The three strategy objects
 * are shared by the tests.
 */
#include "app/config/config_format_error.h"
#include "app/transfer/bdt_format_strategies.h"
#include "app/transfer/export_argument_error.h"
#include "tests/transfer/export_forms.h"
#include "tests/transfer/strategy_runs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tirva;
using test::exportWith;
using test::failureOf;
using test::goldenForm;

namespace {

// Thirteen characters: 3 for the length, 4 for field 3000, 4 for "4711" and 2 for CR LF.
const QString kPatientLine = QStringLiteral("01330004711\r\n");

struct Format {
  // Also goes into the expected "Patient ID is required for %1 export" message, so it must match
  // the strategy's own wording and not just label failures.
  const char* name;
  std::shared_ptr<ExportStrategy> strategy;
};

const Format kDbi{"DBI", std::make_shared<DbiExportStrategy>()};
const Format kInterarzt{"Interarzt", std::make_shared<InterarztExportStrategy>()};
const Format kS3{"S3", std::make_shared<S3ExportStrategy>()};

// The lines after the patient id of a record without names.
QString body(const Format& format, const Json& settings, const PatientFormData& form) {
  const QString text = exportWith(*format.strategy, settings, form);
  const qsizetype patient = text.indexOf(kPatientLine);
  // ASSERT_GE would not compile in a function that returns a value, so the test carries on after a
  // miss with a remainder that means nothing.
  EXPECT_GE(patient, 0) << text.toStdString();
  return text.mid(patient + kPatientLine.size());
}

TEST(BdtExportTest, WithoutSettingsEachFormatHasItsDefaultHeader) {
  const std::pair<const Format*, const char*> cases[] = {
      {&kDbi, "01380006310\r\n0168315DBI_EMR\r\n0178316TIRVA007\r\n0148402TIRVA\r\n"},
      {&kInterarzt, "01380006310\r\n0178315PRAX_EDV\r\n0178316TIRVA007\r\n0148402TIRVA\r\n"},
      {&kS3, "01380006310\r\n0158315S3_EMR\r\n0178316TIRVA007\r\n0148402TIRVA\r\n"}};
  for (const auto& [format, header] : cases) {
    EXPECT_EQ(exportWith(*format->strategy, Json::object()),
              QString::fromLatin1(header) + kPatientLine)
        << format->name;
  }
}

TEST(BdtExportTest, TheHeaderTakesItsSettings) {
  const Json settings = {{"satzart", "6301"},          {"receiverGdtId", "PVS"},
                         {"senderGdtId", "TV"},        {"includeTirvaIdentifier", false},
                         {"lastname", "Muster"},       {"firstname", "Max"},
                         {"dateOfBirth", "01.02.1980"}};
  EXPECT_EQ(exportWith(*kS3.strategy, settings),
            QStringLiteral("01380006301\r\n0128315PVS\r\n0118316TV\r\n01330004711\r\n"
                           "0153101Muster\r\n0123102Max\r\n017310301021980\r\n"));
}

TEST(BdtExportTest, RefusesAnUnknownEncodingThenAMissingPatientIdNamingTheFormat) {
  for (const Format* format : {&kDbi, &kInterarzt, &kS3}) {
    // This call has both faults, the unknown encoding and the empty last argument. Expecting the
    // encoding message fixes the order of the two checks; the next call repairs the encoding so
    // that the patient id is reported.
    EXPECT_EQ(failureOf<ExportArgumentError>([&] {
                exportWith(*format->strategy, Json::object(), {}, QStringLiteral("cp1252"), {});
              }),
              QStringLiteral("Encoding must be utf-8, iso-8859-1, or ibm850, got: cp1252"));
    EXPECT_EQ(
        failureOf<ExportArgumentError>([&] {
          exportWith(*format->strategy, Json::object(), {}, QStringLiteral("ibm850"), {});
        }),
        QStringLiteral("Patient ID is required for %1 export").arg(QLatin1String(format->name)));
  }
  EXPECT_EQ(failureOf<ExportArgumentError>([] {
              exportWith(*kDbi.strategy, Json{{"dateOfBirth", "32.01.1980"}});
            }),
            QStringLiteral("Invalid day in DOB: 32"));
}

// Covers three shapes of entry: a code with side R and certainty G, a bare code, and a description
// without a code. The comma and double space in the first description show which formats tidy the
// text.
const char* const kIcd =
    R"([{"code":"M17.1+R G","description":"Gonarthrose,  rechts"},)"
    R"({"code":"J45.9","description":"Asthma"},{"code":"","description":"ohne Code"}])";

TEST(BdtExportTest, DbiSplitsEachDiagnosisIntoItsSwitchedFields) {
  // "M17.1+R G" becomes 6001 M17.1, 6003 G and 6004 R, then 6006 with the comma dropped and the
  // spaces collapsed. Parts an entry lacks give no line. An empty gdtField drops its line even
  // with enabled set to true, so in the third case the entry without a code vanishes. Switching
  // icdCode off removes the whole diagnosis, descriptions included.
  const std::pair<Json, const char*> cases[] = {
      {Json::object(),
       "0146001M17.1\r\n0106003G\r\n0106004R\r\n0276006Gonarthrose rechts\r\n"
       "0146001J45.9\r\n0156006Asthma\r\n0186006ohne Code\r\n"},
      {Json{{"fieldMappings", {{"icdSeite", {{"enabled", false}}}}}},
       "0146001M17.1\r\n0106003G\r\n0276006Gonarthrose rechts\r\n"
       "0146001J45.9\r\n0156006Asthma\r\n0186006ohne Code\r\n"},
      {Json{{"fieldMappings",
             {{"icdCode", {{"gdtField", "6000"}}},
              {"icdSicherheit", {{"gdtField", "6010"}}},
              {"icdBeschreibung", {{"gdtField", ""}, {"enabled", true}}}}}},
       "0146000M17.1\r\n0106010G\r\n0106004R\r\n0146000J45.9\r\n"},
      {Json{{"fieldMappings", {{"icdCode", {{"enabled", false}}}}}}, ""}};
  const PatientFormData form = goldenForm({{"icd", kIcd}});
  for (const auto& [settings, lines] : cases) {
    EXPECT_EQ(body(kDbi, settings, form), QString::fromLatin1(lines)) << settings.dump();
  }
}

TEST(BdtExportTest, InterarztWritesDescriptionAndCodeInOneLine) {
  // The plus sign goes but the space before the certainty stays, so "M17.1+R G" is written as
  // "M17.1R G". The entry without a code gives no line here, unlike in DBI.
  EXPECT_EQ(body(kInterarzt, Json::object(), goldenForm({{"icd", kIcd}})),
            QStringLiteral("0386001Gonarthrose rechts (M17.1R G)\r\n0236001Asthma (J45.9)\r\n"));
  // A blank description must not leave a space before the bracket: "(J06.9G)" has 8 characters,
  // hence 017.
  EXPECT_EQ(body(kInterarzt, Json::object(),
                 goldenForm({{"icd", R"([{"code":"J06.9+G","description":" "}])"}})),
            QStringLiteral("0176001(J06.9G)\r\n"));
}

TEST(BdtExportTest, S3WritesTheStoredDescriptionWithBaseCodeAndCertainty) {
  const PatientFormData form = goldenForm(
      {{"icd", R"([{"code":"M17.1+R","description":"Gonarthrose,  rechts"},)"
               R"({"code":"J45.9 V","description":""},{"code":" + ","description":"leer"},)"
               R"({"code":"J20.9","description":"Akute\nBronchitis"}])"}});
  // S3 keeps the comma and the double space but turns a line break into a space. Side R is not
  // written, a missing certainty becomes G, and " + " has no base code, so its description is
  // dropped too.
  EXPECT_EQ(body(kS3, Json::object(), form),
            QStringLiteral("0386001Gonarthrose,  rechts{M17.1/G}\r\n0186001{J45.9/V}\r\n"
                           "0346001Akute Bronchitis{J20.9/G}\r\n"));
}

TEST(BdtExportTest, AnIcdTextWithoutEntriesIsWrittenRawUnlessItIsEmpty) {
  for (const Format* format : {&kDbi, &kInterarzt, &kS3}) {
    // Text that is not a list goes unchanged into the diagnosis field 6001, the same for the three
    // formats: 14 characters plus 9 gives 023.
    EXPECT_EQ(body(*format, Json::object(), goldenForm({{"icd", "V.a. Sinusitis"}})),
              QStringLiteral("0236001V.a. Sinusitis\r\n"))
        << format->name;
    // An empty list counts as no diagnosis even inside a Markdown code fence; written raw, the
    // fence would end up in the patient record.
    for (const char* empty : {"[]", "{}", "```json\n[]\n```"}) {
      EXPECT_EQ(body(*format, Json::object(), goldenForm({{"icd", empty}})), QString())
          << format->name << " " << empty;
    }
  }
}

TEST(BdtExportTest, BillingCodesAreOneLineEachOrJoinedForInterarzt) {
  // The blank code in the middle must leave neither an empty line nor a doubled "-". The private
  // billing text is prose without codes, and none of these formats writes it.
  const PatientFormData form =
      goldenForm({{"ebmleistung", R"([{"code":"03000"},{"code":" "},{"code":"03230"}])"},
                  {"privatleistung", "Beratung nach GOÄ"}});
  const QString separate = QStringLiteral("014500103000\r\n014500103230\r\n");
  EXPECT_EQ(body(kDbi, Json::object(), form), separate);
  EXPECT_EQ(body(kS3, Json::object(), form), separate);
  EXPECT_EQ(body(kInterarzt, Json::object(), form), QStringLiteral("020500103000-03230\r\n"));
  // With only blank codes, the joined line is left out instead of being written with an empty
  // value.
  EXPECT_EQ(body(kInterarzt, Json::object(), goldenForm({{"ebmleistung", R"([{"code":""}])"}})),
            QString());
}

TEST(BdtExportTest, WritesTextsInTheirOrderByTheMultilineMode) {
  // The form is filled in a different order from the expected output, which is history, findings,
  // recommendation. Lines are trimmed and blank ones dropped, whether they end in LF or CR LF.
  const PatientFormData form = goldenForm({{"recommendation", "Ruhe"},
                                           {"history", " erste Zeile \n\n zweite Zeile\r\n"},
                                           {"findings", "Befund"},
                                           {"therapy", "not a category of these formats"}});
  const QString separate = QStringLiteral(
      "0203662erste Zeile\r\n0213662zweite Zeile\r\n0156220Befund\r\n"
      "0136260Ruhe\r\n");
  EXPECT_EQ(body(kDbi, Json::object(), form), separate);
  // "joined" is not a mode these formats know, so it behaves like the default of one record line
  // per text line.
  EXPECT_EQ(body(kDbi, {{"multilineMode", "joined"}}, form), separate);
  EXPECT_EQ(body(kDbi, {{"multilineMode", "join_with_double_space"}}, form),
            QStringLiteral("0343662erste Zeile  zweite Zeile\r\n0156220Befund\r\n"
                           "0136260Ruhe\r\n"));
}

TEST(BdtExportTest, AnOverLongLineIsSplitIntoLinesOfTheSameField) {
  // 120 words of 9 characters and 119 spaces make 1,199 characters. With the 9 extra that is
  // 1,208, more than three digits can state, so the text has to be spread over two lines.
  const QString word = QString(9, u'w');
  QStringList words;
  for (int count = 0; count < 120; ++count) words.append(word);  // 1,199 characters
  const QString lines =
      body(kDbi, Json::object(),
           PatientFormData().withField(QStringLiteral("findings"), words.join(u' ')));
  const QStringList written = lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(written.size(), 2) << lines.toStdString();
  for (const QString& line : written) {
    // Splitting at CR LF removed two characters that the length still counts.
    EXPECT_EQ(line.left(3).toInt(), line.size() + 2);
    EXPECT_EQ(line.mid(3, 4), QStringLiteral("6220"));
  }
}

TEST(BdtExportTest, CustomMappingsFallBackToTheDefaultsPerKey) {
  const PatientFormData form = goldenForm({{"history", "A"},
                                           {"findings", "B"},
                                           {"recommendation", "C"},
                                           {"ebmleistung", R"([{"code":"1"}])"},
                                           {"privatleistung", R"([{"code":"2"}])"}});
  // A null or absent key keeps its default: recommendation stays on 6260 and the private code on
  // 5001. An empty gdtField is no fallback but switches the category off, so billing code 1 is
  // missing below. The icd mapping has no effect because the form holds no diagnosis.
  const Json settings = {{"fieldMappings",
                          {{"history", {{"gdtField", "6330"}, {"enabled", true}}},
                           {"findings", {{"enabled", false}}},
                           {"recommendation", nullptr},
                           {"ebmleistung", {{"gdtField", ""}}},
                           {"icd", {{"gdtField", "9999"}}}}}};
  EXPECT_EQ(body(kDbi, settings, form), QStringLiteral("0106330A\r\n0106260C\r\n01050012\r\n"));
}

TEST(BdtExportTest, MappingsOfTheWrongTypeFailWithTheirKey) {
  // These strategies accept neither a bare field string nor a number, although the isynet golden
  // in export_forms.h uses both. The form is empty here, so mappings are checked even when there
  // is nothing to write with them.
  const std::pair<Json, const char*> cases[] = {
      {Json{{"fieldMappings", {{"history", "3662"}}}}, "history"},
      {Json{{"fieldMappings", {{"icdCode", {{"gdtField", 6001}}}}}}, "icdCode"},
      {Json{{"fieldMappings", {{"icdSeite", {{"enabled", "no"}}}}}}, "icdSeite"}};
  for (const auto& [settings, key] : cases) {
    EXPECT_EQ(failureOf<ConfigFormatError>([&] { exportWith(*kDbi.strategy, settings); }),
              QStringLiteral("The field mapping \"%1\" must be an object with \"gdtField\" "
                             "(text) and \"enabled\" (boolean)")
                  .arg(QLatin1String(key)));
  }
  EXPECT_EQ(failureOf<ConfigFormatError>([] {
              exportWith(*kS3.strategy, Json{{"fieldMappings", Json::array()}});
            }),
            QStringLiteral("\"fieldMappings\" is not a JSON object"));
}

}  // namespace
