/*
 * Exports patient forms with different settings and compares the complete GDT text. Each line is a
 * three-digit length, a four-character field id, the value and CRLF, and the length counts all of
 * these: 01330004711 is 3 + 4 + 4 + 2 = 13. The header comes first and the form's categories
 * follow, each placed by its field mapping and shaped by the mode settings. Expected texts contain
 * their lengths, so changing a value means recounting its line.
 */
#include "app/config/config_format_error.h"
#include "app/platform/base/manual_clock.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_argument_error.h"
#include "app/transfer/gdt_export_strategy.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

const QString kHeader =
    QStringLiteral("01380006310\r\n01383158315\r\n01383168316\r\n01330004711\r\n");

PatientFormData formWith(std::initializer_list<std::pair<const char*, const char*>> fields) {
  PatientFormData form;
  for (const auto& [key, value] : fields) {
    // withField returns the changed form, so its result has to be assigned back or the field is
    // lost.
    form = form.withField(QString::fromLatin1(key), QString::fromUtf8(value));
  }
  return form;
}

QString exported(const Json& settings, const PatientFormData& form = {},
                 const QString& encoding = QStringLiteral("utf-8"),
                 const QString& patientId = QStringLiteral("4711")) {
  // The start date of the clock is what the 6200 line of the full header shows as 15012026.
  const ManualClock clock;  // 15 January 2026
  return GDTExportStrategy(clock).exportContent(encoding, settings, form, patientId);
}

// The lines after the default header.
QString body(const Json& settings, const PatientFormData& form) {
  const QString text = exported(settings, form);
  // The cut below is by length only, so settings passed to body must leave the default header as
  // it is. Tests that change the header compare the whole export instead.
  EXPECT_TRUE(text.startsWith(kHeader)) << text.toStdString();
  return text.mid(kHeader.size());
}

TEST(GdtExportTest, WithoutSettingsTheHeaderHasTheDefaultIds) {
  EXPECT_EQ(exported(Json::object()), kHeader);
}

TEST(GdtExportTest, TheFullHeaderHasItsFieldsInOrder) {
  const Json settings = {{"receiverGdtId", "PVS"},    {"senderGdtId", "TIRVA"},
                         {"deviceKennfeld", "TV"},    {"lastname", "Muster"},
                         {"firstname", "Max"},        {"dateOfBirth", "01.02.1980"},
                         {"includeBefunddatum", true}};
  EXPECT_EQ(exported(settings), QStringLiteral("01380006310\r\n0128315PVS\r\n0148316TIRVA\r\n"
                                               "0118402TV\r\n01330004711\r\n0153101Muster\r\n"
                                               "0123102Max\r\n017310301021980\r\n"
                                               "017620015012026\r\n"));
}

TEST(GdtExportTest, RefusesMissingInputsWithFixedTextsInOrder) {
  // Several rows hold more than one fault, and the expected text belongs to the check that comes
  // first: encoding, then patient id, then sender, then receiver. The encoding name must match
  // exactly, so utf8 is refused.
  const std::tuple<Json, const char*, const char*, const char*> cases[] = {
      {Json{{"senderGdtId", ""}}, "utf8", "",
       "Encoding must be utf-8, iso-8859-1, or ibm850, got: utf8"},
      {Json{{"senderGdtId", ""}}, "utf-8", "", "Patient ID is required for GDT export"},
      {Json{{"senderGdtId", ""}, {"receiverGdtId", ""}}, "ibm850", "1",
       "Sender GDT ID is required for GDT export"},
      {Json{{"receiverGdtId", ""}}, "iso-8859-1", "1",
       "Receiver GDT ID is required for GDT export"},
      {Json{{"dateOfBirth", "1.2.1980"}}, "utf-8", "1",
       "Invalid display DOB component lengths: expected DD.MM.YYYY, got \"1.2.1980\""}};
  for (const auto& [settings, encoding, patientId, message] : cases) {
    try {
      exported(settings, {}, QString::fromLatin1(encoding), QString::fromLatin1(patientId));
      ADD_FAILURE() << message;
    } catch (const ExportArgumentError& error) {
      EXPECT_EQ(error.message(), QString::fromLatin1(message));
    }
  }
}

// The recommendation goes to 8402 by default, the same field that a device id occupies in the
// header. A set device id wins, and the text is left out with a log line rather than written as a
// second 8402.
TEST(GdtExportTest, TheDeviceFieldReservesField8402) {
  const PatientFormData form = formWith({{"recommendation", "Ruhe"}});
  test::LogCapture log;
  const QString reserved = exported({{"deviceKennfeld", "TV"}}, form);
  EXPECT_FALSE(reserved.contains(QStringLiteral("Ruhe")));
  EXPECT_TRUE(log.contains(QStringLiteral(
      "GDTExportStrategy: skipping recommendation mapping to 8402 - the field is reserved by "
      "deviceKennfeld (\"TV\")")));
  EXPECT_EQ(body({{"deviceKennfeld", ""}}, form), QStringLiteral("0138402Ruhe\r\n"));
}

