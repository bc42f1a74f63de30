/*
 * Pins the stored form of the integration settings: the browser record, the practice-system API
 * record and the file exchange record. The tests put raw text into a preferences file or parse
 * JSON directly, then compare the loaded object, its JSON and the log. Exact JSON dumps fix key
 * names, key order and defaults, because records saved earlier must stay readable. Much of the
 * rest draws the line between input that falls back to a default and input that throws
 * ConfigFormatError.
 */
#include "app/config/api_integration_configuration.h"
#include "app/config/cdp_automation_config.h"
#include "app/config/cdp_configuration.h"
#include "app/config/config_format_error.h"
#include "app/config/file_transfer_configuration.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class IntegrationConfigRecordsTest : public ::testing::Test {
protected:
  // Must precede the store, whose file lies in this folder and which is destroyed first.
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  test::LogCapture log;
};

// ---- browser record ----

TEST_F(IntegrationConfigRecordsTest, CdpLoadNeedsUrlMappingsOrPresetConfiguration) {
  // A preset name alone does not make a record.
  runTask(preferences.setString("cdp_preset", "libre_osteo"));
  EXPECT_EQ(runTask(CdpConfiguration::load(preferences)), std::nullopt);

  // Once these keys exist a record is returned, even though neither value is usable: one is not
  // JSON, the other is JSON but no object. They read as empty mappings and as no preset
  // configuration.
  runTask(preferences.setString("cdp_field_mappings", "{not json"));
  runTask(preferences.setString("cdp_preset_configuration", "[1]"));
  const std::optional<CdpConfiguration> loaded = runTask(CdpConfiguration::load(preferences));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->fieldMappings.isEmpty());
  EXPECT_EQ(loaded->presetConfiguration, std::nullopt);
  EXPECT_EQ(loaded->patientNameSeparator, " ");
  EXPECT_EQ(loaded->preset, QStringLiteral("libre_osteo"));
}

