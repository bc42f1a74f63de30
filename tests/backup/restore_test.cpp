/*
 * Tests restoring saved configuration documents, first through the restore service and then
 * through the cloud restore around it. RestoreTest passes documents to a ConfigRestoreService over
 * a recording store and checks that a bad one is refused before any write, and that a good one
 * leads to the settings, the mode, a scheduled backup and an import reload. CloudRestoreTest picks
 * stored backups through a RecordedPage, whose callbacks append to one event list so that the
 * order of dialogs, progress and messages can be compared. Native configurations go to a file and
 * not to the preferences, so their tests compare the file's bytes and count the clock's timers.
 */
#include "app/backup/config_backup_restore_dialog_state.h"
#include "app/backup/config_types.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_modes.h"
#include "app/config/config_format_error.h"
#include "app/config/hotkey_preferences.h"
#include "app/core/language_state.h"
#include "app/ui/screen_state.h"

#include "tests/backup/backup_fixture.h"
#include "tests/backup/recording_preferences.h"
#include "tests/recording/screen_doubles.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

const Json kFileTransferDocument = Json::parse(
    R"({"version":"2.0","lastModified":"2026-01-10T08:00:00.000","fileTransferConfig":{"exportFolder":"D:/Export","format":"tomedo"}})");

class RestoreTest : public test::BackupFixture {
protected:
  void SetUp() override {
    BackupFixture::SetUp();
    // Written past the backup follow-up, so that no backup of it runs during the test.
    SetupData existing;
    // Gives the file known content, so that an unwanted native write shows as changed bytes.
    // "Praxis" also differs from the "Neu" that the native restore test brings in.
    existing.emrWindow = Json{{"status", "valid"}, {"searchCriteria", "Praxis"}};
    // A backup timer started here would be counted by the tests that expect exactly 0 or 1 active
    // timers.
    AutomationDataService withoutFollowUps(clock, loader);
    ASSERT_TRUE(runTask(withoutFollowUps.saveLocalConfig(existing)));
  }

  // Runs a restore over the recording store; answers the failure's message (empty on success).
  QString restoreMessage(const Json& document, const QString& type,
                         std::optional<QString> mode = std::nullopt) {
    // Only a TirvaError is turned into text. Any other exception passes through and fails the
    // test, so it cannot be mistaken for an expected refusal.
    try {
      runTask(recordingRestore.restoreBackup(document, type, std::move(mode)));
      return {};
    } catch (const TirvaError& error) {
      return error.message();
    }
  }

  test::RecordingPreferences recording;
  QStringList scheduled;
  int importReloads = 0;
  bool importReloadFails = false;
  // Preferences go to recording, but setup is the fixture's own, so a native restore still writes
  // the real configuration file of the test.
  ConfigRestoreService recordingRestore{
      recording, setup, [this](const QString& type) { scheduled << type; },
      [this]() -> QCoro::Task<> {
        // Counted before the throw, so that a failing reload still shows as attempted.
        ++importReloads;
        if (importReloadFails) throw StorageError(QStringLiteral("import folder gone"));
        co_return;
      }};
};

