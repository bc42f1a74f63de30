/*
 * Exercises how the automation configuration is saved, read, cached and migrated, using real files
 * in a temporary folder and a clock moved by hand. AutomationDataService writes and reads the
 * whole setup, AutomationConfigLoader reads the raw document and single sections, and both share
 * one file and one clock. Many tests rewrite that file directly, so that a cached answer differs
 * from a fresh one. The rule behind the failure tests is that unreadable content gives no value
 * and stays on disk byte for byte. The config path, debug clock and replace hook are process-wide,
 * so the fixture sets or resets them around each test.
 */
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/config_debug_log.h"
#include "app/config/config_file_io.h"
#include "app/config/legacy_config_migration.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/unreadable_stored_data.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Tests that care about the difference ask QFile::exists.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder first, since opening a file for writing does not, and replaces earlier
// content. The file is closed on return, so a reader called next sees all the bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed ASSERT leaves only this helper; the calling test records the failure and runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The setup behind the golden file. It holds a non-ASCII name, so the encoding is compared too,
// and an empty group configuration, which does not survive a save.
SetupData fixtureSetup() {
  SetupData data;
  data.targets = Json::parse(R"({"t1":{"id":"t1","friendlyName":"Befund Überweisung"}})");
  data.sequence = {Json::parse(R"({"type":"click","targetId":"t1"})")};
  data.groupExecutionConfig = GroupExecutionConfig{};
  data.patientNameConfig = Json::parse(R"({"mode":"title"})");
  data.windowTitlePatternSet = QStringLiteral("C");
  return data;
}

// Member order matters: loader and service are built from clock, and service from loader, so they
// must be declared after what they use and are destroyed before it.
class AutomationConfigStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset before the tests ask for the path, so that it is worked out from the APPDATA bound on
    // the next line and not from an earlier test.
    resetConfigPathForTesting();
    appData = folder.bindVariable("APPDATA", "roaming");
    configPath = appData + "/Kovlen Sarl-s/Kovlen/automation_config.json";
    setConfigDebugClock(&clock);
  }
  void TearDown() override {
    // The debug log holds a pointer to this fixture's clock, which is destroyed right after
    // TearDown.
    setConfigDebugClock(nullptr);
    // A hook set by a test may refer to that test's local variables, which are already gone at
    // this point.
    setBeforeReplaceHookForTesting({});
    resetConfigPathForTesting();
  }

  test::TempFolder folder;
  QString appData;
  QString configPath;
  ManualClock clock;
  test::LogCapture log;
  // Both counters are raised by the service's callbacks below, which lets a test tell a completed
  // save from a failed one.
  int windowReloads = 0;
  int backupsScheduled = 0;
  AutomationConfigLoader loader{clock};
  AutomationDataService service{clock,
                                loader,
                                {.reloadWindowCache = [this]() -> QCoro::Task<> {
                                   ++windowReloads;
                                   co_return;
                                 },
                                 .scheduleNativeBackup = [this] { ++backupsScheduled; }}};
};

TEST_F(AutomationConfigStoreTest, SaveWritesTheGoldenDocumentAndReadsBackEqual) {
  // The document carries a lastModified stamp, so a comparison byte for byte needs a fixed, known
  // time.
  clock.advance(1234ms);
  ASSERT_TRUE(runTask(service.saveLocalConfig(fixtureSetup())));

  EXPECT_EQ(readBytes(configPath), readBytes(TIRVA_CONFIG_FIXTURES "/setup_data_golden.json"));
  EXPECT_TRUE(automationConfigFileExists());
  EXPECT_TRUE(log.contains("[DATA_SERVICE] Local config file saved successfully"));

  clock.advance(301s);  // past the cache: the record comes from the file
  SetupData expected = fixtureSetup();
  expected.groupExecutionConfig.reset();  // an empty group configuration is not written
  EXPECT_EQ(runTask(service.loadSetupData()), expected);
}

