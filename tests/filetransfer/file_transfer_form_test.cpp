/*
 * Checks how the file transfer form turns stored settings into editable fields and back, without
 * any user interface. Most tests follow one path: applyConfiguration fills the form, a field may
 * be changed, and buildConfiguration gives the settings that would be saved. Table-driven cases
 * cover the keys stored for each format, the reading of differing stored shapes and the refusals
 * of exportReadinessProblem. Where the form and the export must agree, a real export of a sample
 * consultation supplies the expected values. The last tests cover GDTConfiguration's own JSON
 * reading and the date of birth format of the test export.
 */
#include "app/filetransfer/file_transfer_form.h"
#include "app/config/config_format_error.h"
#include "app/config/gdt_configuration.h"
#include "app/filetransfer/test_export.h"
#include "app/platform/base/manual_clock.h"
#include "app/transfer/export_strategy_choice.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <set>

namespace tirva {
namespace {

// Drops the values and the order, so a comparison reports only missing or surplus keys. An object
// without keys gives an empty set, which is what the custom format expects.
std::set<std::string> keysOf(const Json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

// An empty mappingKeys means that the format has no fieldMappings to check, as with pegamed and
// custom.
struct FormatKeysCase {
  FileTransferFormat format;
  std::set<std::string> settingsKeys;
  std::set<std::string> mappingKeys;
};

class FormatSettingsKeys : public testing::TestWithParam<FormatKeysCase> {};

// Shared by gdt, isynetDachau and tomedo; the last adds one key through with().
const std::set<std::string> kGdtSettings = {
    "receiverGdtId",       "senderGdtId",      "icdExportMode",     "diagnosetexteField",
    "codeSeparator",       "bdtBaseCodeField", "bdtCertaintyField", "bdtLateralityField",
    "bdtDescriptionField", "fieldMappings",    "multilineMode"};
const std::set<std::string> kGdtMappings = {
    "history",        "findings",   "recommendation", "icd",          "ebmleistung",
    "privatleistung", "procedures", "ultrasound",     "opIndikation", "therapy",
    "roentgen",       "allergies",  "rezept"};
// Shared by interarzt, s3 and dbi, which differ only in their mapping keys.
const std::set<std::string> kRecordSettings = {"receiverGdtId", "senderGdtId",
                                               "satzart",       "includeTirvaIdentifier",
                                               "multilineMode", "fieldMappings"};

// Takes the set by value, so the shared constant passed in stays unchanged.
std::set<std::string> with(std::set<std::string> keys, const std::string& extra) {
  keys.insert(extra);
  return keys;
}

// Save, then load into a fresh form, then save again: exactly the format's keys both times.
TEST_P(FormatSettingsKeys, LoadThenSaveGivesExactlyTheFormatsKeys) {
  FileTransferForm form;
  // Sets the format alone and leaves out applyFormatDefaults, so the other fields keep the values
  // of a fresh form.
  form.format = GetParam().format;
  const FileTransferConfiguration first = form.buildConfiguration();
  FileTransferForm reloaded;
  // The detour through toJson and fromJson makes the second form read what a stored configuration
  // would contain.
  reloaded.applyConfiguration(FileTransferConfiguration::fromJson(first.toJson()));
  const FileTransferConfiguration second = reloaded.buildConfiguration();
  EXPECT_EQ(keysOf(second.formatSettings), GetParam().settingsKeys);
  // The settings are const here, and a const Json must not be indexed with a key it lacks, so
  // formats without mappings are skipped.
  if (!GetParam().mappingKeys.empty()) {
    EXPECT_EQ(keysOf(second.formatSettings["fieldMappings"]), GetParam().mappingKeys);
  }
  // Compares the values as well, which catches a field that keeps its key but loses its content on
  // loading.
  EXPECT_EQ(first.formatSettings, second.formatSettings);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatSettingsKeys,
    testing::Values(
        FormatKeysCase{FileTransferFormat::gdt, kGdtSettings, kGdtMappings},
        FormatKeysCase{FileTransferFormat::isynetDachau, kGdtSettings, kGdtMappings},
        FormatKeysCase{FileTransferFormat::tomedo, with(kGdtSettings, "deviceKennfeld"),
                       kGdtMappings},
        FormatKeysCase{FileTransferFormat::interarzt,
                       kRecordSettings,
                       {"history", "findings", "recommendation", "icd", "diagnosetexte",
                        "ebmleistung", "privatleistung"}},
        FormatKeysCase{
            FileTransferFormat::s3,
            kRecordSettings,
            {"history", "findings", "recommendation", "icdCode", "ebmleistung", "privatleistung"}},
        FormatKeysCase{FileTransferFormat::dbi,
                       kRecordSettings,
                       {"history", "findings", "recommendation", "icdCode", "icdSicherheit",
                        "icdSeite", "icdBeschreibung", "ebmleistung", "privatleistung"}},
        FormatKeysCase{
            FileTransferFormat::medisoftware,
            {"fieldMappings", "multilineMode"},
            {"findings", "history", "recommendation", "ebmleistung", "privatleistung", "icd"}},
        FormatKeysCase{FileTransferFormat::pegamed, {"multilineMode", "spartenMappings"}, {}},
        FormatKeysCase{FileTransferFormat::custom, {}, {}}));

TEST(FileTransferForm, DbiAlwaysStoresCertaintyAndSide) {
  FileTransferForm form;
  form.format = FileTransferFormat::dbi;
  const Json mappings = form.buildConfiguration().formatSettings["fieldMappings"];
  // Compares the whole object, so an additional key in the entry would fail too. Nothing was
  // switched on beforehand: a fresh form already stores both rows as enabled.
  EXPECT_EQ(mappings["icdSicherheit"], (Json{{"gdtField", "6003"}, {"enabled", true}}));
  EXPECT_EQ(mappings["icdSeite"], (Json{{"gdtField", "6004"}, {"enabled", true}}));
}

// The settings are the raw formatSettings as stored, including spellings that the form does not
// use itself.
struct IcdModeCase {
  Json settings;
  const char* expected;
};

class StoredIcdMode : public testing::TestWithParam<IcdModeCase> {};

TEST_P(StoredIcdMode, LoadsAsTheCurrentMode) {
  FileTransferConfiguration config;
  config.formatSettings = GetParam().settings;
  FileTransferForm form;
  form.applyConfiguration(config);
  EXPECT_EQ(form.icdExportMode, QString::fromLatin1(GetParam().expected));
}

// "combined" is read as icd_only, and the flag splitIcdFromDiagnosis without a mode is read as
// simple_split. A known mode passes through unchanged, and without either key the result is
// icd_only.
INSTANTIATE_TEST_SUITE_P(
    Modes, StoredIcdMode,
    testing::Values(IcdModeCase{{{"icdExportMode", "combined"}}, "icd_only"},
                    IcdModeCase{{{"icdExportMode", "full_bdt_split"}}, "full_bdt_split"},
                    IcdModeCase{{{"splitIcdFromDiagnosis", true}}, "simple_split"},
                    IcdModeCase{Json::object(), "icd_only"}));

// The receiver (8315) and sender (8316) lines of an export of the sample consultation.
std::pair<QString, QString> exportedIds(FileTransferFormat format, const Json& settings) {
  ManualClock clock;
  const QString content = exportStrategyForFormat(format, clock)
                              ->exportContent(QStringLiteral("utf-8"), settings,
                                              sampleTestConsultation(), QStringLiteral("5052"));
  std::pair<QString, QString> ids;
  // A line holds three digits of length, four digits of field number and then the content. In
  // "0158315ABCDEF", mid(3, 4) gives "8315" and mid(7) gives "ABCDEF". An id whose line does not
  // occur stays an empty string.
  for (const QString& line : content.split(QStringLiteral("\r\n"))) {
    if (line.mid(3, 4) == QLatin1String("8315")) ids.first = line.mid(7);
    if (line.mid(3, 4) == QLatin1String("8316")) ids.second = line.mid(7);
  }
  return ids;
}

class StoredWithoutIds : public testing::TestWithParam<FileTransferFormat> {};

// A stored configuration without ids: the page shows the ids the export writes, and saving it
// unchanged stores ids the export writes alike.
TEST_P(StoredWithoutIds, ShowsAndKeepsWhatTheExportWrites) {
  FileTransferConfiguration config;
  config.format = GetParam();
  config.formatSettings = Json::object();
  FileTransferForm form;
  form.applyConfiguration(config);
  // The expected ids come from the export itself and not from constants, so a default changed on
  // one side only makes this test fail.
  const std::pair<QString, QString> written = exportedIds(GetParam(), config.formatSettings);
  EXPECT_EQ(form.receiverGdtId, written.first);
  EXPECT_EQ(form.senderGdtId, written.second);
  // Compares the exported lines, not the settings, because the saved settings may now spell out
  // ids that were absent before.
  EXPECT_EQ(exportedIds(GetParam(), form.buildConfiguration().formatSettings), written);
}

INSTANTIATE_TEST_SUITE_P(Formats, StoredWithoutIds,
                         testing::Values(FileTransferFormat::gdt, FileTransferFormat::isynetDachau,
                                         FileTransferFormat::tomedo, FileTransferFormat::interarzt,
                                         FileTransferFormat::s3, FileTransferFormat::dbi),
                         [](const testing::TestParamInfo<FileTransferFormat>& info) {
                           // GoogleTest needs a unique name for each case, made of letters, digits
                           // and underscores; the format's stored name is used for it.
                           return kFileTransferFormats.stored(info.param).toStdString();
                         });

// A key that is present but empty is a choice and is kept. Defaults are filled in only for a
// missing key, as the StoredWithoutIds cases show.
TEST(FileTransferForm, AnEmptyStoredIdStaysEmpty) {
  FileTransferConfiguration config;
  config.formatSettings = {{"receiverGdtId", ""}};
  FileTransferForm form;
  form.applyConfiguration(config);
  EXPECT_EQ(form.receiverGdtId, QString());
}

TEST(FileTransferForm, MappingsReadAsTextOrObject) {
  FileTransferConfiguration config;
  // Three stored shapes: plain text is the field number of an enabled row; an object may hold the
  // number as a JSON number, so 6331 becomes "6331"; and an object without gdtField keeps the
  // form's own field, 6343 for therapy. A missing enabled counts as true.
  config.formatSettings = {{"fieldMappings",
                            {{"findings", "6221"},
                             {"history", {{"gdtField", 6331}}},
                             {"therapy", {{"enabled", true}}}}}};
  FileTransferForm form;
  form.applyConfiguration(config);
  EXPECT_EQ(*form.gdtMapping(QStringLiteral("findings")),
            (FieldMappingEntry{"findings", "6221", true}));
  EXPECT_EQ(*form.gdtMapping(QStringLiteral("history")),
            (FieldMappingEntry{"history", "6331", true}));
  EXPECT_EQ(*form.gdtMapping(QStringLiteral("therapy")),
            (FieldMappingEntry{"therapy", "6343", true}));
}

TEST(FileTransferForm, KalstenSetsItsFieldsAndGdtKeepsThem) {
  FileTransferForm form;
  // Set before any format is applied, to show at the end that three changes of format leave the
  // import extension alone while the export extension follows the format.
  form.importExtension = QStringLiteral(".txt");
  form.applyFormatDefaults(FileTransferFormat::isynetDachau);
  EXPECT_EQ(form.receiverGdtId, QStringLiteral("ISYNET"));
  EXPECT_EQ(form.codeSeparator, QStringLiteral("-"));
  EXPECT_EQ(form.icdExportMode, QStringLiteral("full_bdt_split"));
  // The mapping rows are all switched on by this format, not just the ones a fresh form has
  // enabled.
  for (const FieldMappingEntry& entry : form.gdtMappings)
    EXPECT_TRUE(entry.enabled) << entry.key.toStdString();
  EXPECT_EQ(form.gdtMapping(QStringLiteral("icd"))->field, QStringLiteral("6001"));
  form.applyFormatDefaults(FileTransferFormat::medisoftware);
  EXPECT_EQ(form.exportExtension, QStringLiteral(".xml"));
  // Going back to gdt changes the export extension but does not reset the receiver id, so the
  // value set by isynetDachau is still there.
  form.applyFormatDefaults(FileTransferFormat::gdt);
  EXPECT_EQ(form.exportExtension, QStringLiteral(".gdt"));
  EXPECT_EQ(form.importExtension, QStringLiteral(".txt"));
  EXPECT_EQ(form.receiverGdtId, QStringLiteral("ISYNET"));
}

TEST(FileTransferForm, SparteCodesAreStoredTrimmedInCapitals) {
  FileTransferForm form;
  form.format = FileTransferFormat::pegamed;
  // The entry at index 0 belongs to history, as the key read below shows. " an " is trimmed to
  // "an" and then stored as "AN".
  form.spartenCodes[0].code = QStringLiteral(" an ");
  EXPECT_EQ(form.buildConfiguration().formatSettings["spartenMappings"]["history"], "AN");
}

// An empty import prefix falls back to "GDT" and an empty export prefix to "TIRVA". An empty
// export extension adds nothing, not even a dot.
TEST(FileTransferForm, PreviewsUseDefaultsForEmptyPrefixes) {
  FileTransferForm form;
  form.filePrefix.clear();
  form.importExtension = QStringLiteral(".txt");
  form.exportPrefix.clear();
  form.exportExtension.clear();
  EXPECT_EQ(form.importPattern(), QStringLiteral("GDT*.txt"));
  EXPECT_EQ(form.fileNamePreview(), QStringLiteral("TIRVA"));
}

// The change function edits a form that is otherwise complete, and ready tells whether an export
// would still be possible afterwards.
struct ReadinessCase {
  const char* name;
  std::function<void(FileTransferForm&)> change;
  bool ready;
};

class ExportReadiness : public testing::TestWithParam<ReadinessCase> {};

TEST_P(ExportReadiness, RefusesWhatTheExportWouldRefuse) {
  FileTransferForm form;
  // The three folders make the form ready, as the "complete" case proves, so a refusal can be
  // traced to the one change that follows.
  form.importFolder = QStringLiteral("/in");
  form.exportFolder = QStringLiteral("/out");
  form.archiveFolder = QStringLiteral("/archive");
  GetParam().change(form);
  EXPECT_EQ(!exportReadinessProblem(form.buildConfiguration()).has_value(), GetParam().ready);
}

// Folders are required, prefixes and extensions must not contain path parts, field numbers of
// enabled rows must not be too short, and ids and codes must not contain line breaks. A disabled
// row is not checked, so its field may even be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportReadiness,
    testing::Values(
        ReadinessCase{"complete", [](FileTransferForm&) {}, true},
        ReadinessCase{"noArchive", [](FileTransferForm& f) { f.archiveFolder.clear(); }, false},
        ReadinessCase{"backslashDotsPrefix",
                      [](FileTransferForm& f) { f.exportPrefix = QStringLiteral("..\\x"); }, false},
        ReadinessCase{"slashExtension",
                      [](FileTransferForm& f) { f.importExtension = QStringLiteral("/.gdt"); },
                      false},
        ReadinessCase{"threeDigitField",
                      [](FileTransferForm& f) {
                        // Three digits, where the other mappings in these tests have four.
                        f.gdtMapping(QStringLiteral("history"))->field = QStringLiteral("633");
                      },
                      false},
        ReadinessCase{
            "disabledRowIgnored",
            [](FileTransferForm& f) { f.gdtMapping(QStringLiteral("rezept"))->field.clear(); },
            true},
        ReadinessCase{"lineBreakInId",
                      [](FileTransferForm& f) { f.receiverGdtId = QStringLiteral("A\nB"); }, false},
        ReadinessCase{"lineBreakInSparte",
                      [](FileTransferForm& f) {
                        // Sparte codes are stored only for pegamed, so without this line the bad
                        // code would never reach the check.
                        f.format = FileTransferFormat::pegamed;
                        // The line break stands in the middle because trimming would remove it at
                        // either end.
                        f.spartenCodes[1].code = QStringLiteral("B\rF");
                      },
                      false}),
    [](const testing::TestParamInfo<ReadinessCase>& info) { return info.param.name; });

TEST(GDTConfiguration, MissingImportExtensionFollowsExport) {
  const GDTConfiguration config = GDTConfiguration::fromJson({{"importFolder", "a"},
                                                              {"exportFolder", "b"},
                                                              {"archiveFolder", "c"},
                                                              {"exportExtension", ".txt"}});
  // With no importExtension stored, the exportExtension is used for both.
  EXPECT_EQ(config.importExtension, QStringLiteral(".txt"));
  // Four keys went in and nine come out: the values filled in on reading are written too, and the
  // round trip below must keep them.
  EXPECT_EQ(config.toJson().size(), 9u);
  EXPECT_EQ(GDTConfiguration::fromJson(config.toJson()), config);
}

TEST(GDTConfiguration, MissingFolderOrWrongTypeFails) {
  EXPECT_THROW(GDTConfiguration::fromJson({{"exportFolder", "b"}, {"archiveFolder", "c"}}),
               ConfigFormatError);
  // All folders are present here, so the number given as filePrefix is the sole cause. It is
  // refused and not turned into text.
  EXPECT_THROW(GDTConfiguration::fromJson({{"importFolder", "a"},
                                           {"exportFolder", "b"},
                                           {"archiveFolder", "c"},
                                           {"filePrefix", 3}}),
               ConfigFormatError);
}

TEST(TestExportDateOfBirth, PadsDayAndMonth) {
  // Day and month are padded to two digits and the dots dropped: "1.2.1980" becomes "01" + "02" +
  // "1980". Text without dots is returned as it is, with no reordering of its digits.
  EXPECT_EQ(testExportDateOfBirth(QStringLiteral("1.2.1980")), QStringLiteral("01021980"));
  EXPECT_EQ(testExportDateOfBirth(QStringLiteral("01.01.1980")), QStringLiteral("01011980"));
  EXPECT_EQ(testExportDateOfBirth(QStringLiteral("19800101")), QStringLiteral("19800101"));
}

}  // namespace
}  // namespace tirva