TEST_F(RestoreTest, ADocumentOfAnotherTypeOrModeWritesNothing) {
  struct Case {
    QString type;
    Json document;
    std::optional<QString> mode;
    QString message;
  };
  const Json nativeDocument = Json::parse(R"({"version":"2.0","emrWindow":null,"targets":{}})");
  // The first six documents do not fit the type they are restored as. A section that is null
  // counts as missing, yet for a native restore the mere presence of a foreign key is enough to
  // refuse: {"targets":{},"cdpConfig":null} is not native. The remaining three have an unknown
  // type or mode. Mode names are case-sensitive: "Native" fails here, while "native" is accepted
  // in a later test.
  const Case cases[] = {
      {config_type::kNative,
       kFileTransferDocument,
       {},
       QStringLiteral("Selected backup is not a native automation config")},
      {config_type::kNative,
       Json::parse(R"({"targets":{},"cdpConfig":null})"),
       {},
       QStringLiteral("Selected backup is not a native automation config")},
      {config_type::kFileTransfer,
       nativeDocument,
       {},
       QStringLiteral("Selected backup is not a file transfer config")},
      {config_type::kFileTransfer,
       Json::parse(R"({"fileTransferConfig":null})"),
       {},
       QStringLiteral("Selected backup is not a file transfer config")},
      {config_type::kApiIntegration,
       Json::parse(R"({"cdpConfig":{}})"),
       {},
       QStringLiteral("Selected backup is not an API integration config")},
      {config_type::kCdp,
       Json::parse(R"({"apiIntegrationConfig":{}})"),
       {},
       QStringLiteral("Selected backup is not a CDP automation config")},
      {QStringLiteral("gdt"),
       kFileTransferDocument,
       {},
       QStringLiteral("Unknown config type: gdt")},
      // A configuration type is not a mode; the configuration stays unwritten too.
      {config_type::kFileTransfer, kFileTransferDocument, QStringLiteral("api_integration"),
       QStringLiteral("Unknown automation mode: api_integration")},
      {config_type::kNative, nativeDocument, QStringLiteral("Native"),
       QStringLiteral("Unknown automation mode: Native")},
  };
  const QByteArray fileBefore = configFileBytes();
  // Nothing is reset between the cases, so the first stray write or scheduled backup shows at the
  // case that caused it.
  for (const Case& c : cases) {
    EXPECT_EQ(restoreMessage(c.document, c.type, c.mode), c.message) << c.type.toStdString();
    EXPECT_TRUE(recording.writes.isEmpty()) << recording.writes.join(u',').toStdString();
    EXPECT_TRUE(scheduled.isEmpty());
    EXPECT_EQ(configFileBytes(), fileBefore);
  }
  EXPECT_EQ(clock.activeTimerCount(), 0);  // no native backup was scheduled either
}

TEST_F(RestoreTest, ASectionThatIsNoObjectIsRefusedBeforeAnyWrite) {
  // The first two sections are no objects; the others are objects with a value that cannot be
  // accepted. In the export prefix the JSON escapes give ..\Windows\, so the path check has to
  // know the backslash as well as the slash.
  for (const char* document :
       {R"({"cdpConfig":"https://emr.example"})", R"({"apiIntegrationConfig":[1]})",
        R"({"fileTransferConfig":{"format":"unknown-format"}})",
        // Name parts that would write beside the export folder.
        R"({"fileTransferConfig":{"exportPrefix":"..\\Windows\\"}})",
        R"({"fileTransferConfig":{"filePrefix":"../up"}})",
        R"({"fileTransferConfig":{"exportExtension":".gdt/x"}})"}) {
    const Json parsed = Json::parse(document);
    // The type is taken from the section that is present. The document thus passes the check for
    // its type, and the exception must come from reading the section's content.
    const QString type = parsed.contains("cdpConfig")              ? config_type::kCdp
                         : parsed.contains("apiIntegrationConfig") ? config_type::kApiIntegration
                                                                   : config_type::kFileTransfer;
    EXPECT_THROW(runTask(recordingRestore.restoreBackup(parsed, type)), ConfigFormatError)
        << document;
  }
  EXPECT_TRUE(recording.writes.isEmpty());
}

TEST_F(RestoreTest, AFileTransferRestoreWritesTheSettingsThenTheModeAndSchedulesItsBackup) {
  EXPECT_EQ(
      restoreMessage(kFileTransferDocument, config_type::kFileTransfer, QStringLiteral("gdt")),
      QString());
  // The exact list fixes the order, settings before mode, and shows that nothing else is written.
  EXPECT_EQ(recording.writes, (QStringList{FileTransferConfiguration::kPreferenceKey,
                                           HotkeyPreferences::kAutomationModeKey}));
  // Two keys were written, but the backup is scheduled once for the whole restore.
  EXPECT_EQ(scheduled, QStringList{config_type::kFileTransfer});
  const auto restored = runTask(FileTransferConfiguration::load(recording));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->exportFolder, QStringLiteral("D:/Export"));
  EXPECT_EQ(restored->format, FileTransferFormat::tomedo);
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(recording)), QStringLiteral("gdt"));
}