TEST_F(AutomationConfigStoreTest, NonEmptyGroupsAreWrittenAndMissingStampsReadTheSame) {
  SetupData data;
  data.emrWindow = Json::parse(R"({"status":"valid","searchCriteria":"Praxis"})");
  data.groupExecutionConfig = GroupExecutionConfig{.groupConfigs = {{2, SplitLongTextConfig{}}},
                                                   .groupSkipConditions = {},
                                                   .unreadSkipConditions = {}};
  ASSERT_TRUE(runTask(service.saveLocalConfig(data)));
  const Json written = Json::parse(readBytes(configPath).toStdString());
  // The numeric group key 2 becomes the string "2", as JSON object keys must be strings.
  EXPECT_EQ(written["groupExecutionConfig"].dump(),
            R"({"groupConfigs":{"2":{"type":"split_long_text","maxLength":255}}})");
  // An unset section is left out of the document rather than written as null.
  EXPECT_FALSE(written.contains("patientNameConfig"));

  // The file's version and time stamp are not part of the setup's content: a document without them
  // reads back as an equal SetupData.
  Json unstamped = written;
  unstamped.erase("version");
  unstamped.erase("lastModified");
  EXPECT_EQ(SetupData::fromJson(unstamped), data);
}

TEST_F(AutomationConfigStoreTest, LegacyFileIsCopiedOnceAndNeverOverAnExistingOne) {
  const QString program = folder.filePath("program");
  QDir().mkpath(program);
  const QString legacy = QDir(program).filePath("automation_config.json");
  writeBytes(legacy, R"({"targets":{}})");

  EXPECT_TRUE(migrateLegacyConfig(program));
  EXPECT_EQ(readBytes(configPath), QByteArray(R"({"targets":{}})"));
  EXPECT_TRUE(QFile::exists(legacy));
  EXPECT_TRUE(log.contains("Legacy config file preserved at " + legacy));

  // Different content from the legacy file, so an overwrite would show.
  writeBytes(configPath, R"({"targets":{"kept":{}}})");
  EXPECT_FALSE(migrateLegacyConfig(program));
  EXPECT_TRUE(log.contains("AppData config already exists, skipping migration"));
  EXPECT_EQ(readBytes(configPath), QByteArray(R"({"targets":{"kept":{}}})"));

  // The configuration still exists at configPath, so the message below shows that the missing
  // legacy file is noticed before the existing target is.
  QFile::remove(legacy);
  EXPECT_FALSE(migrateLegacyConfig(program));
  EXPECT_TRUE(log.contains("No legacy config file to migrate"));
}

// Whoever starts the program chooses its working directory (a shortcut, a shared folder): a
// configuration lying there must not become the practice's.
TEST_F(AutomationConfigStoreTest, AFileInTheWorkingDirectoryIsNeverTaken) {
  const QString previous = QDir::currentPath();
  const QString working = folder.filePath("working");
  QDir().mkpath(working);
  QDir::setCurrent(working);
  writeBytes(QDir(working).filePath("automation_config.json"), R"({"targets":{"planted":{}}})");
  // The program folder exists but is empty, which leaves the file in the working directory as the
  // only one that could be taken by mistake.
  const QString program = folder.filePath("program");
  QDir().mkpath(program);

  EXPECT_FALSE(migrateLegacyConfig(program));
  EXPECT_FALSE(QFile::exists(configPath));
  EXPECT_TRUE(log.contains("No legacy config file to migrate"));
  // The working directory belongs to the whole process and lies inside the temporary folder, so it
  // is put back before that folder goes.
  QDir::setCurrent(previous);
}