TEST_F(IntegrationConfigRecordsTest, CdpRestoreWritesWhatLoadReadsAndDropsScrapedFields) {
  // Leftovers of an earlier record, there to show that restoring removes them and does not just
  // write over the keys it has values for.
  runTask(preferences.setString("cdp_scraped_fields", "[]"));
  runTask(preferences.setString("cdp_preset", "old"));
  CdpConfiguration config;
  config.emrUrl = QStringLiteral("https://praxis.example/record");
  // A mapping without a selector is kept as null, so it has to survive both round trips below.
  config.fieldMappings = {{"history", QStringLiteral("#anamnese")}, {"findings", std::nullopt}};
  config.patientNameSelectors = {"#last", "#first"};
  config.patientNameSeparator = ", ";
  config.presetConfiguration = CdpAutomationConfig{}.toJson();
  runTask(CdpConfiguration::restore(preferences, config));

  EXPECT_FALSE(runTask(preferences.contains("cdp_scraped_fields")));
  // The restored record has no preset, so the old key is removed; otherwise the next load would
  // mix "old" into it.
  EXPECT_FALSE(runTask(preferences.contains("cdp_preset")));
  EXPECT_EQ(runTask(CdpConfiguration::load(preferences)), config);
  EXPECT_EQ(CdpConfiguration::fromJson(config.toJson()), config);
  // Only the first 82 characters are compared, which ends inside "history". That is enough to show
  // the top-level key order, the null for the unmapped field, and that mapping keys are sorted:
  // findings was added second and comes first.
  EXPECT_EQ(
      config.toJson().dump().substr(0, 82),
      R"({"emrUrl":"https://praxis.example/record","fieldMappings":{"findings":null,"histor)");
}

TEST_F(IntegrationConfigRecordsTest, CdpJsonReadingIsLenient) {
  const CdpConfiguration config = CdpConfiguration::fromJson(Json::parse(
      R"({"fieldMappings":"x","patientNameSelectors":["#a",null,3],"presetConfiguration":[]})"));
  // The null becomes an empty string and 3 becomes "3", so the list keeps its length and each
  // selector its position.
  EXPECT_EQ(config.patientNameSelectors, (QStringList{"#a", "", "3"}));
  EXPECT_TRUE(config.fieldMappings.isEmpty());
  EXPECT_EQ(config.presetConfiguration, std::nullopt);
  EXPECT_EQ(config.emrUrl, std::nullopt);
}

TEST_F(IntegrationConfigRecordsTest, CdpPresetEnumerationsAndRequiredKeys) {
  // Both names differ from the stored spelling only in form, yet they count as unknown and fall
  // back to custom and append without an error.
  const CdpAutomationConfig other = CdpAutomationConfig::fromJson(
      Json::parse(R"({"preset":"LibreOsteo","writeMode":"Overwrite"})"));
  EXPECT_EQ(other.preset, CDPPreset::custom);
  EXPECT_EQ(other.writeMode, CDPWriteMode::append);
  EXPECT_EQ(other, CdpAutomationConfig{});

  const CdpAutomationConfig preset = CdpAutomationConfig::fromJson(Json::parse(
      R"({"preset":"libre_osteo","writeMode":"overwrite","preSendActions":[{"type":"click","selector":"#save"}],)"
      R"("additionalTabSteps":[{"tabName":"Mail","tabClickSelector":"#mail","fieldKeys":["email"]}]})"));
  EXPECT_EQ(preset.preset, CDPPreset::libreOsteo);
  EXPECT_EQ(preset.writeMode, CDPWriteMode::overwrite);
  ASSERT_EQ(preset.preSendActions.size(), 1);
  // Neither wait time is in the input; 500 is the default for a click action as well as for a tab
  // step.
  EXPECT_EQ(preset.preSendActions[0].waitMs, 500);
  EXPECT_EQ(preset.additionalTabSteps->at(0).waitAfterClickMs, 500);
  EXPECT_EQ(CdpAutomationConfig::fromJson(preset.toJson()), preset);

  // Optional values are written as null and not left out, and additionalTabSteps is null rather
  // than an empty list when it is unset.
  EXPECT_EQ(
      CdpAutomationConfig{}.toJson().dump(),
      R"({"preset":"custom","defaultEmrUrl":"","writeMode":"append","fillDuplicateFields":true,)"
      R"("preSendActions":[],"additionalTabSteps":null,"fieldMappings":{},"patientNameSelectors":[],)"
      R"("patientNameSeparator":" ","emailSelector":null,"emailTabClickSelector":null,)"
      R"("returnTabClickSelector":null})");

  // In order: a selector is missing, a selector is a number, fieldKeys is missing, a boolean is
  // given as text. Unknown enumeration names are tolerated above, but a missing required key or a
  // wrong type throws.
  for (const char* broken : {R"({"preSendActions":[{"type":"click"}]})",
                             R"({"preSendActions":[{"type":"click","selector":1}]})",
                             R"({"additionalTabSteps":[{"tabName":"a","tabClickSelector":"b"}]})",
                             R"({"fillDuplicateFields":"yes"})"}) {
    EXPECT_THROW(CdpAutomationConfig::fromJson(Json::parse(broken)), ConfigFormatError) << broken;
  }
}

// ---- practice-system API ----

TEST_F(IntegrationConfigRecordsTest, ApiProviderAndSections) {
  const ApiIntegrationConfiguration duriaOnly =
      ApiIntegrationConfiguration::fromJson(Json::parse(R"({"activeProvider":"duria"})"));
  EXPECT_EQ(duriaOnly.activeProvider, ApiProvider::duria);
  // The active provider does not imply that its section exists, so a caller has to check the
  // section itself.
  EXPECT_FALSE(duriaOnly.t2med || duriaOnly.duria);
  EXPECT_EQ(ApiIntegrationConfiguration::fromJson(Json::object()).activeProvider,
            ApiProvider::t2med);
  // A section that is no object reads as absent and does not fail the record.
  EXPECT_EQ(ApiIntegrationConfiguration::fromJson(Json::parse(R"({"t2med":"x"})")).t2med,
            std::nullopt);
  // Written out with try and catch because the message matters and EXPECT_THROW compares only the
  // type. ADD_FAILURE covers the case where nothing is thrown. The name is matched with its case,
  // so "Duria" is unknown.
  try {
    ApiIntegrationConfiguration::fromJson(Json::parse(R"({"activeProvider":"Duria"})"));
    ADD_FAILURE() << "an unknown provider must fail";
  } catch (const ConfigFormatError& error) {
    EXPECT_EQ(error.message(), "Invalid ApiProvider: Duria");
  }

  const ApiIntegrationConfiguration withDuria{
      .activeProvider = ApiProvider::duria, .t2med = std::nullopt, .duria = DuriaConfiguration{}};
  // The text tells only whether a section is present, not what it contains.
  EXPECT_EQ(withDuria.toString(),
            "ApiIntegrationConfiguration(activeProvider: duria, t2med: false, duria: true)");
  EXPECT_EQ(toString(ApiProvider::duria), "ApiProvider.duria");
}

TEST_F(IntegrationConfigRecordsTest, DuriaAndT2medDefaultsAndLenience) {
  // The topic 7 is a number in the input and becomes the text "7". The key practicionerId is part
  // of the stored format in exactly this spelling; with another one, saved ids would no longer be
  // found.
  const DuriaConfiguration duria = DuriaConfiguration::fromJson(
      Json::parse(R"({"categoryTopicMap":{"history":7,"findings":"BEF"},"practicionerId":"P1"})"));
  EXPECT_EQ(duria.praxis, "PRAX1");
  EXPECT_EQ(duria.textEncoding, "utf8_as_latin1");
  EXPECT_EQ(duria.categoryTopicMap.value("history"), "7");
  // The topic map is written sorted by key, so findings precedes history although it was read
  // second.
  EXPECT_EQ(duria.toJson().dump(),
            R"({"baseUrl":"","applicationId":"","allowInsecureTransport":false,)"
            R"("categoryTopicMap":{"findings":"BEF","history":"7"},"availableTopics":{},)"
            R"("praxis":"PRAX1","practicionerId":"P1","availablePractitioners":{},)"
            R"("textEncoding":"utf8_as_latin1"})");

  const T2medConfiguration t2med = T2medConfiguration::fromJson(
      Json::parse(R"({"icdDescriptionMode":"fancy","prettyPrint":false})"));
  // An unknown mode falls back to both, whereas the number in a text field further down throws.
  EXPECT_EQ(t2med.icdDescriptionMode, IcdDescriptionMode::both);
  EXPECT_FALSE(t2med.prettyPrint);
  EXPECT_TRUE(t2med.treatWarningAsError);
  EXPECT_EQ(T2medConfiguration::fromJson(t2med.toJson()), t2med);
  // The order of this list is part of the check, not just its content.
  EXPECT_EQ(kIcdDescriptionModes.values(),
            (QList{IcdDescriptionMode::both, IcdDescriptionMode::displayOnly,
                   IcdDescriptionMode::textOnly}));
  EXPECT_THROW(T2medConfiguration::fromJson(Json::parse(R"({"ebmKuerzel":1})")), ConfigFormatError);
}

TEST_F(IntegrationConfigRecordsTest, DuriaMapsCompareByContent) {
  DuriaConfiguration a;
  a.categoryTopicMap.insert("history", "ANA");
  a.categoryTopicMap.insert("findings", "BEF");
  DuriaConfiguration b;
  b.categoryTopicMap.insert("findings", "BEF");
  b.categoryTopicMap.insert("history", "ANA");
  EXPECT_EQ(a, b);
  // Equal objects must have equal hashes, or lookups in hashed containers would miss them.
  EXPECT_EQ(qHash(a), qHash(b));
  b.categoryTopicMap["history"] = "X";
  EXPECT_NE(a, b);

  // The practitioners keep the service's order; another order is the same content.
  a.availablePractitioners = {{"9", "Dr. Roth"}, {"7", "Dr. Weber"}};
  b = a;
  // Same pairs in another order. This container remembers its order, so equality and hash both
  // have to ignore it on purpose.
  b.availablePractitioners = {{"7", "Dr. Weber"}, {"9", "Dr. Roth"}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  // Key 7 now carries another name, which is a difference in content and must count.
  b.availablePractitioners.insert("7", "Dr. Weber-Roth");
  EXPECT_NE(a, b);
}

TEST_F(IntegrationConfigRecordsTest, DuriaPractitionersKeepTheirStoredOrder) {
  const DuriaConfiguration duria = DuriaConfiguration::fromJson(
      Json::parse(R"({"availablePractitioners":{"9":"Dr. Roth","12":"Dr. Yilmaz","7":3}})"));
  // 9, 12, 7 is sorted neither as numbers nor as text, so any sorting on the way in or out would
  // show.
  EXPECT_EQ(duria.availablePractitioners.keys(), (QStringList{"9", "12", "7"}));
  EXPECT_EQ(duria.toJson().at("availablePractitioners").dump(),
            R"({"9":"Dr. Roth","12":"Dr. Yilmaz","7":"3"})");
  EXPECT_TRUE(duria.toString().contains("availablePractitioners: {9: Dr. Roth, 12: Dr. Yilmaz"))
      << duria.toString().toStdString();
}

TEST_F(IntegrationConfigRecordsTest, ApiSaveAndLoad) {
  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences)), std::nullopt);
  const ApiIntegrationConfiguration config{
      .activeProvider = ApiProvider::t2med, .t2med = T2medConfiguration{}, .duria = std::nullopt};
  runTask(ApiIntegrationConfiguration::save(preferences, config));
  EXPECT_TRUE(log.contains("ApiIntegrationConfiguration: Saved configuration for t2med"));
  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences)), config);

  runTask(preferences.setString("api_integration_configuration", R"({"activeProvider":"x"})"));
  // The invalid provider throws in fromJson, but load turns that into a log line and nullopt.
  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences)), std::nullopt);
  EXPECT_TRUE(log.contains(
      "ApiIntegrationConfiguration: Error loading configuration: Invalid ApiProvider: x"));
  // A failed load leaves the stored text as it was, so nothing is lost by reading it.
  EXPECT_EQ(runTask(preferences.getString("api_integration_configuration")),
            QStringLiteral(R"({"activeProvider":"x"})"));
}