// The two codes cover both ways of adding a suffix, with a plus sign and with spaces. The comma in
// the first description matters too, because the split modes have to remove it.
const char* const kIcdList =
    R"([{"code":"J06.9+G","description":"Akute Infektion, obere Atemwege"},)"
    R"({"code":"M17.1 R G","description":"Gonarthrose"}])";
const char* const kIcdOnly = "0266331J06.9G, M17.1 R G\r\n";
// Descriptions are joined with a comma, so a comma inside one is dropped to keep the two entries
// apart.
const char* const kSimpleSplit =
    "0266331J06.9G, M17.1 R G\r\n0526000Akute Infektion obere Atemwege, Gonarthrose\r\n";
// Here the suffixes leave the code: G goes to 6003 and R to 6004. The first diagnosis has no R and
// so gets no 6004 line.
const char* const kFullBdtSplit =
    "0146001J06.9\r\n0106003G\r\n0396006Akute Infektion obere Atemwege\r\n"
    "0146001M17.1\r\n0106003G\r\n0106004R\r\n0206006Gonarthrose\r\n";

TEST(GdtExportTest, WritesTheIcdCategoryByItsMode) {
  // A given mode beats splitIcdFromDiagnosis, which counts when the mode is absent. Mode names are
  // case-sensitive, and an unknown name or a number falls back to the code-only line. A mode of
  // null differs from a missing one and gives the simple split.
  const std::pair<Json, const char*> cases[] = {
      {Json::object(), kIcdOnly},
      {Json{{"icdExportMode", "icd_only"}, {"splitIcdFromDiagnosis", true}}, kIcdOnly},
      {Json{{"icdExportMode", "combined"}}, kIcdOnly},
      {Json{{"icdExportMode", "Simple_Split"}}, kIcdOnly},
      {Json{{"icdExportMode", 3}}, kIcdOnly},
      {Json{{"splitIcdFromDiagnosis", true}}, kSimpleSplit},
      {Json{{"icdExportMode", nullptr}}, kSimpleSplit},
      {Json{{"icdExportMode", "simple_split"}}, kSimpleSplit},
      {Json{{"icdExportMode", "full_bdt_split"}}, kFullBdtSplit}};
  const PatientFormData form = formWith({{"icd", kIcdList}});
  for (const auto& [settings, lines] : cases) {
    EXPECT_EQ(body(settings, form), QString::fromLatin1(lines)) << settings.dump();
  }
}

TEST(GdtExportTest, ACodeListWithoutEntriesWritesItsRawTextUnlessItIsEmpty) {
  // An empty list or object writes nothing, even inside a code fence. Other text without entries
  // is kept as one line with its line break turned into a space, in 6001 for the full split and in
  // 6331 otherwise.
  const std::tuple<const char*, Json, const char*> cases[] = {
      {"[]", Json::object(), ""},
      {" {} ", Json::object(), ""},
      {"```json\n[]\n```", Json::object(), ""},
      {"Verdacht auf Sinusitis\nrechts", Json::object(),
       "0386331Verdacht auf Sinusitis rechts\r\n"},
      {"Sinusitis", Json{{"icdExportMode", "full_bdt_split"}}, "0186001Sinusitis\r\n"},
      {"Sinusitis", Json{{"icdExportMode", "simple_split"}}, "0186331Sinusitis\r\n"}};
  for (const auto& [icd, settings, lines] : cases) {
    EXPECT_EQ(body(settings, formWith({{"icd", icd}})), QString::fromLatin1(lines)) << icd;
  }
}

TEST(GdtExportTest, JoinsBillingCodesWithTheSeparator) {
  // The second value uses the other accepted shape, an object whose keys are the codes. Only the
  // key 1 is written, not its description.
  const PatientFormData form = formWith({{"ebmleistung", R"([{"code":"03000"},{"code":"03230"}])"},
                                         {"privatleistung", R"({"1":"Beratung"})"}});
  EXPECT_EQ(body(Json::object(), form), QStringLiteral("020633203000,03230\r\n01063331\r\n"));
  EXPECT_EQ(body({{"codeSeparator", "; "}}, form),
            QStringLiteral("021633203000; 03230\r\n01063331\r\n"));
}