// Without the reload the watcher would keep the previous folders and mode until its next retry,
// minutes later, and miss the files put in the restored import folder meanwhile.
TEST_F(RestoreTest, TheImportFollowsARestoredFileTransferConfigurationOrModeAtOnce) {
  const Json nativeDocument = Json::parse(R"({"version":"2.0","emrWindow":null,"targets":{}})");
  struct Case {
    QString type;
    Json document;
    std::optional<QString> mode;
    int reloads;
  };
  // The second case changes both configuration and mode and still reloads once. A native document
  // reloads the import only when it brings a mode; without one it touches neither the folders nor
  // the mode, so the count stays 0.
  const Case cases[] = {
      {config_type::kFileTransfer, kFileTransferDocument, {}, 1},
      {config_type::kFileTransfer, kFileTransferDocument, QStringLiteral("gdt"), 1},
      {config_type::kNative, nativeDocument, QStringLiteral("native"), 1},  // leaves file mode
      {config_type::kNative, nativeDocument, {}, 0},
  };
  // The cases share one store and build on each other: the second stores "gdt", which is the mode
  // the third one leaves. Only the counter is reset.
  for (const Case& c : cases) {
    importReloads = 0;
    EXPECT_EQ(restoreMessage(c.document, c.type, c.mode), QString());
    EXPECT_EQ(importReloads, c.reloads) << c.type.toStdString();
  }
  // A failed reload leaves the stored configuration as the restore wrote it.
  importReloadFails = true;
  // The empty message means success: by the time the reload runs the settings are written, so its
  // failure is logged and not passed on to the caller.
  EXPECT_EQ(restoreMessage(kFileTransferDocument, config_type::kFileTransfer), QString());
  EXPECT_TRUE(log.contains(QStringLiteral("[RESTORE] GDT import reload failed: ")));
  EXPECT_TRUE(runTask(FileTransferConfiguration::load(recording)));
}

// A casefile document that sends in plain HTTP to `address`, with the insecure-transport opt-in.
Json casefileDocument(const char* address, bool optIn = true) {
  return Json{{"version", "2.0"},
              {"apiIntegrationConfig",
               {{"activeProvider", "duria"},
                {"duria", {{"baseUrl", address}, {"allowInsecureTransport", optIn}}}}}};
}