// ---- file exchange ----

TEST_F(IntegrationConfigRecordsTest, FileTransferFormatsAndEncodings) {
  const struct {
    const char* json;
    FileTransferFormat format;
    const char* encoding;
  } cases[] = {
      {R"({"format":"intermedinet"})", FileTransferFormat::interarzt, "utf-8"},
      {R"({"format":"isynet_dachau","encoding":"ibm850"})", FileTransferFormat::isynetDachau,
       "ibm850"},
      {R"({"encoding":"UTF-8"})", FileTransferFormat::gdt, "utf-8"},
      {R"({"format":"custom","encoding":"iso-8859-1"})", FileTransferFormat::custom, "iso-8859-1"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.json);
    const FileTransferConfiguration config =
        FileTransferConfiguration::fromJson(Json::parse(testCase.json));
    EXPECT_EQ(config.format, testCase.format);
    EXPECT_EQ(config.encoding, testCase.encoding);
  }
  // Encodings are compared with their case. "UTF-8" is therefore not recognised, and the result is
  // right only through the logged default.
  EXPECT_TRUE(
      log.contains(R"(FileTransferConfiguration: Invalid encoding "UTF-8", defaulting to utf-8)"));
  // Writing uses the current name, so a record read under the alias changes its spelling when it
  // is saved.
  EXPECT_EQ(FileTransferConfiguration::fromJson(Json::parse(R"({"format":"intermedinet"})"))
                .toJson()["format"],
            "interarzt");
  // An unknown format throws where an unknown encoding falls back.
  EXPECT_THROW(FileTransferConfiguration::fromJson(Json::parse(R"({"format":"GDT"})")),
               ConfigFormatError);
  EXPECT_EQ(kFileTransferFormats.values().size(), 9);
  EXPECT_EQ(kFileTransferFormats.values().first(), FileTransferFormat::isynetDachau);
  EXPECT_EQ(toString(FileTransferFormat::s3), "FileTransferFormat.s3");
  EXPECT_EQ(FileTransferConfiguration{}.toJson().dump(),
            R"({"importFolder":"","exportFolder":"","archiveFolder":"","filePrefix":"GDT",)"
            R"("exportPrefix":"TIRVA","importExtension":".gdt","exportExtension":".gdt",)"
            R"("encoding":"utf-8","format":"gdt","formatSettings":{}})");
  EXPECT_EQ(
      FileTransferConfiguration{}.toString(),
      "FileTransferConfiguration(format: gdt, encoding: utf-8, import: , export: , archive: )");
}

