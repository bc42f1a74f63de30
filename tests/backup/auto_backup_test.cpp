/*
 * Checks how saved settings become rows of the backup table: when a save leads to an insert, what
 * the stored document holds, and what happens when the server fails or answers late. The usual
 * path is to save, schedule the backup, move the manual clock ten seconds on and then wait for the
 * log line that reports the outcome. Both kinds of time are needed, because the delays run on the
 * manual clock while the requests to the devstack take real time. Log lines, request counts and
 * table rows serve as evidence, so a test has to wait for the log before it counts.
 */
#include "app/backup/config_hash.h"
#include "app/backup/config_types.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_modes.h"
#include "app/config/cdp_configuration.h"

#include "tests/backup/backup_fixture.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// The import folder is fixed, so the export folder alone decides whether two of these
// configurations differ in content.
FileTransferConfiguration fileTransfer(const QString& exportFolder) {
  FileTransferConfiguration config;
  config.importFolder = QStringLiteral("C:/Praxis/in");
  config.exportFolder = exportFolder;
  return config;
}

class AutoBackupTest : public test::BackupFixture {
protected:
  // Filters by type only. Rows of other devices are included, which the test with the seeded
  // "machine-b" row depends on.
  Json backupsOfType(const QString& type) {
    Json matching = Json::array();
    for (const Json& row : rows(QStringLiteral("automation_config_backups"))) {
      if (row.at("config_type") == type.toStdString()) matching.push_back(row);
    }
    return matching;
  }
};