// Plain HTTP to another computer is the permission the casefile card asks for with its
// warning; a restored document brings it only with the same confirmation, or where this
// computer already allows that address.
TEST_F(RestoreTest, PlainHttpToAnotherComputerIsRestoredOnlyAfterItsConfirmation) {
  const char* lan = "http://192.168.1.20:52773/api/duria";
  struct Case {
    const char* name;
    std::optional<const char*> storedAddress;  // with the opt-in set
    Json document;
    bool confirmed;
    std::optional<QString> toConfirm;
    // What the stored configuration must say afterwards, whatever opt-in the document carried.
    bool storedOptIn;
  };
  const Case cases[] = {
      {"UnconfirmedIsStoredOff", std::nullopt, casefileDocument(lan), false,
       QString::fromLatin1(lan), false},
      {"ConfirmedIsKept", std::nullopt, casefileDocument(lan), true, QString::fromLatin1(lan),
       true},
      {"ConfirmedWithoutTheDocumentsOptIn", std::nullopt, casefileDocument(lan, false), true,
       QString::fromLatin1(lan), true},
      {"AlreadyAllowedHereForTheAddress", lan, casefileDocument(lan), false, std::nullopt, true},
      {"AllowedHereForAnotherAddress", "http://10.0.0.5:52773/api/duria", casefileDocument(lan),
       false, QString::fromLatin1(lan), false},
      {"ThisComputerNeedsNone", std::nullopt, casefileDocument("http://localhost:52773/api/duria"),
       false, std::nullopt, false},
      {"HttpsNeedsNone", std::nullopt, casefileDocument("https://duria.example/api/duria"), false,
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the cases would affect each other: after "ConfirmedIsKept" the address would
    // already be allowed here, and the next case would find nothing to confirm.
    runTask(recording.remove(ApiIntegrationConfiguration::kPreferenceKey));
    if (c.storedAddress) {
      ApiIntegrationConfiguration stored;
      stored.activeProvider = ApiProvider::duria;
      // The optional has to hold a value before its members can be set through the arrow.
      stored.duria = DuriaConfiguration{};
      stored.duria->baseUrl = QString::fromLatin1(*c.storedAddress);
      stored.duria->allowInsecureTransport = true;
      runTask(ApiIntegrationConfiguration::save(recording, stored));
    }
    // Asked before the restore, because the answer depends on what is stored now. After a
    // confirmed restore the same question would come back empty.
    EXPECT_EQ(
        runTask(recordingRestore.plainHttpToConfirm(c.document, config_type::kApiIntegration)),
        c.toConfirm);
    runTask(recordingRestore.restoreBackup(c.document, config_type::kApiIntegration, std::nullopt,
                                           c.confirmed));
    const auto restored = runTask(ApiIntegrationConfiguration::load(recording));
    ASSERT_TRUE(restored && restored->duria);
    // A missing confirmation does not stop the restore: the address is stored in each case and
    // only the permission is held back.
    EXPECT_EQ(restored->duria->baseUrl,
              c.document["apiIntegrationConfig"]["duria"]["baseUrl"].get<QString>());
    EXPECT_EQ(restored->duria->allowInsecureTransport, c.storedOptIn);
  }
  // Other types and unreadable documents ask nothing.
  EXPECT_EQ(runTask(recordingRestore.plainHttpToConfirm(kFileTransferDocument,
                                                        config_type::kFileTransfer)),
            std::nullopt);
  // A malformed section needs no question, as restoreBackup refuses the same document with a
  // ConfigFormatError.
  EXPECT_EQ(runTask(recordingRestore.plainHttpToConfirm(
                Json::parse(R"({"apiIntegrationConfig":[1]})"), config_type::kApiIntegration)),
            std::nullopt);
}

TEST_F(RestoreTest, AModeThatCannotBeStoredFailsTheRestore) {
  // The recording store throws for this key before noting it. The mode is written after the
  // settings, so the failure strikes the second write.
  recording.failingKeys.insert(HotkeyPreferences::kAutomationModeKey);
  EXPECT_EQ(
      restoreMessage(kFileTransferDocument, config_type::kFileTransfer, QStringLiteral("gdt")),
      QStringLiteral("Failed to save automation mode"));
}

TEST_F(RestoreTest, ANativeRestoreSavesTheFileThePatternSetAndSchedulesTheNativeBackup) {
  // The document is split on restore: the window goes into the configuration file and the pattern
  // set "B" into the preferences. No mode is passed, so the pattern set's key is the only one
  // written.
  const Json document = Json::parse(
      R"({"version":"2.0","emrWindow":{"status":"valid","searchCriteria":"Neu"},"targets":{},"sequence":[],"windowTitlePatternSet":"B"})");
  EXPECT_EQ(restoreMessage(document, config_type::kNative), QString());
  EXPECT_EQ(recording.writes, QStringList{kWindowTitlePatternSetKey});
  // The search text has no blank after the colon, so this check depends on the file being written
  // as compact JSON.
  EXPECT_TRUE(configFileBytes().contains("\"searchCriteria\":\"Neu\""));
  EXPECT_EQ(clock.activeTimerCount(), 1);  // the save's native backup timer
  EXPECT_TRUE(scheduled.isEmpty());        // the save scheduled it, not the restore
}

// What the file-transfer page does during a restore from the cloud.
struct RecordedPage {
  explicit RecordedPage(PreferencesStore& preferences)
      : language(LanguageState::create(preferences, QStringLiteral("de"))) {
    // The route is set before the screen is built on the navigation, so the screen finds the page
    // in place from its start.
    navigation.route = Route{QStringLiteral("/file-transfer"), {}, 1};
    screen = std::make_unique<ScreenState>(navigation, *language);
  }
  // The page closes: its state lives on, no longer shown.
  void close() { screen->dispose(); }

  test::OneRouteNavigation navigation;
  // Declared before screen, which is given a reference to it: members are destroyed in reverse, so
  // the language outlives the screen.
  std::unique_ptr<LanguageState> language;
  std::unique_ptr<ScreenState> screen;
  // Empty stands for a cancelled selection dialog; a test sets a backup id here to pick that
  // backup.
  std::optional<QString> choice;
  bool confirmAnswer = true;
  QStringList events;
  // The native page's check of a loaded backup; none for the file-transfer page.
  std::function<QString(const Json&)> preview;

  // The callbacks capture this, so the RecordedPage has to outlive the restore that uses them. A
  // test must set preview before calling this, since it is handed over as it stands; an empty
  // function means that the page has no check.
  CloudRestorePage page() {
    return {screen.get(),
            [this](QString type) -> QCoro::Task<std::optional<QString>> {
              // Each callback notes its event before it answers, so a question that is declined
              // still appears in the list.
              events << "choose " + type;
              co_return choice;
            },
            [this](ConfirmationRequest request) -> QCoro::Task<bool> {
              events << "confirm " + request.title + " / " + request.confirmLabel;
              co_return confirmAnswer;
            },
            [this] { events << QStringLiteral("progress"); },
            [this] { events << QStringLiteral("progress closed"); },
            [this](QString text, int durationMs) {
              // The display time is part of the recorded text, so a changed duration fails the
              // comparison too.
              events << QStringLiteral("message %1 (%2 ms)").arg(text).arg(durationMs);
            },
            [this]() -> QCoro::Task<> {
              events << QStringLiteral("reload");
              co_return;
            },
            preview};
  }
};

class CloudRestoreTest : public RestoreTest {
protected:
  // Stores the backup for Alice and returns the id the server gave it, in the form in which the
  // selection dialog would answer.
  QString seedBackup(const QString& type, const Json& document) {
    const Json stored = seed(QStringLiteral("automation_config_backups"),
                             Json::array({backupRow(alice.id, type, document)}));
    return stored.at(0).at("id").get<QString>();
  }
  // services.cloudRestore works on the fixture's own preferences and not on recording, so these
  // tests load the result from preferences. The callbacks are built anew for each restore.
  void restore() { runTask(services.cloudRestore.restoreFileTransferFromCloud(page.page())); }

  RecordedPage page{preferences};
};

TEST_F(CloudRestoreTest, ARestoredBackupReplacesTheSettingsAndReloadsThePage) {
  page.choice = seedBackup(config_type::kFileTransfer, kFileTransferDocument);
  restore();
  // Without a check by the page, the question comes before the backup is loaded. The progress is
  // closed before the message appears, and the page reloads last, when the new settings are
  // stored.
  EXPECT_EQ(page.events,
            (QStringList{"choose file_transfer", "confirm Restore from Cloud? / Restore",
                         "progress", "progress closed",
                         "message Configuration restored from cloud (4000 ms)", "reload"}));
  const auto restored = runTask(FileTransferConfiguration::load(preferences));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->exportFolder, QStringLiteral("D:/Export"));
  EXPECT_EQ(clock.activeTimerCount(), 1);  // the restored settings are backed up in turn
}