TEST_F(IntegrationConfigRecordsTest, LegacyGdtSettingsMigrateInMemoryOnly) {
  // The old record holds only two values, so whatever else is checked below was filled in by the
  // migration.
  runTask(preferences.setString("gdt_configuration",
                                R"({"importFolder":"C:/gdt/in","receiverGdtId":"1234"})"));
  const std::optional<FileTransferConfiguration> migrated =
      runTask(FileTransferConfiguration::load(preferences));
  ASSERT_TRUE(migrated);
  EXPECT_EQ(migrated->format, FileTransferFormat::gdt);
  EXPECT_EQ(migrated->encoding, "utf-8");
  EXPECT_EQ(migrated->importFolder, "C:/gdt/in");
  EXPECT_EQ(migrated->formatSettings["receiverGdtId"], "1234");
  EXPECT_EQ(migrated->formatSettings["senderGdtId"], "8316");
  // These six mappings keep the order in which they were added. The list is shorter than
  // defaultGdtFieldMappings(), which also has entries that are switched off.
  EXPECT_EQ(
      migrated->formatSettings["fieldMappings"].dump(),
      R"({"history":{"gdtField":"6330","enabled":true},"findings":{"gdtField":"6220","enabled":true},)"
      R"("recommendation":{"gdtField":"8402","enabled":true},"icd":{"gdtField":"6331","enabled":true},)"
      R"("ebmleistung":{"gdtField":"6332","enabled":true},"privatleistung":{"gdtField":"6333","enabled":true}})");
  // Loading does not write the migrated record; it exists in the preferences only after an
  // explicit save.
  EXPECT_FALSE(runTask(preferences.contains("file_transfer_configuration")));
  EXPECT_TRUE(log.contains("FileTransferConfiguration: Migration completed, old data preserved"));

  // Once saved, the new record wins; a broken one is reported without falling back.
  runTask(FileTransferConfiguration::save(preferences, *migrated));
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), migrated);
  // The old record is still stored at this point, so nullopt shows that a broken new record does
  // not bring the old settings back.
  runTask(preferences.setString("file_transfer_configuration", R"({"format":1})"));
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), std::nullopt);
  EXPECT_TRUE(log.contains("FileTransferConfiguration: Error loading configuration: "));

  // With the new record gone, load turns to the old one again, and a migration that fails also
  // answers nullopt.
  runTask(preferences.remove("file_transfer_configuration"));
  runTask(preferences.setString("gdt_configuration", "{broken"));
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), std::nullopt);
  EXPECT_TRUE(log.contains("FileTransferConfiguration: Error migrating old config: "));
  runTask(preferences.remove("gdt_configuration"));
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), std::nullopt);
  EXPECT_TRUE(log.contains("FileTransferConfiguration: No saved configuration found"));
}

