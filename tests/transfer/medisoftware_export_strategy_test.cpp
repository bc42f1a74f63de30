/*
 * Exports consultation forms in the Medisoftware XML format and checks the commands that come out.
 * Most tests search the raw text for commands, which shows escaping and line breaks exactly as
 * written. One test reads the file with an XML parser instead, to prove that it is well-formed and
 * that values survive the escaping. Both readers rely on the fixed whitespace around an entry, so
 * a change to the file's indentation must be followed in both.
 */
#include "app/transfer/medisoftware_export_strategy.h"
#include "app/config/config_format_error.h"
#include "app/transfer/export_argument_error.h"
#include "tests/transfer/export_forms.h"
#include "tests/transfer/strategy_runs.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace tirva;
using test::failureOf;
using test::goldenForm;

namespace {

// The whitespace belongs to the markers: a line feed and four tabs before the text, a line feed
// and 24 blanks after it. Cutting at them keeps blanks and line breaks that are part of the entry
// itself.
const QString kEntryStart = QStringLiteral("<msximpo:eintrag>\n\t\t\t\t");
const QString kEntryEnd = u'\n' + QString(24, u' ') + QStringLiteral("</msximpo:eintrag>");

QString exported(const Json& settings, const PatientFormData& form,
                 const QString& patientId = QStringLiteral("4711"),
                 const QString& encoding = QStringLiteral("utf-8")) {
  return test::exportWith(MedisoftwareExportStrategy(), settings, form, encoding, patientId);
}

// Used by both readers: `writtenCommands` fills `entry` with the escaped text, `parsed` with the
// text after the XML parser has resolved the escapes.
struct Command {
  QString cmd;
  QString entry;  // as written in the file, escaped
  bool operator==(const Command&) const = default;
};

void PrintTo(const Command& command, std::ostream* out) {
  *out << command.cmd.toStdString() << ": " << command.entry.toStdString();
}

// The commands of the file as written, read without an XML parser.
QList<Command> writtenCommands(const QString& xml) {
  QList<Command> commands;
  const QString cmdStart = QStringLiteral("<msximpo:befehl cmd=\"");
  // `at` moves past the start just found before the next search, so the loop advances and ends
  // when `indexOf` gives -1.
  for (qsizetype at = xml.indexOf(cmdStart); at >= 0; at = xml.indexOf(cmdStart, at)) {
    at += cmdStart.size();
    // Reading up to the next quote works because a quote inside a value is written as an entity.
    const QString cmd = xml.mid(at, xml.indexOf(u'"', at) - at);
    const qsizetype entry = xml.indexOf(kEntryStart, at) + kEntryStart.size();
    commands.append({cmd, xml.mid(entry, xml.indexOf(kEntryEnd, entry) - entry)});
  }
  return commands;
}

// What an XML parser reads: the patient number and each command with its entry text. Fails
// the test when the file is not well-formed.
std::pair<QString, QList<Command>> parsed(const QString& xml) {
  QXmlStreamReader reader(xml);
  QString patient;
  QList<Command> commands;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("globdata")) {
      patient = reader.attributes().value(QLatin1String("plfnr")).toString();
    } else if (reader.name() == QLatin1String("befehl")) {
      // The command is added with an empty entry, which the `eintrag` element that follows fills
      // in. Names are compared without their namespace prefix.
      commands.append({reader.attributes().value(QLatin1String("cmd")).toString(), {}});
    } else if (reader.name() == QLatin1String("eintrag") && !commands.isEmpty()) {
      const QString text = reader.readElementText();
      // 5 is the line feed and four tabs in front, 25 the line feed and 24 blanks behind. Trimming
      // instead would also remove blanks that belong to the value.
      commands.last().entry = text.mid(5, text.size() - 5 - 25);  // without the indentation
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n"
                                  << xml.toStdString();
  return {patient, commands};
}

// The form gives the history first, yet the diagnoses are written first: the order is the
// format's, not the form's. Several private codes share one command, joined by commas.
TEST(MedisoftwareExportTest, WritesTheCategoriesInTheTablesOrderWithTheirCommands) {
  const PatientFormData form = goldenForm({{"history", "Anamnese"},
                                           {"findings", "Befund"},
                                           {"recommendation", "Therapie"},
                                           {"icd", R"([{"code":"J06.9","description":"Infekt"}])"},
                                           {"ebmleistung", R"([{"code":"03000"}])"},
                                           {"privatleistung", R"([{"code":"1"},{"code":"5"}])"},
                                           {"therapy", "not a category of this format"}});
  EXPECT_EQ(writtenCommands(exported(Json::object(), form)),
            (QList<Command>{{"icd_codes", "Infekt'J06.9"},
                            {"anamnese", "Anamnese"},
                            {"befund", "Befund"},
                            {"therapie", "Therapie"},
                            {"kassenleistung", "03000"},
                            {"privatleistung", "1,5"}}));
  // Mappings from the settings replace the default commands as a whole: findings and
  // `ebmleistung`, not named here, are left out, and so is `icd` with its null. An empty string
  // still counts as a command, a number is written as text, and an unknown category has no effect.
  // The order stays that of the format, whatever order the settings use.
  const Json custom = {{"fieldMappings",
                        {{"privatleistung", 42},
                         {"history", "ANA"},
                         {"icd", nullptr},
                         {"recommendation", ""},
                         {"unknown", "X"}}}};
  EXPECT_EQ(writtenCommands(exported(custom, form)),
            (QList<Command>{{"ANA", "Anamnese"}, {"", "Therapie"}, {"42", "1,5"}}));
}

struct ModeCase {
  const char* name;
  Json settings;
  QList<Command> commands;
};

void PrintTo(const ModeCase& mode, std::ostream* out) {
  *out << mode.name;
}

class MedisoftwareModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MedisoftwareModeTest, WritesAMultiLineTextByTheMode) {
  // The text mixes CR LF, LF and a lone CR, has a line holding just a blank and starts with two
  // blanks, so the modes differ visibly.
  const PatientFormData form =
      goldenForm({{"history", "  erste Zeile\r\n\r\n \nzweite Zeile\rdritte"}});
  EXPECT_EQ(writtenCommands(exported(GetParam().settings, form)), GetParam().commands);
}

