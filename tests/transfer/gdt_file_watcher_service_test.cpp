#include "app/transfer/gdt_file_watcher_service.h"
#include "app/config/hotkey_preferences.h"
#include "app/platform/storage/unreadable_stored_data.h"
#include "app/transfer/gdt_import_name.h"
#include "app/transfer/gdt_import_read.h"
#include "tests/backup/recording_preferences.h"
#include "tests/support/run_task.h"
#include "tests/transfer/gdt_import_fixture.h"

using namespace tirva;
using namespace std::chrono_literals;

namespace {

const QByteArray kPatientFile =
    "01330004711\r\n0163101M\xC3\xBCller\r\n0123102Max\r\n"
    "0173103"
    "01011980\r\n";

class GdtFileWatcherServiceTest : public test::GdtImportFixture {
protected:
  GdtFileWatcherServiceTest() { store("gdt"); }

  void store(const QString& mode) {
    test::runTask(HotkeyPreferences::saveAutomationMode(preferences, mode));
    test::runTask(FileTransferConfiguration::save(preferences, config));
  }

  int count(const QString& line) const {
    return static_cast<int>(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [&](const QString& each) { return each.contains(line); }));
  }

  test::RecordingPreferences preferences;
  GDTFileWatcherService service{GdtImportServices{
      clock, preferences, files, [this] { return importPatient(); }, showError(), translate()}};
};

TEST_F(GdtFileWatcherServiceTest, RetriesAFolderThatCannotBeCreatedAfter30_60And120Seconds) {
  QFile blocker(folder.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  config.importFolder = folder.filePath("blocker/import");
  store("file_transfer");
  runOnClock(service.initialize());
  EXPECT_FALSE(service.isInitialized());
  EXPECT_EQ(count("Could not auto-create import folder"), 1);
  EXPECT_EQ(count("Scheduling reload retry in 30s (Import folder missing during init)"), 1);

  const QString reloading = QStringLiteral("Reloading configuration...");
  for (const auto& [delay, next] : {std::pair{30s, 60}, {60s, 120}, {120s, 240}}) {
    const int before = count(reloading);
    clock.advance(delay - 1s);
    EXPECT_EQ(count(reloading), before) << delay.count();
    clock.advance(1s);
    EXPECT_EQ(count(reloading), before + 1) << delay.count();
    EXPECT_EQ(count(QStringLiteral("Scheduling reload retry in %1s (Import folder missing after "
                                   "reload)")
                        .arg(next)),
              1);
  }

  // The folder appears (the share is mounted): the next retry starts watching.
  ASSERT_TRUE(QFile::remove(blocker.fileName()));
  ASSERT_TRUE(QDir().mkpath(config.importFolder));
  clock.advance(240s);
  EXPECT_TRUE(service.isInitialized());
  EXPECT_EQ(service.retryDelay(), 30s);
  runOnClock(service.dispose());
}

// Without readable settings the import stays off: the user is told, once.
TEST_F(GdtFileWatcherServiceTest, ATruncatedSettingsValueIsToldOnceWhileTheImportWaits) {
  UnreadableStoredData::resetForTesting();
  QStringList told;
  UnreadableStoredData::setSink(
      [&told](const QString& what, const QString& error) { told << what + u'|' + error; });
  const QString truncated = QStringLiteral(R"({"format":"gdt","importFolder":"C:/gd)");
  test::runTask(preferences.setString(FileTransferConfiguration::kPreferenceKey, truncated));
  writeFile("GDT1.gdt", kPatientFile);
  runOnClock(service.initialize());
  EXPECT_FALSE(service.isInitialized());
  clock.advance(30s);  // the retry reads the same value again
  EXPECT_EQ(count("Reloading configuration..."), 1);
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(R"(Setting "file_transfer_configuration"|)"))
      << told[0].toStdString();
  EXPECT_EQ(test::runTask(preferences.getString(FileTransferConfiguration::kPreferenceKey)),
            truncated);
  EXPECT_TRUE(imports.isEmpty());
  runOnClock(service.dispose());
  UnreadableStoredData::resetForTesting();
}