TEST_F(IntegrationConfigRecordsTest, FormatSettingsCompareByContentInAnyOrder) {
  FileTransferConfiguration a;
  a.formatSettings = Json::parse(
      R"({"satzart":"6310","n":1,"on":true,"fieldMappings":{"history":{"gdtField":"6330","enabled":true}}})");
  FileTransferConfiguration b;
  // Differs from the first text in key order on two levels and in 1.0 for 1. The values are equal,
  // so the hash cannot be taken from the dumped text, which differs.
  b.formatSettings = Json::parse(
      R"({"fieldMappings":{"history":{"enabled":true,"gdtField":"6330"}},"on":true,"n":1.0,"satzart":"6310"})");
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  // A change two levels down must still be noticed.
  b.formatSettings["fieldMappings"]["history"]["enabled"] = false;
  EXPECT_NE(a, b);
}

TEST_F(IntegrationConfigRecordsTest, DefaultGdtMappingsListThirteenFieldsSixOn) {
  const Json mappings = FileTransferConfiguration::defaultGdtFieldMappings();
  ASSERT_EQ(mappings.size(), 13u);
  // The entries keep their insertion order; sorted by key, history could not come before findings.
  EXPECT_EQ(mappings.begin().key(), "history");
  EXPECT_EQ(mappings["rezept"].dump(), R"({"gdtField":"6346","enabled":false})");
  int enabled = 0;
  // Each enabled flag adds 1 for true and 0 for false, so the sum is the number of fields switched
  // on.
  for (const auto& [key, mapping] : mappings.items()) enabled += mapping["enabled"].get<bool>();
  EXPECT_EQ(enabled, 6);
}

}  // namespace
}  // namespace tirva
