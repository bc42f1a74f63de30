/*
 * Exercises a server mode that is held behind static calls: how it is read from a preferences
 * store, carried over from an older boolean key, turned into API and WebSocket base addresses, and
 * switched while running. That state outlives a single test, so the fixture resets it before and
 * after each of its tests and gives each a preferences file in its own temporary folder. A typical
 * test seeds the store, runs initialize to its end with runTask, then looks at the mode, the keys
 * left in the store and the captured log lines.
 */
#include "app/core/app_config.h"
#include "app/platform/base/errors.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class AppConfigTest : public ::testing::Test {
protected:
  // Later tests expect port 8000 although an earlier one sets 43123, so they rely on this reset
  // covering the local port as well as the mode.
  void SetUp() override { AppConfig::resetForTesting(); }
  void TearDown() override { AppConfig::resetForTesting(); }

  test::TempFolder folder;
  // Declared after folder because its initializer asks folder for the path; the reverse order of
  // destruction also ends the store before the folder.
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  test::LogCapture log;
};

TEST_F(AppConfigTest, NothingStoredKeepsProductionAndWritesNothing) {
  runTask(AppConfig::initialize(preferences));
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::production);
  // The default must not be written back, so a store without a choice stays without one.
  EXPECT_FALSE(runTask(preferences.contains("server_mode")));
  EXPECT_TRUE(log.lines().isEmpty());
  EXPECT_TRUE(AppConfig::baseApiUrl().startsWith("https://"));
  EXPECT_TRUE(AppConfig::baseWsUrl().startsWith("wss://"));
}

TEST_F(AppConfigTest, LegacyTrueMigratesToDevOnce) {
  runTask(preferences.setBool("dev_mode_enabled", true));
  runTask(AppConfig::initialize(preferences));
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::dev);
  EXPECT_EQ(runTask(preferences.getString("server_mode")), QStringLiteral("dev"));
  EXPECT_FALSE(runTask(preferences.contains("dev_mode_enabled")));
  EXPECT_TRUE(log.contains("AppConfig: Migrated from dev_mode_enabled to server_mode"));

  // The legacy key is gone by now, so this second start can only reach dev through the text that
  // the migration stored.
  AppConfig::resetForTesting();
  runTask(AppConfig::initialize(preferences));
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::dev);
}

TEST_F(AppConfigTest, LegacyFalseKeepsProductionAndTheLegacyKey) {
  runTask(preferences.setBool("dev_mode_enabled", false));
  runTask(AppConfig::initialize(preferences));
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::production);
  // False asks for nothing beyond the default, so no migration runs and the old key stays.
  EXPECT_TRUE(runTask(preferences.contains("dev_mode_enabled")));
}

TEST_F(AppConfigTest, StoredTextsSelectTheirModeCaseSensitively) {
  const std::pair<const char*, ServerMode> cases[] = {
      {"staging", ServerMode::staging},    {"dev", ServerMode::dev},
      {"local", ServerMode::local},        {"production", ServerMode::production},
      {"Staging", ServerMode::production}, {"prod", ServerMode::production},
  };
  for (const auto& [text, expected] : cases) {
    AppConfig::resetForTesting();
    runTask(preferences.setString("server_mode", text));
    // With the legacy flag set in each round, "prod" and "Staging" would end in dev if an unknown
    // text fell through to it; any stored text, even an unknown one, shuts the flag out.
    runTask(preferences.setBool("dev_mode_enabled", true));
    runTask(AppConfig::initialize(preferences));
    EXPECT_EQ(AppConfig::serverMode(), expected) << text;
    // The stored text stays as it is, and the legacy key is left alone.
    EXPECT_EQ(runTask(preferences.getString("server_mode")), QString::fromUtf8(text));
    EXPECT_TRUE(runTask(preferences.contains("dev_mode_enabled")));
  }
}

TEST_F(AppConfigTest, LocalModeUsesLoopbackBasesAndLogsThem) {
  runTask(preferences.setString("server_mode", "local"));
  runTask(AppConfig::initialize(preferences));
  EXPECT_EQ(AppConfig::baseApiUrl(), QStringLiteral("http://127.0.0.1:8000"));
  EXPECT_EQ(AppConfig::baseWsUrl(), QStringLiteral("ws://127.0.0.1:8000"));
  EXPECT_TRUE(log.contains("AppConfig: Server mode = local - using http://127.0.0.1:8000"));

  // The address is built from the port when it is asked for, so the change shows without another
  // initialize.
  AppConfig::setLocalPortForTesting(43123);
  EXPECT_EQ(AppConfig::baseWsUrl(), QStringLiteral("ws://127.0.0.1:43123"));
}

TEST_F(AppConfigTest, SetServerModeSwitchesAtOnceAndStoresTheName) {
  // The task is kept unfinished here to show that the mode changes before the store write has been
  // waited for.
  auto switching = AppConfig::setServerMode(preferences, ServerMode::local);
  EXPECT_EQ(AppConfig::baseApiUrl(), QStringLiteral("http://127.0.0.1:8000"));
  runTask(std::move(switching));
  EXPECT_EQ(runTask(preferences.getString("server_mode")), QStringLiteral("local"));
  EXPECT_TRUE(log.contains("AppConfig: Server mode set to local"));
}

TEST_F(AppConfigTest, AFailingStoreFailsInitializeAndKeepsTheMode) {
  FailingPreferencesStore failing;
  // The StorageError passes out through the task to the caller, and the mode stays at what the
  // reset left.
  EXPECT_THROW(runTask(AppConfig::initialize(failing)), StorageError);
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::production);
}

TEST(ServerModeTest, PrintsAsEnumNameAndValue) {
  EXPECT_EQ(toString(ServerMode::staging), QStringLiteral("ServerMode.staging"));
  EXPECT_EQ(serverModeName(ServerMode::local), QStringLiteral("local"));
}

}  // namespace
}  // namespace tirva