TEST_F(GdtFileWatcherServiceTest, RunsTwoQuickReloadsOnce) {
  runOnClock(service.initialize());
  ASSERT_TRUE(service.isInitialized());
  writeFile("GDT1.gdt", kPatientFile);
  // The store answers slowly: the first reload still runs when the second is asked for.
  preferences.heldReads.hold();
  bool firstDone = false;
  bool secondDone = false;
  auto first = markDone(service.reload(), &firstDone);
  auto second = markDone(service.reload(), &secondDone);
  EXPECT_FALSE(firstDone || secondDone);
  preferences.heldReads.release();
  clock.advance(0ms);  // the released reads go on from the event loop
  EXPECT_TRUE(firstDone && secondDone);
  advanceInSteps(1s);
  EXPECT_EQ(count("Reloading configuration..."), 1);
  EXPECT_EQ(count("Reload already in progress"), 1);
  EXPECT_EQ(count("Configuration reloaded successfully"), 1);
  EXPECT_EQ(imports.size(), 1);
  runOnClock(service.dispose());
}

TEST_F(GdtFileWatcherServiceTest, StartsNothingInAnotherModeUntilAReloadInAWatchingMode) {
  store("native");
  writeFile("GDT1.gdt", kPatientFile);
  runOnClock(service.initialize());
  EXPECT_FALSE(service.isInitialized());
  advanceInSteps(3s);
  EXPECT_TRUE(imports.isEmpty());

  // The mode switched and a settings screen saved: what waits is imported after the reload.
  store("gdt");
  runOnClock(service.reload());
  EXPECT_TRUE(service.isInitialized());
  advanceInSteps(1s);
  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  EXPECT_EQ(imports[0].insuranceType, std::nullopt);
  runOnClock(service.dispose());
}

// A settings page waits for the reload of its save.
TEST_F(GdtFileWatcherServiceTest, ASaveReturnsAtOnceAndAFileStillWrittenHoldsUpNoOther) {
  // First in name order, and still being written.
  const QString writing = writeFile("GDT1.gdt", kPatientFile.left(20));
  writeFile("GDT2.gdt", QByteArray(kPatientFile).replace("4711", "4712"));
  bool saved = false;
  auto save = markDone(service.reload(), &saved);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(service.isInitialized());

  advanceInSteps(GdtSettleRule::kPollInterval + 100ms);
  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4712");
  advanceInSteps(3s);
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});

  appendToFile(writing, kPatientFile.mid(20));
  advanceInSteps(2s);
  ASSERT_EQ(imports.size(), 2);
  EXPECT_EQ(imports[1].identity, "Müller | Max | 01.01.1980 | 4711");
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  runOnClock(service.dispose());
}

TEST_F(GdtFileWatcherServiceTest, ASecondSaveWhileAFileIsWrittenTakesItOnceWithTheNewSettings) {
  const QString path = writeFile("GDT1.gdt", kPatientFile.left(20));
  runOnClock(service.reload());
  advanceInSteps(1s);
  config.archiveFolder = folder.filePath("archive2");
  store("gdt");
  runOnClock(service.reload());
  // Written on for longer than a file stays blocked after a run of it ended.
  for (int second = 1; second <= 7; ++second) {
    advanceInSteps(1s);
    writeFile("GDT1.gdt", kPatientFile.left(20 + second));
  }
  writeFile("GDT1.gdt", kPatientFile);
  advanceInSteps(2s);

  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(filesIn(folder.filePath("archive2")).size(), 1);
  EXPECT_FALSE(QDir(archiveFolder()).exists());
  EXPECT_EQ(count("Processing file: GDT1.gdt"), 2);  // one run per watch
  runOnClock(service.dispose());
}