TEST_F(AutomationConfigStoreTest, ReadsWithin300SecondsOpenTheFileOnceAndASaveForcesARead) {
  writeBytes(configPath, R"({"windowTitlePatternSet":"A"})");
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("A"));

  // The file changes behind the cache's back: a read within 300 s still answers the cache.
  writeBytes(configPath, R"({"windowTitlePatternSet":"B"})");
  clock.advance(299s);
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("A"));
  EXPECT_TRUE(log.contains("[CACHE HIT] Returning cached SetupData (age: 299s)"));

  // The clock stands still during the save, so the cached "A" would still be valid at 299 s.
  // Reading "C" afterwards shows that saving drops the cache.
  SetupData saved;
  saved.windowTitlePatternSet = QStringLiteral("C");
  ASSERT_TRUE(runTask(service.saveLocalConfig(saved)));
  EXPECT_EQ(windowReloads, 1);
  EXPECT_EQ(backupsScheduled, 1);
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Cache cleared"));
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("C"));

  writeBytes(configPath, R"({"windowTitlePatternSet":"D"})");
  // The cache was filled by the read just after the save, so its age is now exactly 300 s. An age
  // of 299 s is still a hit, 300 s no longer is.
  clock.advance(300s);
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("D"));
}

TEST_F(AutomationConfigStoreTest, ReadersHandOutCopies) {
  writeBytes(configPath, R"({"targets":{"t1":{"id":"t1"}}})");
  std::optional<SetupData> first = runTask(service.loadSetupData());
  // This setup came from the file and also filled the cache. If both shared their data, the added
  // target would make the next size 2.
  first->targets["t2"] = Json::object();
  EXPECT_EQ(runTask(service.loadSetupData())->targets.size(), 1u);
  // Every cache hit answers a copy: a later reader still gets the whole setup.
  EXPECT_EQ(runTask(service.loadSetupData())->targets.size(), 1u);

  // The same rule for the loader: removing a target from the returned collection must not remove
  // it for the next caller.
  AutomationTargets targets = runTask(loader.loadTargets());
  targets.remove("t1");
  EXPECT_TRUE(runTask(loader.loadTargets()).contains("t1"));
}

TEST_F(AutomationConfigStoreTest, SaveInterruptedBeforeTheReplaceLeavesTheOldFile) {
  writeBytes(configPath, R"({"windowTitlePatternSet":"old"})");
  QByteArray targetAtInterrupt;
  // Runs inside the save, just before the new file takes the old one's place. It records what the
  // target holds at that moment, then throws to end the save there.
  setBeforeReplaceHookForTesting([&] {
    targetAtInterrupt = readBytes(configPath);
    throw StorageError("simulated crash");
  });
  SetupData data;
  data.windowTitlePatternSet = QStringLiteral("new");

  // The exception stays inside the service: the caller gets false and the reason goes to the log.
  EXPECT_FALSE(runTask(service.saveLocalConfig(data)));
  EXPECT_EQ(targetAtInterrupt, QByteArray(R"({"windowTitlePatternSet":"old"})"))
      << "the new text must not touch the target before it is complete";
  EXPECT_EQ(readBytes(configPath), QByteArray(R"({"windowTitlePatternSet":"old"})"));
  // The old file must be the only one in the folder, so an interrupted save leaves no
  // half-finished temporary file behind.
  EXPECT_EQ(QDir(QFileInfo(configPath).absolutePath()).entryList(QDir::Files),
            QStringList{"automation_config.json"});
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("old"));
  // The window cache and the backup follow a successful save only; here the stored setup has not
  // changed.
  EXPECT_EQ(windowReloads, 0);
  EXPECT_EQ(backupsScheduled, 0);
  EXPECT_TRUE(log.contains("[DATA_SERVICE] Failed to save local config: simulated crash"));
}

