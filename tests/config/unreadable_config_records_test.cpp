/*
 * Checks what happens to stored settings whose text can no longer be parsed. Each test writes raw
 * text into a preferences store in a temporary folder, loads it through the configuration classes
 * and then saves over it. Loading must report the bad text once through the sink of
 * UnreadableStoredData, and saving must first copy that text to the key given by
 * unreadableValueKey. The sink is shared by the whole process, so the fixture resets it before and
 * after each test.
 */
#include "app/config/api_integration_configuration.h"
#include "app/config/cdp_configuration.h"
#include "app/config/file_transfer_configuration.h"
#include "app/config/unreadable_value.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/unreadable_stored_data.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class UnreadableConfigRecordsTest : public ::testing::Test {
protected:
  // The sink captures this, so it must not be called once the fixture is gone; that is why the
  // destructor resets the shared state again.
  UnreadableConfigRecordsTest() {
    UnreadableStoredData::resetForTesting();
    // Each report is kept as "what|error". The tests compare only the part up to the bar, so the
    // wording of the parse error is free to change.
    UnreadableStoredData::setSink(
        [this](const QString& what, const QString& error) { told << what + u'|' + error; });
  }
  ~UnreadableConfigRecordsTest() override { UnreadableStoredData::resetForTesting(); }

  // The folder is declared before the store because the store's path is built from it, and so it
  // is also destroyed after the store.
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  QStringList told;
};

// The text breaks off inside a string value, so neither the string nor the object is closed and no
// JSON parser can accept it.
const QString kTruncated = QStringLiteral(R"({"format":"gdt","importFolder":"C:/gd)");

TEST_F(UnreadableConfigRecordsTest, ATruncatedFileTransferRecordIsToldOnceAndKeptWhenSavedOver) {
  // setString puts the raw text in place directly, since save would write only a well-formed
  // record.
  runTask(preferences.setString(FileTransferConfiguration::kPreferenceKey, kTruncated));
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), std::nullopt);
  // The second load must fail in the same way but add no second report.
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), std::nullopt);
  ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
  EXPECT_TRUE(told[0].startsWith(R"(Setting "file_transfer_configuration"|)"))
      << told[0].toStdString();
  // The reason can still be asked for after the one report has been given, so it does not depend
  // on the sink.
  EXPECT_TRUE(runTask(FileTransferConfiguration::unreadableReason(preferences)).has_value());
  // Reading alone changes nothing that is stored.
  EXPECT_EQ(runTask(preferences.getString(FileTransferConfiguration::kPreferenceKey)), kTruncated);

  FileTransferConfiguration saved;
  saved.importFolder = QStringLiteral("C:/gdt/in");
  runTask(FileTransferConfiguration::save(preferences, saved));
  // The copy must be the exact old text, taken before the new record replaced it.
  EXPECT_EQ(
      runTask(preferences.getString(unreadableValueKey(FileTransferConfiguration::kPreferenceKey))),
      kTruncated);
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), saved);
  EXPECT_EQ(runTask(FileTransferConfiguration::unreadableReason(preferences)), std::nullopt);

  // A later unreadable value never replaces the first one kept.
  runTask(preferences.setString(FileTransferConfiguration::kPreferenceKey, "{"));
  // The store now holds "{", which is unreadable too, but the copy's key is already filled with
  // kTruncated and must keep it.
  runTask(FileTransferConfiguration::save(preferences, saved));
  EXPECT_EQ(
      runTask(preferences.getString(unreadableValueKey(FileTransferConfiguration::kPreferenceKey))),
      kTruncated);
}

// For both classes the first save finds nothing stored and the second finds a readable record.
// Neither case may leave a copy or a report, even though the second file transfer record differs
// from the first.
TEST_F(UnreadableConfigRecordsTest, AReadableRecordIsSavedOverWithoutACopy) {
  FileTransferConfiguration saved;
  runTask(FileTransferConfiguration::save(preferences, saved));
  saved.importFolder = QStringLiteral("C:/gdt/in");
  runTask(FileTransferConfiguration::save(preferences, saved));
  runTask(ApiIntegrationConfiguration::save(preferences, ApiIntegrationConfiguration{}));
  runTask(ApiIntegrationConfiguration::save(preferences, ApiIntegrationConfiguration{}));
  EXPECT_FALSE(
      runTask(preferences.contains(unreadableValueKey(FileTransferConfiguration::kPreferenceKey))));
  EXPECT_FALSE(runTask(
      preferences.contains(unreadableValueKey(ApiIntegrationConfiguration::kPreferenceKey))));
  EXPECT_TRUE(told.isEmpty());
}

TEST_F(UnreadableConfigRecordsTest, AnUnreadableCasefileRecordIsToldOnceAndKeptWhenSavedOver) {
  const QString truncated = QStringLiteral(R"({"activeProvider":"duria","duria":{"base)");
  runTask(preferences.setString(ApiIntegrationConfiguration::kPreferenceKey, truncated));
  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences)), std::nullopt);
  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences)), std::nullopt);
  ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
  EXPECT_TRUE(told[0].startsWith(R"(Setting "api_integration_configuration"|)"));
  // Even a default record counts as saving over, so the truncated text has to be copied first.
  runTask(ApiIntegrationConfiguration::save(preferences, ApiIntegrationConfiguration{}));
  EXPECT_EQ(runTask(preferences.getString(
                unreadableValueKey(ApiIntegrationConfiguration::kPreferenceKey))),
            truncated);
}

TEST_F(UnreadableConfigRecordsTest, UnreadableBrowserTextsAreToldOnceAndKeptWhenRestoredOver) {
  const QString mappings = QStringLiteral(R"({"patientName":"#na)");
  const QString preset = QStringLiteral(R"({"preset":"libre_osteo","writeMode":)");
  runTask(preferences.setString(CdpConfiguration::kFieldMappingsKey, mappings));
  runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey, preset));
  // Unlike the other two classes, this load still returns a configuration when both of its JSON
  // texts are unreadable. The bad texts show up only in the reports.
  ASSERT_TRUE(runTask(CdpConfiguration::load(preferences)).has_value());
  runTask(CdpConfiguration::load(preferences));
  // Four bad reads in two loads give two reports, one for each key, with the field mappings first.
  ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
  EXPECT_TRUE(told[0].startsWith(R"(Setting "cdp_field_mappings"|)"));
  EXPECT_TRUE(told[1].startsWith(R"(Setting "cdp_preset_configuration"|)"));
  // restore is a writing path like save, so it must keep both old texts, each under its own copy
  // key.
  runTask(CdpConfiguration::restore(preferences, CdpConfiguration{}));
  EXPECT_EQ(runTask(preferences.getString(unreadableValueKey(CdpConfiguration::kFieldMappingsKey))),
            mappings);
  EXPECT_EQ(
      runTask(preferences.getString(unreadableValueKey(CdpConfiguration::kPresetConfigurationKey))),
      preset);
}

}  // namespace
}  // namespace tirva