TEST_F(GdtFileWatcherServiceTest, ImportsMatchingFilesThatArriveWhileWatchingUntilDisposed) {
  runOnClock(service.initialize());
  ASSERT_TRUE(service.isInitialized());
  writeFile("gdt_1.GDT", kPatientFile);
  writeFile("GDT1.txt", kPatientFile);
  writeFile("other.gdt", kPatientFile);
  advanceInSteps(3s);
  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(filesIn(importFolder()), (QStringList{"GDT1.txt", "other.gdt"}));

  runOnClock(service.dispose());
  writeFile("GDT2.gdt", QByteArray(kPatientFile).replace("4711", "4712"));
  advanceInSteps(10s);
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(GdtFileWatcherServiceTest, NeitherReadsNorMovesALinkInTheImportFolder) {
  const QString target = folder.filePath("patient.gdt");
  QFile targetFile(target);
  ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
  targetFile.write(kPatientFile);
  targetFile.close();
  ASSERT_TRUE(QFile::link(target, QDir(importFolder()).filePath("GDT1.gdt")));
  runOnClock(service.initialize());
  ASSERT_TRUE(service.isInitialized());
  // A link that appears while the folder is watched is left out as well.
  ASSERT_TRUE(QFile::link(target, QDir(importFolder()).filePath("GDT2.gdt")));
  advanceInSteps(5s);

  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(count("Processing file: "), 0);
  EXPECT_EQ(QDir(importFolder()).entryList(QDir::System | QDir::Files, QDir::Name),
            (QStringList{"GDT1.gdt", "GDT2.gdt"}));
  ASSERT_TRUE(targetFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(targetFile.readAll(), kPatientFile);
  runOnClock(service.dispose());
}

// The import folder is a share that stops answering: every call of it is held.
TEST_F(GdtFileWatcherServiceTest, AFolderThatStopsAnsweringHoldsNeitherTheUiThreadNorTheService) {
  writeFile("GDT1.gdt", kPatientFile);
  files.held.hold();
  bool initialized = false;
  auto start = markDone(service.initialize(), &initialized);
  // The event loop goes on while the folder's check waits: a timer of the window still fires.
  bool ticked = false;
  QObject context;
  clock.singleShot(100ms, &context, [&] { ticked = true; });
  clock.advance(100ms);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(files.held.waiting(), 1);
  EXPECT_FALSE(initialized);
  // The wait is bounded: the service gives up and retries later, with the folder still held.
  clock.advance(GdtImportFolder::kCallLimit);
  EXPECT_TRUE(initialized);
  EXPECT_FALSE(service.isInitialized());
  EXPECT_EQ(count("Error during initialization: Checking the folder timed out after 10000 ms"), 1);
  EXPECT_EQ(count("Scheduling reload retry in 30s (Initialization failed)"), 1);

  // The share answers again: the retry takes the folder and the file.
  files.held.release();
  clock.advance(GDTFileWatcherService::kFirstRetryDelay);
  EXPECT_TRUE(service.isInitialized());
  advanceInSteps(1s);
  EXPECT_EQ(imports.size(), 1);
  runOnClock(service.dispose());
}

TEST_F(GdtFileWatcherServiceTest, AServiceStoppedWhileItsFolderIsCheckedTakesNoFile) {
  writeFile("GDT1.gdt", kPatientFile);
  files.held.hold();
  bool initialized = false;
  auto start = markDone(service.initialize(), &initialized);
  ASSERT_EQ(files.held.waiting(), 1);
  // Signed out while the share has not answered yet.
  runOnClock(service.dispose());
  files.held.release();
  advanceInSteps(1s);
  EXPECT_TRUE(initialized);
  EXPECT_FALSE(service.isInitialized());
  EXPECT_TRUE(imports.empty());
}

TEST_F(GdtFileWatcherServiceTest, ARescanThatHangsIsBoundedAndNoSecondOneStarts) {
  runOnClock(service.initialize());
  ASSERT_TRUE(service.isInitialized());
  files.held.hold();
  const int before = files.calls;
  clock.advance(GDTFileWatcherService::kRescanInterval);
  EXPECT_EQ(files.calls, before + 1);
  // Four more ticks while the listing hangs start no second listing, and the limit ends it.
  for (int tick = 0; tick < 4; ++tick) clock.advance(GDTFileWatcherService::kRescanInterval);
  EXPECT_EQ(files.calls, before + 1);
  clock.advance(GdtImportFolder::kCallLimit - 4 * GDTFileWatcherService::kRescanInterval);
  EXPECT_EQ(count("Error processing existing files: Listing the import folder timed out after "
                  "10000 ms"),
            1);
  // The next tick lists again.
  writeFile("GDT1.gdt", kPatientFile);
  files.held.release();
  advanceInSteps(GDTFileWatcherService::kRescanInterval + 1s);
  EXPECT_EQ(imports.size(), 1);
  runOnClock(service.dispose());
}

TEST_F(GdtFileWatcherServiceTest, AReadThatHangsLeavesTheFileAndTellsTheUserOnce) {
  runOnClock(service.initialize());
  ASSERT_TRUE(service.isInitialized());
  // The share stops answering as the file arrives: its look (after the watcher's event) hangs.
  files.held.hold();
  writeFile("GDT1.gdt", kPatientFile);
  advanceInSteps(GdtImportFolder::kCallLimit + 1s);
  EXPECT_EQ(toasts,
            QStringList{"Error processing GDT file: Reading the file timed out after 10000 ms"});
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  files.held.release();
  advanceInSteps(GdtFileProcessor::kFileBlockMs * 1ms + 3s);
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(toasts.size(), 1);
  runOnClock(service.dispose());
}

// The share of the import folder goes away (a network drive drops) while it is watched: the
// watcher's stream closes, one restart is due after the restart delay, and it takes the folder
// again once the share is back.
class GdtWatcherRestartTest : public GdtFileWatcherServiceTest {
protected:
  void removeFolderWhileWatched() {
    runOnClock(service.initialize());
    ASSERT_TRUE(service.isInitialized());
    ASSERT_EQ(count("Started watching "), 1);
    ASSERT_TRUE(QDir(importFolder()).removeRecursively());
    // The platform reports the removal on its own time: a bound, not a product delay.
    ASSERT_TRUE(test::waitUntil([&] { return count("Watcher stream closed") > 0; }));
    ASSERT_TRUE(QDir().mkpath(importFolder()));
  }
};

TEST_F(GdtWatcherRestartTest, OneRestartAfterTheDelayWatchesTheFolderAgain) {
  removeFolderWhileWatched();
  EXPECT_EQ(count("Scheduling watcher restart in 2s (watcher stream closed)"), 1);

  clock.advance(GDTFileWatcherService::kRestartDelay - 1ms);
  EXPECT_EQ(count("Restarting watcher after "), 0);
  EXPECT_EQ(count("Started watching "), 1);
  clock.advance(1ms);
  EXPECT_EQ(count("Restarting watcher after watcher stream closed"), 1);
  EXPECT_EQ(count("Configuration reloaded successfully"), 1);
  EXPECT_EQ(count("Started watching "), 2);

  // The new watch reports a file that arrives in the folder now.
  writeFile("GDT1.gdt", kPatientFile);
  EXPECT_TRUE(test::waitUntil([&] { return count("Event: add - ") > 0; }));
  advanceInSteps(3s);
  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  advanceInSteps(10s);
  EXPECT_EQ(count("Scheduling watcher restart"), 1);
  EXPECT_EQ(count("Restarting watcher after "), 1);

  // Once it has run, the next drop is restarted as well.
  ASSERT_TRUE(QDir(importFolder()).removeRecursively());
  ASSERT_TRUE(test::waitUntil([&] { return count("Watcher stream closed") == 2; }));
  EXPECT_EQ(count("Scheduling watcher restart"), 2);
  runOnClock(service.dispose());
}

// The share comes back, a settings save watches it again, and it drops once more before the
// restart is due: still one restart, at the delay after the first drop.
TEST_F(GdtWatcherRestartTest, ASecondDropBeforeTheRestartSchedulesNoOther) {
  removeFolderWhileWatched();
  runOnClock(service.reload());
  ASSERT_EQ(count("Started watching "), 2);
  ASSERT_TRUE(QDir(importFolder()).removeRecursively());
  ASSERT_TRUE(test::waitUntil([&] { return count("Watcher stream closed") == 2; }));
  ASSERT_TRUE(QDir().mkpath(importFolder()));
  EXPECT_EQ(count("Scheduling watcher restart"), 1);

  clock.advance(GDTFileWatcherService::kRestartDelay);
  EXPECT_EQ(count("Restarting watcher after watcher stream closed"), 1);
  EXPECT_EQ(count("Started watching "), 3);
  advanceInSteps(5s);
  EXPECT_EQ(count("Restarting watcher after "), 1);
  runOnClock(service.dispose());
}

TEST_F(GdtWatcherRestartTest, ARestartStillDueWhenDisposedNeverRuns) {
  removeFolderWhileWatched();
  ASSERT_EQ(count("Scheduling watcher restart"), 1);
  runOnClock(service.dispose());
  EXPECT_EQ(clock.activeTimerCount(), 0);

  writeFile("GDT1.gdt", kPatientFile);
  advanceInSteps(GDTFileWatcherService::kRestartDelay + 5s);
  EXPECT_EQ(count("Restarting watcher after "), 0);
  EXPECT_EQ(count("Reloading configuration..."), 0);
  EXPECT_EQ(count("Started watching "), 1);
  EXPECT_TRUE(imports.isEmpty());
}

TEST(GdtImportNameTest, MatchesPrefixAndExtensionInLowerCase) {
  const struct {
    const char* name;
    const char* prefix;
    const char* extension;
    bool matches;
  } cases[] = {{"gdt_1.GDT", "GDT", ".gdt", true},      {"GDTPAT", "GDT", "", true},
               {"GDTPAT.txt", "GDT", "", false},        {"xGDT1.gdt", "GDT", ".gdt", false},
               {"GDT1.gdt.part", "GDT", ".gdt", false}, {"TIRVA1.gdt", "tirva", ".GDT", true}};
  for (const auto& each : cases)
    EXPECT_EQ(matchGdtImportName(each.name, each.prefix, each.extension).matches, each.matches)
        << each.name;
}

}  // namespace