TEST(GdtExportTest, WrapsTextLinesToTheMaximumLength) {
  const PatientFormData form =
      formWith({{"history", "eins zwei drei vier\n\n  abcdefghijklmnopqrstuvwxy  "}});
  // The limit applies to the value, not to the whole line. Words are kept together where they fit,
  // so both halves of the first line have 9 characters, while the word of 25 letters is cut into
  // 10, 10 and 5. The blank line and the outer spaces disappear.
  EXPECT_EQ(body({{"maxLineLength", 10}}, form),
            QStringLiteral("0186330eins zwei\r\n0186330drei vier\r\n0196330abcdefghij\r\n"
                           "0196330klmnopqrst\r\n0146330uvwxy\r\n"));
  // Below 1 there is no maximum.
  const QString unwrapped =
      QStringLiteral("0286330eins zwei drei vier\r\n0346330abcdefghijklmnopqrstuvwxy\r\n");
  EXPECT_EQ(body({{"maxLineLength", 0}}, form), unwrapped);
  EXPECT_EQ(body({{"maxLineLength", -5}}, form), unwrapped);
}

TEST(GdtExportTest, WritesMultiLineTextsByTheMode) {
  // Each line is trimmed and blank ones are dropped before either mode applies. Joined, the value
  // has 11 + 2 + 12 = 25 characters, which gives the length 034. An unknown mode behaves like the
  // default, one GDT line per text line.
  const PatientFormData form = formWith({{"findings", "  erste Zeile \n\n zweite Zeile\r\n"}});
  const QString separate = QStringLiteral("0206220erste Zeile\r\n0216220zweite Zeile\r\n");
  EXPECT_EQ(body(Json::object(), form), separate);
  EXPECT_EQ(body({{"multilineMode", "something else"}}, form), separate);
  EXPECT_EQ(body({{"multilineMode", "join_with_double_space"}}, form),
            QStringLiteral("0346220erste Zeile  zweite Zeile\r\n"));
  EXPECT_EQ(body({{"multilineMode", "join_with_double_space"}}, formWith({{"findings", " \n "}})),
            QString());
}

TEST(GdtExportTest, CustomMappingsDecideWhichCategoriesGoWhere) {
  // Once fieldMappings is given, a category that is not listed is not written, which drops the
  // recommendation and the diagnosis. A field may be a text or a number, and an object whose
  // gdtField is null takes the category's own field, 6343 for therapy. A null mapping or enabled
  // set to false switches a category off.
  const Json settings = {{"fieldMappings",
                          {{"history", "6399"},
                           {"findings", {{"gdtField", 6221}}},
                           {"therapy", {{"enabled", true}, {"gdtField", nullptr}}},
                           {"icd", {{"gdtField", "6331"}, {"enabled", false}}},
                           {"ebmleistung", ""},
                           {"privatleistung", nullptr}}}};
  const PatientFormData form = formWith({{"history", "A"},
                                         {"findings", "B"},
                                         {"recommendation", "C"},
                                         {"icd", "D"},
                                         {"ebmleistung", "E"},
                                         {"privatleistung", "F"},
                                         {"therapy", "G"},
                                         {"diagnosis", "H"}});
  EXPECT_EQ(body(settings, form), QStringLiteral("0106399A\r\n0106221B\r\n0106343G\r\n"));
}

// The categories with a default field are history, findings, recommendation, icd, ebmleistung and
// privatleistung. Others need an explicit mapping, so B and C do not appear.
TEST(GdtExportTest, DefaultMappingsWriteOnlyTheFirstSixCategories) {
  const PatientFormData form = formWith({{"history", "A"}, {"procedures", "B"}, {"rezept", "C"}});
  EXPECT_EQ(body(Json::object(), form), QStringLiteral("0106330A\r\n"));
}

TEST(GdtExportTest, SettingsOfTheWrongTypeFailWithTheirName) {
  // Nothing is converted: the text 80 is no integer and the number 8316 is no text, although
  // gdtField accepts both kinds. The error type also differs from that of bad export arguments, so
  // callers can tell a broken configuration from a refused date or id.
  const std::pair<Json, const char*> cases[] = {
      {Json{{"fieldMappings", {{"history", 42}}}},
       "The GDT field mapping \"history\" must be a field text or an object with \"gdtField\" "
       "(text or number) and \"enabled\" (boolean)"},
      {Json{{"fieldMappings", {{"icd", {{"gdtField", true}}}}}},
       "The GDT field mapping \"icd\" must be a field text or an object with \"gdtField\" "
       "(text or number) and \"enabled\" (boolean)"},
      {Json{{"fieldMappings", {{"icd", {{"enabled", "yes"}}}}}},
       "The GDT field mapping \"icd\" must be a field text or an object with \"gdtField\" "
       "(text or number) and \"enabled\" (boolean)"},
      {Json{{"fieldMappings", Json::array()}}, "\"fieldMappings\" is not a JSON object"},
      {Json{{"maxLineLength", "80"}}, "\"maxLineLength\" must be an integer"},
      {Json{{"senderGdtId", 8316}}, "\"senderGdtId\" must be a text"}};
  for (const auto& [settings, message] : cases) {
    try {
      exported(settings, formWith({{"history", "A"}}));
      ADD_FAILURE() << settings.dump();
    } catch (const ConfigFormatError& error) {
      EXPECT_EQ(error.message(), QString::fromLatin1(message));
    }
  }
}

}  // namespace
