// "/file-transfer/configuration" in the shell's window: the keyboard, Save with its checks, the
// backup and the watcher, the test export's failure text and the cloud restore.
#include "app/backup/config_types.h"
#include "app/config/file_transfer_configuration.h"

#include "tests/settings/settings_fixture.h"

#include <QDir>
#include <QPointer>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kFileTransferRoute = QStringLiteral("/file-transfer/configuration");

// Saves are judged by their effects: stored() for the preferences, watcherReloads for the watcher,
// toasts for the messages, and the number of active timers on the manual clock for the backup. One
// timer means that a backup is waiting, none that nothing was scheduled.
class FileTransferScreenTest : public test::SettingsFixture {
protected:
  void open() {
    show(kFileTransferRoute);
    ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
    settle();
  }
  // The folders a save needs, as the pickers would set them.
  void pickFolders() {
    // Each field's name doubles as the folder's name. Only paths are set and no folder is created,
    // which the cancelled export relies on when it checks that its folder does not exist.
    for (const char* name : {"importFolder", "exportFolder", "archiveFolder"}) {
      // invokeMethod finds setField by name and argument types, so the value is passed as a
      // QVariant even though it is a string.
      QMetaObject::invokeMethod(screenState(), "setField",
                                Q_ARG(QString, QString::fromLatin1(name)),
                                Q_ARG(QVariant, folder.filePath(QString::fromLatin1(name))));
    }
  }

public:
  // Public: the cases of a table set fields too.
  void setField(const char* name, const QString& value) {
    QMetaObject::invokeMethod(screenState(), "setField", Q_ARG(QString, QString::fromLatin1(name)),
                              Q_ARG(QVariant, value));
  }

protected:
  // Loads from the preferences on each call, so it can be polled while a save is running. It is
  // empty as long as nothing has been stored.
  std::optional<FileTransferConfiguration> stored() {
    return runTask(FileTransferConfiguration::load(preferences));
  }
  // The test export and the cloud restore both ask through this dialog. It opens asynchronously,
  // so the click must wait for it.
  void accept() {
    ASSERT_TRUE(waitForDialog(QStringLiteral("fileTransferConfirm")));
    click(QStringLiteral("confirmAccept"));
  }
};

TEST_F(FileTransferScreenTest, TheKeyboardReachesTheFieldsAndEscapeCloses) {
  open();
  // The first field has the focus right after opening, without a click.
  EXPECT_EQ(focusedName(), QStringLiteral("filePrefix"));
  EXPECT_EQ(tabToNextNamed(), QStringLiteral("exportPrefix"));
  press(Qt::Key_Escape);
  EXPECT_TRUE(waitForRoute(kBaseRoute));
}

// Enter saves: stored once, the watcher reloaded once, the backup waiting its 10 s, a toast.
TEST_F(FileTransferScreenTest, EnterSavesReloadsTheWatcherAndSchedulesTheBackup) {
  open();
  pickFolders();
  // Typing goes to the focused field. The text is added to the existing prefix, so "TIRVA" becomes
  // "TIRVA_A".
  item(QStringLiteral("exportPrefix"))->forceActiveFocus();
  typeKeys(QStringLiteral("_A"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return stored().has_value(); }));
  // The settings are stored before the save has ended. The reload, the toast and the timer are
  // checked only after saving has turned false, when the remaining steps are done.
  ASSERT_TRUE(waitUntil([&] { return !screenState()->property("saving").toBool(); }));
  EXPECT_EQ(stored()->exportPrefix, QStringLiteral("TIRVA_A"));
  EXPECT_EQ(watcherReloads, 1);
  EXPECT_TRUE(
      hasToast(QStringLiteral("success"), QStringLiteral("Erfolgreich - Configuration applied")));
  EXPECT_EQ(clock.activeTimerCount(), 1);
  // One millisecond short of the 10 s: the timer must not have fired yet.
  clock.advance(std::chrono::milliseconds(9999));
  EXPECT_EQ(clock.activeTimerCount(), 1);  // the backup still waits
}