TEST_F(AutoBackupTest, SavesInABurstGiveOneBackupTenSecondsAfterTheLast) {
  for (int save = 0; save < 3; ++save) {
    saveFileTransfer(fileTransfer(QStringLiteral("C:/Praxis/out%1").arg(save)));
    clock.advance(2s);
  }
  clock.advance(10s - 2s - 1ms);  // 9.999 s after the third save
  EXPECT_FALSE(log.contains("[SUPABASE_CONFIG] Inserting"));
  clock.advance(1ms);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up file_transfer config"));
  EXPECT_EQ(backupInserts(), 1);
  EXPECT_TRUE(log.contains("[SUPABASE_CONFIG] Inserting file_transfer backup (attempt 1/1)"));

  const Json stored = backupsOfType(config_type::kFileTransfer);
  ASSERT_EQ(stored.size(), 1u);
  const Json& row = stored[0];
  // The backup holds the settings of the last save; "out0" and "out1" never reach the table.
  EXPECT_EQ(row.at("config_json").at("fileTransferConfig").at("exportFolder"), "C:/Praxis/out2");
  EXPECT_EQ(row.at("config_json").at("version"), "2.0");
  EXPECT_EQ(row.at("device_id"), "machine-a");
  EXPECT_EQ(row.at("device_name"), "EMPFANG-PC");
  EXPECT_EQ(row.at("user_id").get<QString>(), alice.id);
  // Hashing the document read back from the table gives the stored hash, so the round trip through
  // the database does not change what the hash covers.
  EXPECT_EQ(row.at("config_hash").get<QString>(), computeConfigHash(row.at("config_json")));

  // The same content again, a minute later: its lastModified differs, its hash does not.
  clock.advance(60s);
  saveFileTransfer(fileTransfer(QStringLiteral("C:/Praxis/out2")));
  clock.advance(10s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] file_transfer unchanged (hash "));
  // The count is still that of the first backup: an unchanged document is recognised before any
  // insert is sent.
  EXPECT_EQ(backupInserts(), 1);
}

TEST_F(AutoBackupTest, TypesDebounceIndependently) {
  saveFileTransfer(fileTransfer(QStringLiteral("C:/out")));
  clock.advance(6s);
  // Saving and scheduling are separate steps, and the fixture's helper joins them for the
  // file-transfer page only.
  runTask(ApiIntegrationConfiguration::save(preferences, ApiIntegrationConfiguration{}));
  services.autoBackup.scheduleApiIntegration();

  clock.advance(4s);  // the file-transfer timer fires; the API one has 6 s to go
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up file_transfer config"));
  // With one timer for both types, the API save at 6 s would have pushed the file-transfer backup
  // back to 16 s, and the wait above would have failed at 10 s.
  EXPECT_FALSE(log.contains("Inserting api_integration"));
  clock.advance(6s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up api_integration config"));
  EXPECT_EQ(backupInserts(), 2);
}

// The window title loses what can name a patient; the recorded targets and what the practice
// typed come back on another workstation as they were.
TEST_F(AutoBackupTest, ANativeBackupCarriesNoPatientDataAndLeavesTheConfigurationAlone) {
  // Starts from "A" so that there is something to migrate: the backup and the preference itself
  // are both expected to read "C" afterwards.
  runTask(saveWindowTitlePatternSet(preferences, QStringLiteral("A")));
  SetupData setupData;
  // The title mixes a name, a six-digit number and a birth date with "(123)", which is too short
  // to be replaced and has to survive.
  setupData.emrWindow = Json{
      {"status", "valid"},
      {"searchCriteria", "Praxis"},
      {"processName", "praxis.exe"},
      {"windowTitle", "Patient: Müller-Lüdenscheidt, Hans (123456) geb. 12.03.1985 [Fall (123)]"}};
  // These texts look like patient data on purpose. A scrub applied to the whole document instead
  // of the window title would alter them, and the recorded targets would no longer match their
  // controls after a restore.
  setupData.targets = Json{
      {"patient_name",
       {{"friendlyName", "Diagnose, Befund 02.02.1960"},
        {"nativeTarget",
         {{"automationId", "lbl Meier, Eva (4711)"},
          {"x", 10},
          {"treePath",
           {{{"controlType", 50032}, {"className", "TMain"}, {"index", 1}},
            {{"controlType", 50020}, {"className", "Akte 12.03.1985"}, {"index", 2}}}}}}}},
      {"befund", {{"friendlyName", "Befund (1234)"}, {"nativeTarget", {{"automationId", "txt"}}}}}};
  setupData.patientNameConfig = Json{{"targetIds", {"patient_name"}}, {"separator", ", "}};
  ASSERT_TRUE(runTask(setup.saveLocalConfig(setupData)));  // schedules the native backup
  // Taken before the clock moves, so that the later comparison shows whether the backup itself
  // wrote to the file.
  const QByteArray savedFile = configFileBytes();

  clock.advance(10s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up native config"));
  const Json stored = backupsOfType(config_type::kNative).at(0).at("config_json");
  EXPECT_EQ(stored.at("emrWindow").at("windowTitle"),
            "Patient: Tervanko, Max (000000) geb. 01.01.1900 [Fall (123)]");
  EXPECT_EQ(stored.at("emrWindow").at("processName"), "praxis.exe");
  const Json& name = stored.at("targets").at("patient_name");
  EXPECT_EQ(name.at("friendlyName"), "Diagnose, Befund 02.02.1960");
  EXPECT_EQ(name.at("nativeTarget").at("automationId"), "lbl Meier, Eva (4711)");
  EXPECT_EQ(name.at("nativeTarget").at("treePath").at(0).at("className"), "TMain");
  EXPECT_EQ(name.at("nativeTarget").at("treePath").at(1).at("className"), "Akte 12.03.1985");
  EXPECT_EQ(name.at("nativeTarget").at("treePath").at(1).at("index"), 2);
  EXPECT_EQ(stored.at("targets").at("befund").at("friendlyName"), "Befund (1234)");
  EXPECT_EQ(stored.at("targets").at("befund").at("nativeTarget").at("automationId"), "txt");
  EXPECT_EQ(stored.at("patientNameConfig").at("separator"), ", ");
  EXPECT_EQ(stored.at("patientNameConfig").at("targetIds"), Json::array({"patient_name"}));
  // The pattern set is migrated once and goes with the backup.
  EXPECT_EQ(stored.at("windowTitlePatternSet"), "C");
  // The migration also reaches the preference, so the next backup starts from "C".
  EXPECT_EQ(runTask(preferences.getString(kWindowTitlePatternSetKey)), QStringLiteral("C"));

  // Neither the file nor the cached record took the scrubbed texts.
  EXPECT_EQ(configFileBytes(), savedFile);
  const std::optional<SetupData> cached = runTask(setup.loadSetupData());
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->emrWindow, setupData.emrWindow);
  EXPECT_EQ(cached->targets, setupData.targets);
  // The pattern set belongs to the backup document alone. A value here would mean that the backup
  // had written into the shared record.
  EXPECT_FALSE(cached->windowTitlePatternSet);
}

// The addresses lose what names a record; the patient-name selectors are the practice's own
// and come back from the backup byte for byte, or the restored setup could not read the name.
TEST_F(AutoBackupTest, ABrowserRecordBackupKeepsNoRecordAddressAndEverySelector) {
  CdpConfiguration cdp;
  // Two segments identify a record here, "12345" and the UUID; both become "000000", while the
  // query and the fragment are dropped whole. The address nested in the preset is treated the same
  // way.
  cdp.emrUrl = QStringLiteral(
      "https://emr.example/patients/12345/record/3f2a9c1e-1b2c-4d5e-8f90-123456789abc/"
      "view?token=secret#notes");
  cdp.presetConfiguration = Json{{"defaultEmrUrl", "https://emr.example/start/998877?x=1"}};
  // The second selector contains a name and a bracketed number, which the title scrub would
  // replace, so it shows that selectors are left out of that step.
  cdp.patientNameSelectors = {QStringLiteral("td.name, td.vorname"),
                              QStringLiteral("[title=\"Meier, Eva\"] (4711)")};
  runTask(CdpConfiguration::restore(preferences, cdp));
  services.autoBackup.scheduleCdp();
  clock.advance(10s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up cdp config"));

  const Json stored = backupsOfType(config_type::kCdp).at(0).at("config_json").at("cdpConfig");
  EXPECT_EQ(stored.at("emrUrl"), "https://emr.example/patients/000000/record/000000/view");
  EXPECT_EQ(stored.at("presetConfiguration").at("defaultEmrUrl"),
            "https://emr.example/start/000000");
  // The full address stays in the local settings; only the copy for the backup is shortened.
  EXPECT_EQ(runTask(preferences.getString(CdpConfiguration::kEmrUrlKey)), cdp.emrUrl);

  // Overwrites the local settings first, so that the selectors read at the end come from the
  // backup and not from the save above.
  runTask(CdpConfiguration::restore(preferences, CdpConfiguration{}));
  runTask(services.restore.restoreBackup(backupsOfType(config_type::kCdp).at(0).at("config_json"),
                                         config_type::kCdp));
  EXPECT_EQ(runTask(CdpConfiguration::load(preferences))->patientNameSelectors,
            cdp.patientNameSelectors);
}

TEST_F(AutoBackupTest, AFailedInsertIsLoggedAndTheNextSaveTriesAgain) {
  // The fault applies to one request, so the first insert fails and the second goes through. The
  // expected message also shows that a backup makes a single attempt and leaves the retry to the
  // next save.
  devstack.failRequests("POST", QStringLiteral("/rest/v1/automation_config_backups"), 503,
                        Json{{"message", "unavailable"}}, 1);
  saveFileTransfer(fileTransfer(QStringLiteral("C:/out")));
  clock.advance(10s);
  ASSERT_TRUE(
      waitForLog("[AUTO_BACKUP] Backup of file_transfer failed: Failed to insert config "
                 "backup after 1 attempts: "));
  EXPECT_TRUE(log.contains("[SUPABASE_CONFIG] Insert attempt 1 failed: "));
  EXPECT_TRUE(rows(QStringLiteral("automation_config_backups")).empty());

  // The comparison is with what the table holds, not with what was last tried, so identical
  // content is sent again after a failure.
  saveFileTransfer(fileTransfer(QStringLiteral("C:/out")));  // unchanged, but never backed up
  clock.advance(10s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up file_transfer config"));
  EXPECT_EQ(rows(QStringLiteral("automation_config_backups")).size(), 1u);
}

TEST_F(AutoBackupTest, ASlowHashQueryTimesOutQuietlyAndTheBackupGoesAhead) {
  // The reply is held back for 30 s of real time, while the query's own limit runs on the manual
  // clock, so the test does not have to sit out either.
  delayNextRequest("GET", QStringLiteral("/rest/v1/automation_config_backups"), 30000);
  saveFileTransfer(fileTransfer(QStringLiteral("C:/out")));
  clock.advance(10s);
  // The hash query is on its way once its 5 s limit runs.
  ASSERT_TRUE(test::waitUntil([&] { return clock.activeTimerCount() == 1; }));
  // Must come after the wait for the active timer. Advancing before the query had set its limit
  // would start those 5 s from the later time, and the query would not time out here.
  clock.advance(5s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up file_transfer config"));
  // The timeout is not reported as an error: an unknown previous hash merely means that the backup
  // is made.
  EXPECT_FALSE(log.contains("Error getting latest config hash"));
}

TEST_F(AutoBackupTest, OnlyThisDevicesNewestBackupCountsAsUnchanged) {
  // Another device of the user holds exactly this document already.
  const FileTransferConfiguration config = fileTransfer(QStringLiteral("C:/out"));
  // The seeded document lacks the top-level "version" of a real backup, which makes no difference
  // because the hash leaves that key out.
  Json other = backupRow(alice.id, config_type::kFileTransfer,
                         Json{{"fileTransferConfig", config.toJson()}}, "machine-b");
  // backupRow() fills in the placeholder "seeded". Without a real hash the row could not match in
  // any case, and the test would pass even if other devices were taken into account.
  other["config_hash"] = computeConfigHash(other["config_json"]);
  seed(QStringLiteral("automation_config_backups"), Json::array({other}));

  saveFileTransfer(config);
  clock.advance(10s);
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] Backed up file_transfer config"));
  EXPECT_EQ(backupsOfType(config_type::kFileTransfer).size(), 2u);
}

TEST_F(AutoBackupTest, ASaveDuringARunningBackupQueuesBehindIt) {
  // Holds the first insert open for 300 ms of real time, so that the two chain() calls below
  // arrive while it is still running.
  delayNextRequest("POST", QStringLiteral("/rest/v1/automation_config_backups"), 300);
  saveFileTransfer(fileTransfer(QStringLiteral("C:/first")));
  clock.advance(10s);
  ASSERT_TRUE(waitForLog("Inserting file_transfer backup"));
  QCoro::Task<> second = services.autoBackup.chain(config_type::kFileTransfer);
  QCoro::Task<> third = services.autoBackup.chain(config_type::kFileTransfer);
  // Awaiting the last link is enough, because it starts after the second has ended; the count of
  // two "unchanged" lines confirms that both ran.
  runTask(std::move(third));
  // The first backup finished before the later links started; both later ones were unchanged.
  const QStringList& lines = log.lines();
  const auto backedUp = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
    return line.contains("Backed up file_transfer config");
  });
  const auto unchanged = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
    return line.contains("file_transfer unchanged");
  });
  ASSERT_NE(backedUp, lines.end());
  // Compares positions in the log. It would also hold if no "unchanged" line existed, which the
  // count below rules out.
  EXPECT_LT(backedUp, unchanged);
  EXPECT_EQ(logCount("file_transfer unchanged"), 2);
  EXPECT_EQ(backupInserts(), 1);
}

