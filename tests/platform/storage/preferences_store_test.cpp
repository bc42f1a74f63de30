/*
 * Exercises the preferences store kept in a file, the one that fails on purpose, and the secure
 * store held in memory. Their calls return tasks, which runTask carries through to a value or an
 * exception before the next line runs. A key that is absent reads as nullopt, while a storage
 * failure throws StorageError, so callers can tell the two apart.
 */
#include "app/platform/base/errors.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

TEST(SettingsPreferencesStoreTest, EveryTypeSurvivesAReopenOfTheFile) {
  test::TempFolder folder;
  const QString file = folder.filePath("prefs.ini");
  {
    // This store is destroyed at the end of the block, before the second one opens the same file.
    SettingsPreferencesStore store(file);
    // Quotes, a comma, an equals sign and umlauts could each upset the syntax or the encoding of
    // an INI file.
    runTask(store.setString("text", "Grüße, \"Welt\" = 1"));
    runTask(store.setBool("flag", true));
    runTask(store.setInt("count", -42));
    runTask(store.setDouble("ratio", 0.1));
    // An empty list must come back as an empty list and not as an absent key; likewise a list of
    // one must stay a list, and "b,c" must stay one element.
    runTask(store.setStringList("none", {}));
    runTask(store.setStringList("one", {"a"}));
    runTask(store.setStringList("many", {"a", "b,c"}));
  }
  SettingsPreferencesStore store(file);
  EXPECT_EQ(runTask(store.getString("text")), QStringLiteral("Grüße, \"Welt\" = 1"));
  EXPECT_EQ(runTask(store.getBool("flag")), true);
  EXPECT_EQ(runTask(store.getInt("count")), -42);
  EXPECT_EQ(runTask(store.getDouble("ratio")), 0.1);
  EXPECT_EQ(runTask(store.getStringList("none")), QStringList{});
  EXPECT_EQ(runTask(store.getStringList("one")), QStringList{"a"});
  EXPECT_EQ(runTask(store.getStringList("many")), (QStringList{"a", "b,c"}));
}

TEST(SettingsPreferencesStoreTest, AbsentKeysAndValuesOfAnotherTypeReadAsNothing) {
  test::TempFolder folder;
  SettingsPreferencesStore store(folder.filePath("prefs.ini"));
  runTask(store.setString("text", "hello"));
  EXPECT_EQ(runTask(store.getString("missing")), std::nullopt);
  // The key exists but holds "hello", so the answer is nullopt and not a converted false or 0.
  EXPECT_EQ(runTask(store.getBool("text")), std::nullopt);
  EXPECT_EQ(runTask(store.getInt("text")), std::nullopt);
  EXPECT_FALSE(runTask(store.contains("missing")));
}

TEST(SettingsPreferencesStoreTest, RemoveDeletesTheKey) {
  test::TempFolder folder;
  SettingsPreferencesStore store(folder.filePath("prefs.ini"));
  // Storing false shows that contains() asks whether the key is there, not whether its value is
  // true.
  runTask(store.setBool("flag", false));
  EXPECT_TRUE(runTask(store.contains("flag")));
  runTask(store.remove("flag"));
  EXPECT_FALSE(runTask(store.contains("flag")));
  EXPECT_EQ(runTask(store.getBool("flag")), std::nullopt);
}

TEST(SettingsPreferencesStoreTest, AnUnwritableFileFailsTheWrite) {
  test::TempFolder folder;
  SettingsPreferencesStore store(folder.filePath("missing-folder/\0/prefs.ini"));
  // The store is built outside the check, so only the write is expected to throw, not the opening.
  EXPECT_THROW(runTask(store.setString("a", "b")), StorageError);
}

TEST(FailingPreferencesStoreTest, EveryCallThrowsStorageError) {
  FailingPreferencesStore store;
  EXPECT_THROW(runTask(store.getString("a")), StorageError);
  EXPECT_THROW(runTask(store.setBool("a", true)), StorageError);
  EXPECT_THROW(runTask(store.remove("a")), StorageError);
}

TEST(MemorySecureStoreTest, ReadsWritesRemovesAndCanBeMadeToFail) {
  MemorySecureStore store;
  EXPECT_EQ(runTask(store.read("token")), std::nullopt);
  runTask(store.write("token", "secret"));
  EXPECT_EQ(runTask(store.read("token")), QStringLiteral("secret"));
  runTask(store.remove("token"));
  EXPECT_EQ(runTask(store.read("token")), std::nullopt);
  // Switched on last, because the steps above need a working store.
  store.setFailing(true);
  EXPECT_THROW(runTask(store.write("token", "x")), StorageError);
}

}  // namespace
}  // namespace tirva
