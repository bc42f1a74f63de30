/*
 * Checks what remains on the computer after one account's local data is removed. Each test fills a
 * preferences file, an in-memory secret store or a temporary configuration folder, runs
 * removeLocalData() for "user-a" and compares what is left. Preferences of the computer itself and
 * whatever is keyed to another user have to survive. Two tests make one of the sources fail and
 * expect a log line while the other sources are still emptied.
 */
#include "app/settings/account/account_data_wipe.h"

#include "app/auth/account_secure_store.h"
#include "app/codes/icd_register_cache.h"
#include "app/platform/base/errors.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class AccountDataWipeTest : public ::testing::Test {
protected:
  // The file object closes at the end of the scope, which puts the content on disk before the wipe
  // runs. The content doesn't matter, only whether the file is there.
  void writeFile(const QString& name) {
    QFile file(QDir(configFolder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
  }
  bool fileExists(const QString& name) const {
    return QFile::exists(QDir(configFolder).filePath(name));
  }

  // The order of these members counts: the folder has to exist before its path is used by the next
  // two, and the wipe is built from the stores above it.
  test::TempFolder folder;
  QString configFolder = folder.path();
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  MemorySecureStore secrets;
  // The folder is asked for through a callback, which is what lets a later test pass one that
  // throws.
  AccountDataWipe wipe{secrets, preferences, [this] { return configFolder; }};
};

TEST_F(AccountDataWipeTest, OnlyTheComputersOwnPreferencesAndOtherUsersFilesStay) {
  // The first three keys belong to the computer and are expected to stay; the other seven go. Two
  // of those end in a number, so they can't be matched by a fixed complete name alone unless each
  // number is listed.
  for (const char* key :
       {"language", "server_mode", "device_identity_fallback_uuid", "automation_mode",
        "cdp_emr_url", "api_integration_configuration", "announcement_seen_7",
        "referral_milestone_seen_200", "post_send_expiration_minutes", "show_consent_checkbox"}) {
    runTask(preferences.setString(QString::fromLatin1(key), QStringLiteral("x")));
  }
  for (const QString& key : AccountDataWipe::kIntegrationSecretKeys)
    runTask(secrets.write(key, QStringLiteral("secret")));
  writeFile(QStringLiteral("automation_config.json"));
  // The cache's file name is derived from the user, so both users' files lie side by side in one
  // folder and only one may go.
  writeFile(icdRegisterCacheFileName(QStringLiteral("user-a")));
  writeFile(icdRegisterCacheFileName(QStringLiteral("user-b")));

  runTask(wipe.removeLocalData(QStringLiteral("user-a")));

  QStringList kept = runTask(preferences.keys());
  // The order in which the store lists its keys isn't part of the expectation.
  kept.sort();
  EXPECT_EQ(kept, QStringList({"device_identity_fallback_uuid", "language", "server_mode"}));
  EXPECT_TRUE(secrets.keys().isEmpty()) << secrets.keys().join(", ").toStdString();
  EXPECT_FALSE(fileExists(QStringLiteral("automation_config.json")));
  EXPECT_FALSE(fileExists(icdRegisterCacheFileName(QStringLiteral("user-a"))));
  EXPECT_TRUE(fileExists(icdRegisterCacheFileName(QStringLiteral("user-b"))));
}

// The account's session is gone when its data goes: its secrets are found by their keys in the
// computer's store. Another account's secrets on the same computer are not the deleted one's.
TEST_F(AccountDataWipeTest, TheDeletedAccountsKeyedSecretsGoAndAnotherAccountsStay) {
  // Both accounts get the same set of keys, so only the account part of the stored key tells them
  // apart.
  for (const QString& key : AccountDataWipe::kIntegrationSecretKeys) {
    runTask(secrets.write(AccountSecureStore::accountKey(key, QStringLiteral("user-a")),
                          QStringLiteral("a")));
    runTask(secrets.write(AccountSecureStore::accountKey(key, QStringLiteral("user-b")),
                          QStringLiteral("b")));
  }
  // A secret under its bare key, without any account. It is missing from the expected list below,
  // so the wipe has to remove it too.
  runTask(secrets.write(QStringLiteral("duria_password"), QStringLiteral("from before")));

  runTask(wipe.removeLocalData(QStringLiteral("user-a")));

  QStringList expected;
  for (const QString& key : AccountDataWipe::kIntegrationSecretKeys)
    expected.append(AccountSecureStore::accountKey(key, QStringLiteral("user-b")));
  QStringList kept = secrets.keys();
  kept.sort();
  expected.sort();
  EXPECT_EQ(kept, expected);
}

TEST_F(AccountDataWipeTest, AFailingStoreStopsNothingElse) {
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  writeFile(QStringLiteral("automation_config.json"));
  // From here the secret store fails, yet removeLocalData() has to return normally: an exception
  // would end the test at runTask().
  secrets.setFailing(true);
  // Has to exist before the wipe, or the message would be missed.
  test::LogCapture log;

  runTask(wipe.removeLocalData(QStringLiteral("user-a")));

  EXPECT_TRUE(log.contains(QStringLiteral("Could not remove secret duria_password")));
  EXPECT_FALSE(fileExists(QStringLiteral("automation_config.json")));
  EXPECT_TRUE(runTask(preferences.keys()).isEmpty());
}

TEST_F(AccountDataWipeTest, WithoutAConfigurationFolderTheRestStillGoes) {
  // A second wipe over the same stores, whose folder lookup throws. The text of the exception
  // reappears in the log line checked below.
  AccountDataWipe noFolder{secrets, preferences,
                           []() -> QString { throw StorageError(QStringLiteral("no APPDATA")); }};
  runTask(secrets.write(QStringLiteral("fhir_api_key"), QStringLiteral("key")));
  runTask(preferences.setBool(QStringLiteral("show_duration_documentation"), true));
  test::LogCapture log;

  runTask(noFolder.removeLocalData(QStringLiteral("user-a")));

  EXPECT_TRUE(log.contains(QStringLiteral("No configuration folder, its files stay: no APPDATA")));
  EXPECT_TRUE(secrets.keys().isEmpty());
  EXPECT_TRUE(runTask(preferences.keys()).isEmpty());
}

}  // namespace
}  // namespace tirva