TEST_F(AutoBackupTest, TheStartupBackupRunsOnceTenSecondsAfterItIsAskedFor) {
  // Stored without scheduling, so a file_transfer backup can only come from the startup run.
  runTask(FileTransferConfiguration::save(preferences, fileTransfer(QStringLiteral("C:/out"))));
  // Not awaited, because the task waits for the manual clock and only the following lines move it.
  services.autoBackup.startupBackup();
  clock.advance(10s - 1ms);
  EXPECT_FALSE(log.contains("[AUTO_BACKUP] No local native config, skipping"));
  clock.advance(1ms);
  // The cdp step is the last of the four, so once its line is there the others have been logged
  // too.
  ASSERT_TRUE(waitForLog("[AUTO_BACKUP] No local cdp config, skipping"));
  const QStringList order{
      QStringLiteral("No local native config"), QStringLiteral("Backed up file_transfer config"),
      QStringLiteral("No local api_integration config"), QStringLiteral("No local cdp config")};
  // Collects the matching lines in log order, repeats included, so the comparison demands both the
  // right sequence and a single run of each step.
  QStringList seen;
  for (const QString& line : log.lines()) {
    for (const QString& step : order) {
      if (line.contains(step)) seen << step;
    }
  }
  EXPECT_EQ(seen, order);

  // A later home screen asking again starts nothing.
  services.autoBackup.startupBackup();
  // Twenty seconds is twice the startup delay, so a second run would have shown itself by now.
  clock.advance(20s);
  EXPECT_EQ(logCount("No local native config"), 1);
  EXPECT_EQ(backupInserts(), 1);
}

TEST_F(AutoBackupTest, NoStartupBackupWithoutAUserAndNotLaterInTheRun) {
  runTask(alice.client.auth().signOut(5s));
  // Can be awaited without moving the clock: with nobody signed in the call ends before it sets a
  // timer, as the timer count of 0 confirms.
  runTask(services.autoBackup.startupBackup());
  EXPECT_TRUE(log.contains("[AUTO_BACKUP] Not authenticated, skipping startup backup"));
  EXPECT_EQ(clock.activeTimerCount(), 0);
  // The skipped call has used up the run's one startup backup, so this one does not even log
  // again.
  runTask(services.autoBackup.startupBackup());
  EXPECT_EQ(logCount("Not authenticated, skipping startup backup"), 1);
}

}  // namespace
}  // namespace tirva