// The page is left while its save writes the settings: the backup and the watcher still follow
// what was stored, and nothing of the save reaches the deleted page.
TEST_F(FileTransferScreenTest, LeavingWhileTheSaveWritesStillReloadsTheWatcherAndBacksUp) {
  open();
  pickFolders();
  // Stops the save in the middle of its write, so the page can be left at exactly that point.
  preferences.heldWrites.hold();
  click(QStringLiteral("saveButton"));
  // Without this wait the page could close before the save had begun to write, and the test would
  // cover a different case.
  ASSERT_TRUE(waitUntil([&] { return preferences.heldWrites.waiting() == 1; }));

  // A QPointer turns null when its object is destroyed, which makes the deletion of the page's
  // state observable.
  QPointer<QObject> closed(screenState());
  navigator.pop();
  ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
  // Released only after the state is gone, so the rest of the save has to run without it.
  preferences.heldWrites.release();

  ASSERT_TRUE(waitUntil([&] { return watcherReloads == 1; }));
  EXPECT_TRUE(stored().has_value());
  EXPECT_EQ(clock.activeTimerCount(), 1);  // the backup waits its 10 s
  // The toast belongs to the page, so a save that outlives the page stays silent.
  EXPECT_FALSE(
      hasToast(QStringLiteral("success"), QStringLiteral("Erfolgreich - Configuration applied")));
}

struct RefusedCase {
  const char* name;
  std::function<void(FileTransferScreenTest&)> change;
  QString reason;
};

// The base is already a GoogleTest fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class FileTransferRefusedSave : public FileTransferScreenTest,
                                public ::testing::WithParamInterface<RefusedCase> {};

// What the export would refuse is not stored, and the watcher keeps its settings.
TEST_P(FileTransferRefusedSave, NamesTheReasonAndStoresNothing) {
  open();
  pickFolders();
  // Comes after pickFolders(), so each case spoils one field of settings that could otherwise be
  // saved, and the later call wins for archiveFolder.
  GetParam().change(*this);
  click(QStringLiteral("saveButton"));
  // A refused save changes nothing that is stored, so the toast is the sign that it has ended.
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_TRUE(hasToast(QStringLiteral("error"), QStringLiteral("Fehler: ") + GetParam().reason));
  EXPECT_FALSE(stored().has_value());
  EXPECT_EQ(watcherReloads, 0);
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTransferRefusedSave,
    testing::Values(
        RefusedCase{"prefixLeavesTheFolder",
                    [](FileTransferScreenTest& t) { t.setField("exportPrefix", "..\\TIRVA"); },
                    QStringLiteral("Export Prefix must not contain \"/\", \"\\\" or \"..\"")},
        RefusedCase{"noArchive",
                    [](FileTransferScreenTest& t) { t.setField("archiveFolder", QString()); },
                    QStringLiteral("Import, export and archive folders are required")}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// The made-up patient's "€" has no Latin-1 byte: the page names the failure, nothing is written.
TEST_F(FileTransferScreenTest, ATestExportThatCannotBeEncodedIsReportedOnThePage) {
  open();
  pickFolders();
  // Selects the encoding that lacks the character typed below; the export then fails while
  // converting the text.
  setField("encoding", QStringLiteral("iso-8859-1"));
  item(QStringLiteral("test:lastName"))->forceActiveFocus();
  typeKeys(QStringLiteral("€"));
  clickWithMouse(QStringLiteral("testExportButton"));
  accept();
  ASSERT_TRUE(waitUntil([&] { return !screenState()->property("testExporting").toBool(); }));
  EXPECT_TRUE(text(QStringLiteral("testExportError")).startsWith(QStringLiteral("Export failed: ")))
      << text(QStringLiteral("testExportError")).toStdString();
  EXPECT_TRUE(screenState()->property("testExportSuccess").toString().isEmpty());
  // isEmpty() is also true for a folder that does not exist, so this holds whether or not the
  // export had created the folder before it failed.
  EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("exportFolder"))).isEmpty());
  // The failure is shown next to the button only, not as a toast as well.
  EXPECT_TRUE(toasts.isEmpty());
}

