#pragma once

#include "app/backup/backup_services.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/file_transfer_configuration.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/fake_machine_identity.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace tirva::test {

// The backup services of one run over the devstack, signed in as Alice (aal2) on the device
// "machine-a", with the configuration file in a temporary APPDATA folder.
class BackupFixture : public ::testing::Test {
protected:
  BackupFixture() { resetConfigPathForTesting(); }
  ~BackupFixture() override { resetConfigPathForTesting(); }

  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // A save of the file-transfer page: the settings, then the backup schedule.
  void saveFileTransfer(const FileTransferConfiguration& config) {
    runTask(FileTransferConfiguration::save(preferences, config));
    services.autoBackup.scheduleFileTransfer();
  }
  // The next request of `method` on `path` is answered `latencyMs` (real time) late.
  void delayNextRequest(const char* method, const QString& path, int latencyMs) {
    devstack.control(
        "POST", "/faults",
        Json{{"method", method}, {"path", path}, {"latency_ms", latencyMs}, {"times", 1}});
  }
  Json rows(const QString& table) { return devstack.control("GET", "/rows?table=" + table); }
  int backupInserts() {
    return devstack.countRequests("POST", QStringLiteral("/rest/v1/automation_config_backups"));
  }
  int logCount(const QString& fragment) const {
    const QStringList& lines = log.lines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const QString& line) { return line.contains(fragment); }));
  }
  // Waits (real time, bounded) for the `count`th line with `fragment`.
  bool waitForLog(const QString& fragment, int count = 1) {
    return waitUntil([&] { return logCount(fragment) >= count; });
  }
  QByteArray configFileBytes() {
    QFile file(automationConfigPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A row of "automation_config_backups" as the service role stores it, for seeding.
  Json backupRow(const QString& userId, const QString& type, const Json& document,
                 const QString& deviceId = QStringLiteral("machine-a")) {
    return Json{{"user_id", userId},
                {"config_json", document},
                {"last_modified", "2026-01-15T09:00:00.000"},
                {"device_id", deviceId},
                {"device_name", "EMPFANG-PC"},
                {"config_hash", "seeded"},
                {"config_type", type},
                {"created_at", "2026-01-15T08:00:00+00:00"}};
  }
  // Rows of one call name the same columns: a column one row leaves out is null in all.
  Json seed(const QString& table, const Json& rowList) {
    return devstack.control("POST", "/rows", Json{{"table", table}, {"rows", rowList}});
  }

  LogCapture log;
  HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  TempFolder folder;
  QString appData = folder.bindVariable("APPDATA", "roaming");
  SettingsPreferencesStore preferences{folder.filePath("preferences.ini")};
  AutomationConfigLoader loader{clock};
  AutomationDataService setup{
      clock, loader, {{}, [this] { services.autoBackup.scheduleNative(); }}};
  HostedAccount alice{devstack, clock, QStringLiteral("alice@praxis.example")};
  BackupServices services{clock, preferences, alice.client, setup,
                          std::make_unique<FakeMachineIdentity>()};
};

}  // namespace tirva::test