TEST_F(CloudRestoreTest, AWrongOrVanishedBackupIsReportedAndChangesNothing) {
  // Stores a default configuration first, so that "unchanged" is compared with a real value and
  // not with an empty store.
  runTask(FileTransferConfiguration::save(preferences, FileTransferConfiguration{}));
  // The first id exists but holds a native document, so it fails after loading; the second matches
  // no row, so the loading itself fails. Each must report its own reason.
  const std::pair<QString, QString> cases[] = {
      {seedBackup(config_type::kNative, Json::parse(R"({"emrWindow":null,"targets":{}})")),
       QStringLiteral("Selected backup is not a file transfer config")},
      {QStringLiteral("5b0f2c1e-0000-4000-8000-000000000000"),  // deleted meanwhile
       QStringLiteral("Failed to load cloud config")},
  };
  for (const auto& [backupId, reason] : cases) {
    page.events.clear();
    page.choice = backupId;
    restore();
    // Skips the choice and the confirmation, which happen in both cases. The list ends with the
    // message: a failed restore does not reload the page.
    EXPECT_EQ(page.events.mid(2),
              (QStringList{"progress", "progress closed",
                           "message Restore failed: " + reason + " (4000 ms)"}));
    EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences)), FileTransferConfiguration{});
  }
}

