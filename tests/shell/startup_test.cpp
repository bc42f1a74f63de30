/*
 * Exercises what runs at startup and shutdown: reading the hosted project settings from a .env
 * file, deleting leftover letter files, and creating and disposing the provider container. File
 * tests work in temporary folders, and where time matters a ManualClock supplies it. The global
 * container is state shared by the whole process, so its test expects to find it uninitialized and
 * leaves it disposed.
 */
#include "app/core/language_state.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/shell/env_asset.h"
#include "app/shell/provider_container.h"
#include "app/shell/startup_cleanup.h"
#include "app/transfer/export_pickup_notifier.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// ASSERT_TRUE needs a void function and returns only from this helper, so after a failed open the
// calling test records the failure but keeps running. The file is closed when the function
// returns, so the content can be read back at once.
void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

TEST(EnvAssetTest, ReadsBothKeysWithQuotesAndComments) {
  test::TempFolder folder;
  const QString path = folder.filePath(".env");
  // One value is in double quotes without spaces, the other in single quotes with spaces around
  // the equals sign; both must come back bare. The comment, the blank line and the unrelated key
  // must not disturb them.
  writeFile(path,
            "# installation\nSUPABASE_URL=\"http://127.0.0.1:54321\"\n\n"
            "SUPABASE_ANON_KEY = 'anon-key'\nOTHER=1\n");
  const HostedProjectSettings settings = loadEnvAsset(path);
  EXPECT_EQ(settings.url, QStringLiteral("http://127.0.0.1:54321"));
  EXPECT_EQ(settings.anonKey, QStringLiteral("anon-key"));
}

TEST(EnvAssetTest, AbortsWithTheTextThatNamesWhatIsWrong) {
  struct Case {
    const char* content;  // nullptr: no file at all
    const char* message;
  };
  // In the second case both keys are absent but the message names only the URL, so the URL is
  // reported first. The last case shows that an empty value counts as missing.
  const Case cases[] = {
      {nullptr,
       "Startup aborted: bundled .env asset could not be read (StorageError). The installation is "
       "likely broken or quarantined - reinstalling the app is the fix."},
      {"OTHER=1\n",
       "Startup aborted: bundled .env is missing SUPABASE_URL - broken or tampered "
       "installation."},
      {"SUPABASE_URL=http://x\n",
       "Startup aborted: bundled .env is missing SUPABASE_ANON_KEY - "
       "broken or tampered installation."},
      {"SUPABASE_URL=\nSUPABASE_ANON_KEY=k\n",
       "Startup aborted: bundled .env is missing SUPABASE_URL - broken or tampered installation."},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps a file written by one case from being found by the next.
    test::TempFolder folder;
    const QString path = folder.filePath(".env");
    if (c.content) writeFile(path, c.content);
    try {
      loadEnvAsset(path);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "expected an abort for " << (c.content ? c.content : "no file");
    } catch (const StartupAbortedError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    }
  }
}

TEST(StartupCleanupTest, DeletesOnlyLetterFilesOlderThanADay) {
  test::TempFolder folder;
  ManualClock clock;
  // File ages are counted back from the same clock that the cleanup receives, so the limit can be
  // tested to the hour.
  const QDateTime now = clock.now();
  const auto makeFile = [&](const QString& name, qint64 hoursOld) {
    const QString path = folder.filePath(name);
    writeFile(path, "x");
    // setFileTime works only on an open file, and ReadWrite opens it without truncating. An age of
    // 25 hours sets the time 90000 seconds before now.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(now.addSecs(-hoursOld * 3600), QFileDevice::FileModificationTime));
    return path;
  };
  const QString old = makeFile("Patientenbrief_Muster.docx", 25);
  const QString recent = makeFile("Patientenbrief_Neu.docx", 23);
  // The limit itself: a file aged exactly 24 hours stays, one aged 25 goes.
  const QString exactlyADay = makeFile("Patientenbrief_Tag.docx", 24);
  const QString unrelated = makeFile("notes.txt", 100);
  QDir(folder.path()).mkdir("Patientenbrief_Ordner");

  test::LogCapture log;
  cleanupOrphanedLetterFiles(folder.path(), clock);
  EXPECT_FALSE(QFile::exists(old));
  EXPECT_TRUE(QFile::exists(recent));
  EXPECT_TRUE(QFile::exists(exactlyADay));
  EXPECT_TRUE(QFile::exists(unrelated));
  EXPECT_TRUE(QDir(folder.filePath("Patientenbrief_Ordner")).exists());
  // One deletion gives one line, which does not show the file name; the files that stay add no
  // lines.
  EXPECT_EQ(log.lines(), QStringList{"Cleaned up orphaned file: [redacted]"});
}

TEST(StartupCleanupTest, AMissingFolderIsLoggedNotThrown) {
  ManualClock clock;
  test::LogCapture log;
  cleanupOrphanedLetterFiles("/nonexistent/kovlen", clock);
  EXPECT_TRUE(log.contains("Error cleaning up orphaned files: "));
  cleanupOrphanedLetterFiles(QString(), clock);  // not set: nothing at all
  // Still the single line from the first call, so the empty path logged nothing.
  EXPECT_EQ(log.lines().size(), 1);
}

TEST(GlobalProviderContainerTest, FailsBeforeInitializeAndDisposesOnce) {
  EXPECT_FALSE(GlobalProviderContainer::isInitialized());
  try {
    GlobalProviderContainer::instance();
    FAIL() << "expected the not-initialized error";
  } catch (const ContainerNotInitializedError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("GlobalProviderContainer not initialized. Call "
                                              "GlobalProviderContainer.initialize() in main "
                                              "before using."));
  }
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  // The container is handed over by unique_ptr, and it is disposed below before preferences goes
  // out of scope.
  GlobalProviderContainer::initialize(std::make_unique<ProviderContainer>(preferences));
  EXPECT_NO_THROW(GlobalProviderContainer::instance().languageState());
  GlobalProviderContainer::disposeProviderContainer();
  GlobalProviderContainer::disposeProviderContainer();  // a second disposal does nothing
  EXPECT_FALSE(GlobalProviderContainer::isInitialized());
  EXPECT_THROW(GlobalProviderContainer::instance(), ContainerNotInitializedError);
}

TEST(GlobalProviderContainerTest, CreatesTheExportPickupTrackerOnFirstReadAndKeepsIt) {
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  ManualClock clock;
  ProviderContainer container(preferences);
  // Reading the tracker before composeExportPickup() throws the same error type as reading an
  // uninitialized global container.
  EXPECT_THROW(container.exportPickup(), ContainerNotInitializedError);
  container.composeExportPickup(clock, preferences);
  ExportPickupNotifier& tracker = container.exportPickup();
  // Compares addresses: the second read must return the same object, not an equal one.
  EXPECT_EQ(&container.exportPickup(), &tracker);
  // Tracking a file first gives the disposal something to end.
  tracker.track(folder.filePath("TIRVA.gdt"), "p1");
  container.dispose();
  EXPECT_EQ(clock.activeTimerCount(), 0) << "disposal ends the polling";
  EXPECT_THROW(container.exportPickup(), ContainerNotInitializedError);
}

}  // namespace
}  // namespace tirva
