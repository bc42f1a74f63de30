/*
 * Covers what happens to stored files that cannot be read: a copy is kept beside the file and a
 * message goes to a sink. The reports live in static state shared by the whole process, which the
 * fixture resets around each test. The last two tests go through SettingsPreferencesStore, which
 * does both steps itself when it opens a file.
 */
#include "app/platform/storage/unreadable_stored_data.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/file_bytes.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class UnreadableStoredDataTest : public ::testing::Test {
protected:
  UnreadableStoredDataTest() { UnreadableStoredData::resetForTesting(); }
  // The sink captures this fixture, so the reset runs here, while the list it appends to still
  // exists.
  ~UnreadableStoredDataTest() override { UnreadableStoredData::resetForTesting(); }

  void collect() {
    UnreadableStoredData::setSink(
        [this](const QString& what, const QString& error) { told << what + u'|' + error; });
  }

  QStringList told;
};

// Reports made before a sink is set are held back and delivered when it arrives. Repeats count by
// text and error together: the same pair is told once, but "another error" for the same file is
// told again. With an empty sink the list stays at two.
TEST_F(UnreadableStoredDataTest, AReportWaitsForTheSinkAndIsToldOncePerRun) {
  UnreadableStoredData::report("settings.ini", "bad bytes");
  UnreadableStoredData::report("settings.ini", "bad bytes");
  EXPECT_TRUE(told.isEmpty());
  collect();
  EXPECT_EQ(told, QStringList{"settings.ini|bad bytes"});
  UnreadableStoredData::report("settings.ini", "bad bytes");
  UnreadableStoredData::report("settings.ini", "another error");
  EXPECT_EQ(told, (QStringList{"settings.ini|bad bytes", "settings.ini|another error"}));
  UnreadableStoredData::setSink({});
  UnreadableStoredData::report("other.json", "truncated");
  EXPECT_EQ(told.size(), 2);
}

TEST_F(UnreadableStoredDataTest, ACopyNeverReplacesAnEarlierOne) {
  test::TempFolder folder;
  const QString file = folder.filePath("config.json");
  test::writeFile(file, "{\"first\"");
  EXPECT_EQ(keepUnreadableCopy(file), file + ".unreadable");
  // The second damaged content finds ".unreadable" taken, so its copy gets the suffix "-2" and the
  // first stays as it was.
  test::writeFile(file, "{\"second\"");
  EXPECT_EQ(keepUnreadableCopy(file), file + ".unreadable-2");
  EXPECT_EQ(test::readFile(file + ".unreadable"), QByteArray("{\"first\""));
  EXPECT_EQ(test::readFile(file + ".unreadable-2"), QByteArray("{\"second\""));
}

TEST_F(UnreadableStoredDataTest, APreferencesFileWithBytesThatAreNoUtf8IsKeptBesideAndReported) {
  test::TempFolder folder;
  const QString file = folder.filePath("prefs.ini");
  // The byte FC is ü in Latin-1 but cannot occur in UTF-8.
  const QByteArray original("[General]\nname=M\xfcller\nflag=true\n");
  test::writeFile(file, original);
  collect();
  {
    SettingsPreferencesStore store(file);
    // What every start writes: the store rewrites the whole file.
    runTask(store.setBool("started", true));
  }
  // Equality with the original proves that the copy was taken before the write above changed the
  // file.
  EXPECT_EQ(test::readFile(file + ".unreadable"), original);
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(file + u'|')) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains("UTF-8")) << told[0].toStdString();
  // The next start finds the file as the store wrote it: readable, nothing more to keep.
  SettingsPreferencesStore again(file);
  // This check matters beside the count below, since a repeated identical report would be
  // swallowed anyway.
  EXPECT_FALSE(QFile::exists(file + ".unreadable-2"));
  EXPECT_EQ(told.size(), 1);
}

TEST_F(UnreadableStoredDataTest, AReadablePreferencesFileIsNeitherCopiedNorReported) {
  test::TempFolder folder;
  const QString file = folder.filePath("prefs.ini");
  // Here ü is the two bytes C3 BC, which is valid UTF-8.
  test::writeFile(file, "[General]\nname=M\xc3\xbcller\n");
  collect();
  SettingsPreferencesStore store(file);
  EXPECT_EQ(runTask(store.getString("name")), QStringLiteral("Müller"));
  EXPECT_FALSE(QFile::exists(file + ".unreadable"));
  EXPECT_TRUE(told.isEmpty());
}

}  // namespace
}  // namespace tirva