// Settings stored but unreadable: the page says why the import and the sends are off, and a
// save keeps what was stored before it writes the new settings.
TEST_F(FileTransferScreenTest, UnreadableStoredSettingsAreNamedOnThePageAndKeptBySave) {
  // The text breaks off inside a string value, so it cannot be parsed as JSON.
  const QString truncated = QStringLiteral(R"({"format":"gdt","importFolder":"C:/gd)");
  // Written past the form and before open(), so the page meets it on its first load.
  runTask(preferences.setString(FileTransferConfiguration::kPreferenceKey, truncated));
  open();
  EXPECT_TRUE(visible(QStringLiteral("configurationError")));
  EXPECT_TRUE(text(QStringLiteral("configurationError"))
                  .startsWith(QStringLiteral("Error loading configuration: ")))
      << text(QStringLiteral("configurationError")).toStdString();
  screenshot(QStringLiteral("file_transfer_unreadable_settings"));

  pickFolders();
  click(QStringLiteral("saveButton"));
  // The unreadable text alone gives no configuration, so a value here means that the new settings
  // have replaced it.
  ASSERT_TRUE(waitUntil([&] { return stored().has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return !screenState()->property("saving").toBool(); }));
  EXPECT_FALSE(visible(QStringLiteral("configurationError")));
  // The old text is kept unchanged under the same key with the suffix "_unreadable", where the
  // save moved it before writing.
  EXPECT_EQ(runTask(preferences.getString(FileTransferConfiguration::kPreferenceKey +
                                          QStringLiteral("_unreadable"))),
            truncated);
}

TEST_F(FileTransferScreenTest, ACancelledTestExportWritesNothing) {
  open();
  pickFolders();
  clickWithMouse(QStringLiteral("testExportButton"));
  ASSERT_TRUE(waitForDialog(QStringLiteral("fileTransferConfirm")));
  click(QStringLiteral("confirmCancel"));
  ASSERT_TRUE(waitUntil([&] { return !screenState()->property("testExporting").toBool(); }));
  // Stricter than checking for an empty folder: cancelling must come before the folder is even
  // created.
  EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("exportFolder"))).exists());
  // Cancelling is not a failure, so no error text appears.
  EXPECT_TRUE(text(QStringLiteral("testExportError")).isEmpty());
}

// The export folder may come from a restored backup or a proposal: Explorer (by its full path)
// opens only a folder that exists, never a switch or a program in its place.
TEST_F(FileTransferScreenTest, OpenFolderStartsExplorerOnlyOnAnExistingFolder) {
  open();
  const QString exportFolder = folder.filePath(QStringLiteral("Export"));
  // Must exist for the last step, since the page checks the folder before it starts Explorer.
  QDir().mkpath(exportFolder);
  // Neither value names an existing folder: the first reads as an Explorer option, the second is a
  // plain path where nothing was created.
  for (const QString& planted : {QStringLiteral("/select,C:\\Windows\\System32\\calc.exe"),
                                 folder.filePath(QStringLiteral("missing"))}) {
    setField("exportFolder", planted);
    QMetaObject::invokeMethod(screenState(), "openExportFolder");
  }
  EXPECT_TRUE(startedPrograms.isEmpty()) << startedPrograms.join(u',').toStdString();
  setField("exportFolder", exportFolder);
  QMetaObject::invokeMethod(screenState(), "openExportFolder");
  // A start is recorded as the program, a space and its argument. toNativeSeparators is applied to
  // both parts because the page passes paths in the platform's notation.
  EXPECT_EQ(startedPrograms, QStringList{QDir::toNativeSeparators("C:/Windows/explorer.exe") +
                                         u' ' + QDir::toNativeSeparators(exportFolder)});
}

// A chosen and confirmed backup is stored, shown in the form and handed to the watcher.
TEST_F(FileTransferScreenTest, ACloudRestoreRefillsTheFormAndReloadsTheWatcher) {
  // The backup is stored before the page opens. Its settings hold just a folder and a format, so
  // these are the two values to look for in the form afterwards.
  devstack.control(
      "POST", "/rows",
      Json{{"table", "automation_config_backups"},
           {"rows",
            Json::array({Json{
                {"user_id", account.id},
                {"config_json", Json::parse(R"({"version":"2.0","fileTransferConfig":)"
                                            R"({"exportFolder":"D:/Export","format":"dbi"}})")},
                {"last_modified", "2026-01-15T09:00:00.000"},
                {"device_id", "machine-b"},
                {"device_name", "EMPFANG-PC"},
                {"config_hash", "seeded"},
                {"config_type", config_type::kFileTransfer},
                {"created_at", "2026-01-15T08:00:00+00:00"}}})}});
  open();
  clickWithMouse(QStringLiteral("restoreFromCloud"));
  // Declared outside the lambda because the entry is used after the wait. The list is filled
  // asynchronously, so the lookup is repeated until the entry exists.
  QQuickItem* row = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    row = test::findWindowItem(window.get(), QStringLiteral("backupEntry:0"));
    return row != nullptr;
  }));
  // Choosing an entry does not restore it yet; accept() has to confirm the question that follows.
  QMetaObject::invokeMethod(row, "clicked");
  accept();
  // The watcher is reloaded for the restored settings, so the form and the preferences are
  // compared after that.
  ASSERT_TRUE(waitUntil([&] { return watcherReloads == 1; }));
  const QVariantMap form = screenState()->property("form").toMap();
  EXPECT_EQ(form.value(QStringLiteral("exportFolder")).toString(), QStringLiteral("D:/Export"));
  EXPECT_EQ(form.value(QStringLiteral("format")).toString(), QStringLiteral("dbi"));
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(stored()->format, FileTransferFormat::dbi);
}