// By default a line break becomes two blanks: the three breaks and the lone blank between "Zeile"
// and "zweite" make 2+2+1+2 = 7. An unknown mode does the same. Separate calls skip the blank
// lines but keep the leading blanks of the first. The other two modes keep all four breaks, as
// entities or as plain line feeds.
INSTANTIATE_TEST_SUITE_P(
    Modes, MedisoftwareModeTest,
    ::testing::Values(
        ModeCase{
            "default", Json::object(), {{"anamnese", "  erste Zeile       zweite Zeile  dritte"}}},
        ModeCase{"unknown_is_double_space",
                 {{"multilineMode", "lines"}},
                 {{"anamnese", "  erste Zeile       zweite Zeile  dritte"}}},
        ModeCase{
            "separate_calls",
            {{"multilineMode", "separate_calls"}},
            {{"anamnese", "  erste Zeile"}, {"anamnese", "zweite Zeile"}, {"anamnese", "dritte"}}},
        ModeCase{"xml_entity",
                 {{"multilineMode", "xml_entity"}},
                 {{"anamnese", "  erste Zeile&#10;&#10; &#10;zweite Zeile&#10;dritte"}}},
        ModeCase{"preserve_newlines",
                 {{"multilineMode", "preserve_newlines"}},
                 {{"anamnese", "  erste Zeile\n\n \nzweite Zeile\ndritte"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Folding has to come before escaping: "≤" becomes "<=" and then "&lt;=", and the curly apostrophe
// ends as "&apos;". The tab and the umlaut stay. The euro sign and the emoji are dropped even
// though the file is UTF-8, which could hold them.
TEST(MedisoftwareExportTest, PreparesTextsFoldingTypographyAndDroppingWhatTheFileCannotCarry) {
  const PatientFormData form =
      goldenForm({{"findings", "a < b & c – d ≤ e „f“ Crohn’s\tü\x01\x7F€\xF0\x9F\x98\x80!"}});
  EXPECT_EQ(
      writtenCommands(exported(Json::object(), form)),
      (QList<Command>{{"befund", "a &lt; b &amp; c - d &lt;= e &quot;f&quot; Crohn&apos;s\tü!"}}));
}

// The separating apostrophe is written bare, while one inside a description is escaped, so the two
// can be told apart in the raw file. The "+" disappears from the code, and a line break in a
// description becomes a single blank, not the two used for texts. An entry with both parts empty
// still yields a command.
TEST(MedisoftwareExportTest, WritesEachDiagnosisAsDescriptionApostropheAndCode) {
  const PatientFormData form =
      goldenForm({{"icd", R"([{"code":"J45.9+G","description":"Asthma"},)"
                          R"({"code":"K50.9","description":"Crohn's <Morbus>\nmit Fisteln"},)"
                          R"({"code":"","description":""}])"}});
  EXPECT_EQ(writtenCommands(exported(Json::object(), form)),
            (QList<Command>{{"icd_codes", "Asthma'J45.9G"},
                            {"icd_codes", "Crohn&apos;s &lt;Morbus&gt; mit Fisteln'K50.9"},
                            {"icd_codes", "'"}}));
}

// Text that is no code list reaches both categories unchanged. A list whose single code is blank
// differs by category: the diagnosis is written as an apostrophe and the blank, the `ebmleistung`
// command is omitted.
TEST(MedisoftwareExportTest, ACodeListWithoutEntriesIsWrittenRawUnlessItIsEmpty) {
  const std::pair<const char*, QList<Command>> cases[] = {
      {"[]", {}},
      {" {} ", {}},
      {"V.a. Sinusitis", {{"icd_codes", "V.a. Sinusitis"}, {"kassenleistung", "V.a. Sinusitis"}}},
      {R"([{"code":" "}])", {{"icd_codes", "' "}}}};
  for (const auto& [text, commands] : cases) {
    EXPECT_EQ(writtenCommands(
                  exported(Json::object(), goldenForm({{"icd", text}, {"ebmleistung", text}}))),
              commands)
        << text;
  }
}

// Whatever a value holds, the file stays well-formed and a parser reads the value back
// without the characters XML forbids.
TEST(MedisoftwareExportTest, TheFileParsesWhateverItsValuesHold) {
  // Besides markup characters the value holds two control characters, half of a surrogate pair and
  // U+FFFE, none of which XML 1.0 allows. They vanish, while CR LF turns into two blanks.
  const QString raw = QStringLiteral("V.a. <Asthma> & \"mehr\"\x01\x0B\r\nzweite") + QChar(0xD800) +
                      QChar(0xFFFE) + QStringLiteral(" Zeile");
  const PatientFormData form = PatientFormData().withField(QStringLiteral("icd"), raw);
  // The command name comes from the settings and lands in an attribute, so its quotes and angle
  // brackets need escaping as well.
  const Json settings = {{"fieldMappings", {{"icd", "icd<\"codes\">&"}}}};
  const QString xml = exported(settings, form, QStringLiteral("47'11\x02\n"));
  const auto [patient, commands] = parsed(xml);
  // The control character is gone and the line feed reads back as one blank, hence the blank at
  // the end.
  EXPECT_EQ(patient, QStringLiteral("47'11 "));
  EXPECT_EQ(commands,
            (QList<Command>{{"icd<\"codes\">&", "V.a. <Asthma> & \"mehr\"  zweite Zeile"}}));
}

// The upper case is for the declaration alone; as an argument the encoding must be in lower case,
// and "UTF-8" is refused.
TEST(MedisoftwareExportTest, TheDeclarationNamesTheEncodingInUpperCase) {
  for (const char* encoding : {"utf-8", "iso-8859-1", "ibm850"}) {
    EXPECT_TRUE(exported(Json::object(), {}, QStringLiteral("1"), QString::fromLatin1(encoding))
                    .startsWith(QStringLiteral("<?xml version='1.0' encoding='") +
                                QString::fromLatin1(encoding).toUpper() +
                                QStringLiteral("'?>\n<root ")))
        << encoding;
  }
}

// An empty text writes no command, but the command list element remains. The comparison fixes the
// whole frame, indentation and final line feed included.
TEST(MedisoftwareExportTest, AnEmptyConsultationIsTheFrameAlone) {
  EXPECT_EQ(exported(Json::object(), goldenForm({{"history", ""}})),
            QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n"
                           "<root xmlns:msximpo='urn::medisoftware.de/xml-import' vers='1.0'>\n"
                           "      <msximpo:globdata plfnr=\"4711\">\n"
                           "            <msximpo:befehlsliste>\n"
                           "            </msximpo:befehlsliste>\n"
                           "      </msximpo:globdata>\n"
                           "</root>\n"));
}

// The first call has a wrong encoding and no patient id, so its message shows which check runs
// first. A `fieldMappings` that is not an object fails with an error type of its own, as the fault
// lies in the configuration and not in the arguments.
TEST(MedisoftwareExportTest, RefusesAnUnknownEncodingThenAMissingPatientId) {
  EXPECT_EQ(failureOf<ExportArgumentError>(
                [] { exported(Json::object(), {}, {}, QStringLiteral("UTF-8")); }),
            QStringLiteral("Encoding must be utf-8, iso-8859-1, or ibm850, got: UTF-8"));
  EXPECT_EQ(failureOf<ExportArgumentError>([] { exported(Json::object(), {}, {}); }),
            QStringLiteral("Patient ID is required for Medisoftware export"));
  EXPECT_EQ(failureOf<ConfigFormatError>([] {
              exported(Json{{"fieldMappings", "icd"}}, goldenForm({{"icd", "A"}}));
            }),
            QStringLiteral("\"fieldMappings\" is not a JSON object"));
}

}  // namespace