TEST_F(AutomationConfigStoreTest, MalformedFilesAreReportedAndLeftUntouched) {
  // In order: text cut off in the middle, no JSON at all, an array where an object is needed, a
  // byte that is not valid UTF-8, and valid JSON whose targets section has the wrong type.
  const QByteArray cases[] = {R"({"targets":{"t1":{"id")", "not json at all", "[1,2]",
                              "{\"windowTitlePatternSet\":\"\xff\"}", R"({"targets":[]})"};
  for (const QByteArray& content : cases) {
    SCOPED_TRACE(content.toStdString());
    writeBytes(configPath, content);
    // Goes past the 300 s lifetime, so that no cached setup could answer in place of the file.
    clock.advance(301s);
    EXPECT_EQ(runTask(service.loadSetupData()), std::nullopt);
    EXPECT_TRUE(log.contains("[DATA_SERVICE] Could not read local config: "));
    EXPECT_EQ(readBytes(configPath), content);
  }
  // The raw reader still answers an object whose sections have the wrong types.
  EXPECT_TRUE(runTask(loader.loadConfig()).has_value());
  // The clock has not moved since the successful read above, so the empty answer below also shows
  // that loadConfig goes to the file and not to a cache.
  writeBytes(configPath, "not json at all");
  EXPECT_EQ(runTask(loader.loadConfig()), std::nullopt);
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Error loading config: "));
  // Starting the loader on an unreadable file must not replace it with a fresh one.
  loader.initialize();
  EXPECT_EQ(readBytes(configPath), QByteArray("not json at all"));
}

// Both readers run at every start: a file that crashed them would crash every start.
TEST_F(AutomationConfigStoreTest, ADeeplyNestedFileIsRefusedAndLeftAsItIs) {
  // The brackets balance, so the text is well-formed and its depth of 50,000 arrays is the only
  // reason to refuse it. A parser that calls itself for each level could run out of stack here.
  const QByteArray nested =
      "{\"targets\":{\"t1\":" + QByteArray(50'000, '[') + QByteArray(50'000, ']') + "}}";
  writeBytes(configPath, nested);
  EXPECT_EQ(runTask(loader.loadConfig()), std::nullopt);
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Error loading config: "));
  EXPECT_EQ(runTask(service.loadSetupData()), std::nullopt);
  EXPECT_EQ(readBytes(configPath), nested);
}

TEST_F(AutomationConfigStoreTest, EachUnreadableFileIsToldOnceAndLeftAsItIs) {
  // The last case is a string of 10 MiB that never ends, which covers a large file cut off in the
  // middle.
  const QByteArray cases[] = {
      R"({"targets":{"t1":{"id")", "{\"windowTitlePatternSet\":\"\xff\"}",
      "{\"targets\":{\"t1\":" + QByteArray(50'000, '[') + QByteArray(50'000, ']') + "}}",
      "{\"targets\":{\"t1\":{\"id\":\"" + QByteArray(10 * 1024 * 1024, 'a')};
  for (const QByteArray& content : cases) {
    // Only the first 40 bytes go into a failure message, as two of the cases are very long.
    SCOPED_TRACE(content.left(40).toStdString());
    // The cases share one path and each file is told only once, so the record is cleared before
    // each case. The sink also has to be set anew, because told lives for a single round.
    UnreadableStoredData::resetForTesting();
    QStringList told;
    UnreadableStoredData::setSink(
        [&told](const QString& what, const QString& error) { told << what + u'|' + error; });
    writeBytes(configPath, content);
    clock.advance(301s);
    // Three reads through two different readers must lead to one report between them, so the
    // record of what was told cannot belong to a single reader.
    EXPECT_EQ(runTask(loader.loadConfig()), std::nullopt);
    EXPECT_EQ(runTask(loader.loadConfig()), std::nullopt);
    EXPECT_EQ(runTask(service.loadSetupData()), std::nullopt);
    // An ASSERT, because the next line reads told[0].
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(configPath + u'|')) << told[0].toStdString();
    EXPECT_EQ(readBytes(configPath), content);
  }
  // The last sink refers to a list that ended with the loop, so no later read may report through
  // it.
  UnreadableStoredData::resetForTesting();
}

TEST_F(AutomationConfigStoreTest, ASetupSavedOverAnUnreadableFileKeepsItsBytesBeside) {
  const QByteArray truncated = R"({"targets":{"t1":{"id")";
  writeBytes(configPath, truncated);
  ASSERT_TRUE(runTask(service.saveLocalConfig(fixtureSetup())));
  // The save succeeds, but the bytes it could not read are first kept under a second name, so the
  // practice's old setup is not lost.
  EXPECT_EQ(readBytes(configPath + ".unreadable"), truncated);
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("C"));
  // A readable file is replaced as before, without a copy.
  ASSERT_TRUE(runTask(service.saveLocalConfig(fixtureSetup())));
  // A second copy would have taken this name, as ".unreadable" is already in use.
  EXPECT_FALSE(QFile::exists(configPath + ".unreadable-2"));
}

