/*
 * Compares the exact text that PegamedExportStrategy produces, line ends included, for given
 * settings and form data. pegamedExport fills in utf-8 and patient 4711 unless a test passes
 * others, and body takes off the patient line so that section tests compare only what follows it.
 * The refusal tests go through failureOf, which catches just the named exception type, so a
 * failure of another type also fails the test.
 */
#include "app/transfer/pegamed_export_strategy.h"
#include "app/config/config_format_error.h"
#include "app/transfer/export_argument_error.h"
#include "tests/transfer/export_forms.h"
#include "tests/transfer/strategy_runs.h"

#include <gtest/gtest.h>

using namespace tirva;
using test::failureOf;
using test::goldenForm;

namespace {

// A line is a three-digit length, a four-digit field number, the content and CR LF. The length
// counts the whole line, itself included: 3 + 4 + 4 for "4711" + 2 = 013.
const QString kPatientLine = QStringLiteral("01330004711\r\n");

QString pegamedExport(const Json& settings, const PatientFormData& form,
                      const QString& encoding = QStringLiteral("utf-8"),
                      const QString& patientId = QStringLiteral("4711")) {
  return test::exportWith(PegamedExportStrategy(), settings, form, encoding, patientId);
}

// The lines after the patient number, which is always the first and only header line.
QString body(const Json& settings, const PatientFormData& form) {
  const QString text = pegamedExport(settings, form);
  EXPECT_TRUE(text.startsWith(kPatientLine)) << text.toStdString();
  return text.mid(kPatientLine.size());
}

TEST(PegamedExportTest, WithoutDocumentationOnlyThePatientNumberIsWritten) {
  EXPECT_EQ(pegamedExport({{"lastname", "Muster"}, {"dateOfBirth", "01.02.1980"}}, {}),
            kPatientLine);
}

TEST(PegamedExportTest, WritesCodeListsPerEntryOrRawUnlessEmpty) {
  // Plus signs are removed from a code, and a code with nothing left gets no line: "J06.9+G" is
  // written as J06.9G, a lone "+" not at all. An empty list or object still leaves the 6330 line.
  // ebmleistung and privatleistung each open a section, although both use BZ.
  const std::pair<PatientFormData, const char*> cases[] = {
      {goldenForm({{"icd", R"([{"code":"J06.9+G"},{"code":"+"},{"code":"J20.9"}])"}}),
       "0116330LD\r\n0156331J06.9G\r\n0146331J20.9\r\n"},
      {goldenForm({{"icd", "[]"}}), "0116330LD\r\n"},
      {goldenForm({{"icd", "{}"}}), "0116330LD\r\n"},
      {goldenForm({{"icd", "V.a. Sinusitis"}}), "0116330LD\r\n0236331V.a. Sinusitis\r\n"},
      {goldenForm({{"ebmleistung", R"([{"code":"03000"},{"code":""},{"code":"03 230"}])"},
                   {"privatleistung", "Beratung"}}),
       "0116330BZ\r\n014633103000\r\n015633103 230\r\n0116330BZ\r\n0176331Beratung\r\n"}};
  for (const auto& [form, lines] : cases) {
    EXPECT_EQ(body(Json::object(), form), QString::fromLatin1(lines));
  }
}

TEST(PegamedExportTest, WritesTextsByTheMultilineMode) {
  const PatientFormData form =
      goldenForm({{"history", " erste Zeile \r\n\r\nzweite Zeile\rdritte Zeile\n \n"}});
  const QString separate = QStringLiteral(
      "0116330AN\r\n0206331erste Zeile\r\n0216331zweite Zeile\r\n0216331dritte Zeile\r\n");
  EXPECT_EQ(body(Json::object(), form), separate);
  // "join" gives the same separate lines as no setting. Only the longer name below merges them: 11
  // + 2 + 12 + 2 + 12 characters, plus 9 for the frame, make 048.
  EXPECT_EQ(body({{"multilineMode", "join"}}, form), separate);
  EXPECT_EQ(body({{"multilineMode", "join_with_double_space"}}, form),
            QStringLiteral("0116330AN\r\n0486331erste Zeile  zweite Zeile  dritte Zeile\r\n"));
  EXPECT_EQ(body({{"multilineMode", "join_with_double_space"}}, goldenForm({{"history", " \n"}})),
            QStringLiteral("0116330AN\r\n"));
}

TEST(PegamedExportTest, CustomSectionsKeepTheTablesOrderAndLeaveOutTheRest) {
  const PatientFormData form = goldenForm({{"history", "A"},
                                           {"findings", "B"},
                                           {"recommendation", "C"},
                                           {"icd", "D"},
                                           {"ebmleistung", "E"},
                                           {"privatleistung", "F"}});
  // A mapping replaces the default sections: findings is not named, recommendation is empty and
  // ebmleistung null, so none of the three is written. The number 12 becomes text, and
  // privatleistung, named first, still comes last.
  const Json settings = {{"spartenMappings",
                          {{"privatleistung", "PL"},
                           {"icd", 12},
                           {"history", "ANA"},
                           {"recommendation", ""},
                           {"ebmleistung", nullptr}}}};
  EXPECT_EQ(body(settings, form), QStringLiteral("0126330ANA\r\n0106331A\r\n0116330"
                                                 "12\r\n0106331D\r\n"
                                                 "0116330PL\r\n0106331F\r\n"));
}

TEST(PegamedExportTest, RefusesAnUnknownEncodingThenAMissingPatientId) {
  // Encoding and patient number are both unusable here; the message shows that the encoding is
  // checked first.
  EXPECT_EQ(failureOf<ExportArgumentError>(
                [] { pegamedExport(Json::object(), {}, QStringLiteral("latin1"), {}); }),
            QStringLiteral("Encoding must be utf-8, iso-8859-1, or ibm850, got: latin1"));
  EXPECT_EQ(failureOf<ExportArgumentError>(
                [] { pegamedExport(Json::object(), {}, QStringLiteral("iso-8859-1"), {}); }),
            QStringLiteral("Patient ID is required for PegaMed export"));
  EXPECT_EQ(failureOf<ConfigFormatError>([] {
              pegamedExport(Json{{"spartenMappings", Json::array()}}, {});
            }),
            QStringLiteral("\"spartenMappings\" is not a JSON object"));
}

}  // namespace