TEST_F(CloudRestoreTest, NothingIsLoadedWithoutAChoiceAConfirmationOrThePage) {
  const QString backupId = seedBackup(config_type::kFileTransfer, kFileTransferDocument);
  // No choice has been set yet, and an empty one ends the restore before the confirmation.
  restore();  // the dialog was cancelled
  EXPECT_EQ(page.events, QStringList{"choose file_transfer"});

  page.choice = backupId;
  page.confirmAnswer = false;
  page.events.clear();
  restore();
  // The choice and the declined confirmation; no progress is shown because nothing is loaded.
  EXPECT_EQ(page.events.size(), 2);

  page.confirmAnswer = true;
  page.close();  // the page closed while the dialog was open
  page.events.clear();
  // The choice is still answered, but a page that is gone must not be asked to confirm anything.
  restore();
  EXPECT_EQ(page.events, QStringList{"choose file_transfer"});
  // Covers all three attempts together: the backup is fetched only after a confirmation on a page
  // that is still open.
  EXPECT_EQ(devstack.countRequests("GET", QStringLiteral("/rest/v1/automation_config_backups")), 0);
  EXPECT_FALSE(runTask(FileTransferConfiguration::load(preferences)));
}

// With the page's check, the backup is loaded and checked before the question, which shows
// what it holds; a backup the check refuses is never restored.
TEST_F(CloudRestoreTest, ACheckedBackupIsDescribedInTheQuestionOrRefusedBeforeIt) {
  // Stands in for the native page's check: it refuses by throwing and accepts by returning a
  // description for the question.
  page.preview = [](const Json& document) -> QString {
    if (document.contains("sequence")) throw ConfigFormatError(QStringLiteral("Action 1 is wrong"));
    return QStringLiteral("It holds no window.");
  };
  // Has a sequence, so the check above throws for it.
  page.choice = seedBackup(config_type::kNative, Json::parse(R"({"targets":{},"sequence":[{}]})"));
  const QByteArray before = configFileBytes();
  runTask(services.cloudRestore.restoreNativeFromCloud(page.page()));
  // Neither a confirmation nor a reload appears: the refusal ends the restore before the question,
  // and the exception's text becomes the message.
  EXPECT_EQ(page.events, (QStringList{"choose native", "progress", "progress closed",
                                      "message Restore failed: Action 1 is wrong (4000 ms)"}));
  EXPECT_EQ(configFileBytes(), before);

  page.events.clear();
  page.choice = seedBackup(config_type::kNative, Json::parse(R"({"targets":{}})"));
  runTask(services.cloudRestore.restoreNativeFromCloud(page.page()));
  // Here the progress covers the loading and the check and is closed before the question opens,
  // the reverse of the order without a check.
  EXPECT_EQ(page.events.mid(0, 4), (QStringList{"choose native", "progress", "progress closed",
                                                "confirm Restore from Cloud? / Restore"}));
  EXPECT_EQ(page.events.last(), "reload");
}