// A group section of the wrong type is read as unset and the rest still loads. This differs from a
// targets section of the wrong type, which makes the whole setup unreadable.
TEST_F(AutomationConfigStoreTest, BrokenGroupSectionCostsOnlyThatSection) {
  writeBytes(configPath, R"({"groupExecutionConfig":"text","windowTitlePatternSet":"B"})");
  const std::optional<SetupData> data = runTask(service.loadSetupData());
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->groupExecutionConfig);
  EXPECT_EQ(data->windowTitlePatternSet, QStringLiteral("B"));
}

TEST_F(AutomationConfigStoreTest, WithoutAppDataThePlatformsDataFolderHoldsTheConfiguration) {
  // SetUp has already bound APPDATA, so any path worked out from it must be forgotten before the
  // variable is removed.
  resetConfigPathForTesting();
  qunsetenv("APPDATA");
  const QString dataHome = folder.bindVariable("XDG_DATA_HOME", "data-home");
  EXPECT_EQ(automationConfigPath(), dataHome + "/Kovlen Sarl-s/Kovlen/automation_config.json");
  EXPECT_TRUE(runTask(service.saveLocalConfig(fixtureSetup())));
  EXPECT_TRUE(automationConfigFileExists());
  EXPECT_EQ(runTask(service.loadSetupData())->windowTitlePatternSet, QStringLiteral("C"));
}

TEST_F(AutomationConfigStoreTest, AnUnusableDataFolderFailsTheSaveAndReadsNothing) {
  resetConfigPathForTesting();
  qunsetenv("APPDATA");
  // The platform's data folder is a file: nothing can be made inside it.
  const QString dataHome = folder.bindVariable("XDG_DATA_HOME", "data-home");
  // The name has to be free of a folder before a plain file can take it.
  QDir(dataHome).removeRecursively();
  writeBytes(dataHome, "a file");
  EXPECT_FALSE(runTask(service.saveLocalConfig(SetupData{})));
  EXPECT_TRUE(log.contains("[DATA_SERVICE] Failed to save local config: "));
  EXPECT_EQ(runTask(service.loadSetupData()), std::nullopt);
  EXPECT_FALSE(automationConfigFileExists());
}

TEST_F(AutomationConfigStoreTest, LoaderCachesTheEmrWindowForFiveMinutes) {
  writeBytes(configPath, R"({"emrWindow":{"friendlyName":"Praxis","status":"valid"}})");
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, QStringLiteral("Praxis"));
  writeBytes(configPath, R"({"emrWindow":null})");
  // The first read filled the cache, so its age is now 299 s and the old window must still be
  // given although the file says null.
  clock.advance(4min + 59s);
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, QStringLiteral("Praxis"));
  // This second hit would expose a lifetime that restarts with each read: one second later the
  // entry must expire, 300 s after it was loaded.
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, QStringLiteral("Praxis"));
  clock.advance(1s);
  EXPECT_EQ(runTask(loader.loadEmrWindow()), std::nullopt);
  EXPECT_TRUE(log.contains("AutomationConfigLoader: No EMR window config found"));
}

}  // namespace
}  // namespace tirva
