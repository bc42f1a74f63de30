/*
 * Checks where the id and the name of a device come from. The machine's own id is preferred;
 * without one a random id is created and kept in the preferences, so that later starts find the
 * same device again. The name falls back from the machine to the environment and then to a fixed
 * word. Fake machine sources drive these choices, and the last test reads id files from a
 * temporary folder.
 */
#include "app/backup/device_identity.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/system/machine_identity_linux.h"

#include "tests/support/fake_machine_identity.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class DeviceIdentityTest : public ::testing::Test {
protected:
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath("preferences.ini")};
};

TEST_F(DeviceIdentityTest, TheMachineIdComesFirstAndIsReadOnce) {
  test::FakeMachineIdentity machine;
  DeviceIdentity identity(machine, preferences);
  for (int call = 0; call < 3; ++call)
    EXPECT_EQ(runTask(identity.deviceId()), QStringLiteral("machine-a")) << call;
  // Three calls but one read: the identity object keeps the id after the first call.
  EXPECT_EQ(machine.idReads, 1);
  // The fallback id must not be stored while the machine has an id of its own.
  EXPECT_FALSE(runTask(preferences.contains(DeviceIdentity::kFallbackIdKey)));
}

TEST_F(DeviceIdentityTest, WithoutAMachineIdAStoredRandomIdServesEveryLaterRun) {
  // An empty machine id counts as none, just like a missing one; otherwise such devices would all
  // share the empty id.
  for (const std::optional<QString>& missing :
       {std::optional<QString>(), std::optional<QString>(QString())}) {
    // A new folder for each pass, or the second would find the id that the first had stored.
    test::TempFolder runFolder;
    SettingsPreferencesStore store(runFolder.filePath("preferences.ini"));
    test::FakeMachineIdentity machine(missing);
    const QString first = runTask(DeviceIdentity(machine, store).deviceId());
    // The fixed 4 and the [89ab] are the version and variant digits of a random UUID.
    static const QRegularExpression kUuidV4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(kUuidV4.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(runTask(store.getString(DeviceIdentity::kFallbackIdKey)), first);
    // The earlier DeviceIdentity was a temporary and is gone, so this one can only get the same id
    // from the store.
    EXPECT_EQ(runTask(DeviceIdentity(machine, store).deviceId()), first);  // the next start
  }
}

TEST_F(DeviceIdentityTest, AnUnwritableStoreGivesOneIdForTheRun) {
  test::FakeMachineIdentity machine(std::nullopt);
  FailingPreferencesStore failing;
  DeviceIdentity identity(machine, failing);
  test::LogCapture log;
  const QString id = runTask(identity.deviceId());
  EXPECT_FALSE(id.isEmpty());
  // With nothing stored, the id lives in this object alone. Creating a new one per call would make
  // one run look like several devices.
  EXPECT_EQ(runTask(identity.deviceId()), id);
  EXPECT_EQ(runTask(identity.deviceId()), id);
  EXPECT_TRUE(log.contains("[DEVICE_IDENTITY] Fallback UUID persistence failed: "));
}

TEST_F(DeviceIdentityTest, TheDeviceNameFallsBackToTheEnvironmentThenUnknown) {
  // qgetenv returns a null array for an unset variable, which is how the end of the test knows
  // whether to unset it or put a value back.
  const QByteArray saved = qgetenv("COMPUTERNAME");
  struct Case {
    QString reported;
    const char* environment;  // nullptr: unset
    QString expected;
  };
  // "OTHER" shows that a reported name beats the environment.
  const Case cases[] = {{QStringLiteral("EMPFANG-PC"), "OTHER", QStringLiteral("EMPFANG-PC")},
                        {QString(), "PRAXIS-2", QStringLiteral("PRAXIS-2")},
                        {QString(), nullptr, QStringLiteral("unknown")}};
  for (const Case& c : cases) {
    if (c.environment)
      qputenv("COMPUTERNAME", c.environment);
    else
      qunsetenv("COMPUTERNAME");
    test::FakeMachineIdentity machine(QStringLiteral("m"), c.reported);
    EXPECT_EQ(DeviceIdentity(machine, preferences).hostName(), c.expected);
  }
  if (saved.isNull())
    qunsetenv("COMPUTERNAME");
  else
    qputenv("COMPUTERNAME", saved);
}

TEST(FileMachineIdentityTest, ReadsOnlyAWellFormedMachineId) {
  test::TempFolder folder;
  // The trailing newline is not part of the id, and a file with other text or nothing at all gives
  // no id.
  const std::pair<QByteArray, std::optional<QString>> cases[] = {
      {"0123456789abcdef0123456789abcdef\n", QStringLiteral("0123456789abcdef0123456789abcdef")},
      {"uninitialized\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [content, expected] : cases) {
    const QString path = folder.filePath("machine-id");
    QFile file(path);
    // All cases share one path, so the file has to be emptied before the next content is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    test::LogCapture log;
    EXPECT_EQ(FileMachineIdentitySource(path).machineId(), expected) << content.toStdString();
  }
  test::LogCapture log;
  // A file that cannot be opened also gives no id, but leaves a line in the log.
  EXPECT_EQ(FileMachineIdentitySource(folder.filePath("missing")).machineId(), std::nullopt);
  EXPECT_TRUE(log.contains("[DEVICE_IDENTITY] Machine id not readable: "));
}

}  // namespace
}  // namespace tirva