TEST_F(CloudRestoreTest, TheBackupListShowsThirtyOfEveryDeviceAndMarksThisOne) {
  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  Json seeded = Json::array();
  // Gives 31 rows dated 1 to 31 January, one more than the list may show. Even values of i are
  // pegamed on machine-b, odd ones gdt on machine-a. The newest, i = 30, is therefore a PegaMed
  // backup of the other device, and the second newest, i = 29, belongs to this one.
  for (int i = 0; i < 31; ++i) {
    Json row = backupRow(alice.id, config_type::kFileTransfer,
                         Json{{"fileTransferConfig", {{"format", i % 2 ? "gdt" : "pegamed"}}}},
                         i % 2 ? "machine-a" : "machine-b");
    row["created_at"] =
        QStringLiteral("2026-01-%1T09:00:00+00:00").arg(i + 1, 2, 10, QLatin1Char('0'));
    seeded.push_back(row);
  }
  // One row of another user and one of another type, neither of which may take a place among the
  // thirty.
  seeded.push_back(backupRow(bob.id, config_type::kFileTransfer, kFileTransferDocument));
  seeded.push_back(backupRow(alice.id, config_type::kCdp, Json{{"cdpConfig", Json::object()}}));
  seed(QStringLiteral("automation_config_backups"), seeded);

  ConfigBackupRestoreDialogState dialog(services.sync, services.identity,
                                        config_type::kFileTransfer);
  runTask(dialog.loadBackups());
  EXPECT_FALSE(dialog.busy());
  ASSERT_TRUE(dialog.backups());
  const std::vector<DeviceConfigBackup>& listed = *dialog.backups();
  ASSERT_EQ(listed.size(), 30u);
  EXPECT_EQ(listed.front().createdAt.toUTC().date(), QDate(2026, 1, 31));  // newest first
  // The row of 1 January is the one cut off by the limit.
  EXPECT_EQ(listed.back().createdAt.toUTC().date(), QDate(2026, 1, 2));
  EXPECT_EQ(listed.front().summary, QStringLiteral("PegaMed"));
  EXPECT_FALSE(dialog.isThisDevice(listed.front()));
  EXPECT_TRUE(dialog.isThisDevice(listed[1]));
  EXPECT_EQ(dialog.entries().at(1).toMap().value("thisDevice"), true);

  QVariant closedWith;
  QObject::connect(&dialog, &BackupDialogState::closed,
                   [&](const QVariant& id) { closedWith = id; });
  // Choosing only closes the dialog with the id; loading and restoring the backup are left to the
  // caller.
  dialog.choose(listed[1].id);
  EXPECT_EQ(closedWith.toString(), listed[1].id);

  // Bob's backups are his alone, also by id.
  QString bobsBackup;
  // Bob's id has to be taken from the stored rows, because Alice's list does not reveal it.
  for (const Json& row : rows(QStringLiteral("automation_config_backups"))) {
    if (row.at("user_id").get<QString>() == bob.id) bobsBackup = row.at("id").get<QString>();
  }
  EXPECT_FALSE(runTask(services.sync.loadBackup(bobsBackup)));
  // The same call succeeds for a backup of her own, so the empty answer for Bob's comes from whose
  // backup it is and not from the loading as such.
  EXPECT_TRUE(runTask(services.sync.loadBackup(listed[1].id)));
}

TEST_F(CloudRestoreTest, AFailedListShowsTheLoadErrorNotAnEmptyList) {
  devstack.failRequests("GET", QStringLiteral("/rest/v1/automation_config_backups"), 500);
  ConfigBackupRestoreDialogState dialog(services.sync, services.identity,
                                        config_type::kFileTransfer);
  runTask(dialog.loadBackups());
  EXPECT_EQ(dialog.errorText(), ConfigBackupRestoreDialogState::kLoadFailedText);
  EXPECT_FALSE(dialog.busy());
  // The list stays unset and not empty, so the view can tell a failed load from a user without
  // backups.
  EXPECT_FALSE(dialog.backups());
  // This call does not throw but answers with an empty list, which alone does not tell a failure
  // from having no backups.
  EXPECT_TRUE(runTask(services.sync.listBackups(config_type::kFileTransfer)).empty());
  EXPECT_TRUE(log.contains("[SUPABASE_CONFIG] Error listing config backups: "));
}

}  // namespace
}  // namespace tirva