// The list names each backup's device (or says it does not know it), its time and what it
// holds, and marks this computer's.
TEST_F(FileTransferScreenTest, TheRestoreListNamesEachDeviceAndMarksThisOne) {
  // Asks the identity service for the real id, because the chip appears only when a backup's
  // device id equals this computer's.
  const QString thisDevice = runTask(backupServices().identity.deviceId());
  // The id and name are Json and not strings so that null can be stored for an unknown device. The
  // format also serves as the hash, which keeps the two rows distinct.
  const auto backupOf = [&](const char* format, const Json& deviceId, const Json& deviceName,
                            const char* createdAt) {
    return Json{{"user_id", account.id},
                {"config_json", {{"version", "2.0"}, {"fileTransferConfig", {{"format", format}}}}},
                {"last_modified", "2026-01-15T09:00:00.000"},
                {"device_id", deviceId},
                {"device_name", deviceName},
                {"config_hash", format},
                {"config_type", config_type::kFileTransfer},
                {"created_at", createdAt}};
  };
  devstack.control(
      "POST", "/rows",
      Json{{"table", "automation_config_backups"},
           {"rows", Json::array({backupOf("gdt", thisDevice, "PRAXIS-1", "2026-01-15T08:00:00Z"),
                                 backupOf("pegamed", nullptr, nullptr, "2026-01-14T07:30:00Z")})}});
  open();
  clickWithMouse(QStringLiteral("restoreFromCloud"));
  // Entry 1 is the last of the two, so the list is complete once it exists.
  ASSERT_TRUE(waitUntil(
      [&] { return test::findWindowItem(window.get(), QStringLiteral("backupEntry:1")); }));
  // Item names such as backupTitle repeat in each entry, so the entry is found first and the
  // search goes on inside it.
  const auto shown = [&](int row, const char* name) {
    QQuickItem* entry =
        test::findWindowItem(window.get(), QStringLiteral("backupEntry:%1").arg(row));
    return test::findItem(entry, QString::fromLatin1(name));
  };
  // The list shows local time, so the expected text is computed in the zone of the machine running
  // the test. At UTC+1, "2026-01-15T08:00:00Z" becomes "15.01.2026 09:00".
  const auto localTime = [](const char* utc) {
    return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate)
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  };
  EXPECT_EQ(shown(0, "backupTitle")->property("text").toString(), QStringLiteral("PRAXIS-1"));
  // The time comes from created_at, not from last_modified, which is 09:00 for both rows. The
  // format appears under its display name, not as the stored "gdt".
  EXPECT_EQ(shown(0, "backupSubtitle")->property("text").toString(),
            localTime("2026-01-15T08:00:00Z") + QStringLiteral("  ·  GDT"));
  EXPECT_TRUE(shown(0, "thisDeviceChip")->isVisible());
  // A null device name is replaced by this text, and with a null id the chip stays hidden.
  EXPECT_EQ(shown(1, "backupTitle")->property("text").toString(), QStringLiteral("Unknown device"));
  EXPECT_EQ(shown(1, "backupSubtitle")->property("text").toString(),
            localTime("2026-01-14T07:30:00Z") + QStringLiteral("  ·  PegaMed"));
  EXPECT_FALSE(shown(1, "thisDeviceChip")->isVisible());
}

TEST_F(FileTransferScreenTest, WithoutBackupsTheRestoreListSaysSo) {
  open();
  clickWithMouse(QStringLiteral("restoreFromCloud"));
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* empty = test::findWindowItem(window.get(), QStringLiteral("backupsEmpty"));
    // The item can exist while it is hidden, so finding it is not enough; the null check covers
    // the time before the dialog is built.
    return empty && empty->isVisible();
  }));
  EXPECT_EQ(test::findWindowItem(window.get(), QStringLiteral("backupsEmpty"))
                ->property("text")
                .toString(),
            QStringLiteral("No cloud backups found for this configuration type."));
}

}  // namespace
}  // namespace tirva
