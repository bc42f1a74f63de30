// "/gdt/configuration" in the shell's window: the stored record or the defaults, the previews
// following the typing, Enter saving all nine keys and reloading the watcher.
#include "app/config/gdt_configuration.h"
#include "app/platform/base/json.h"

#include "tests/settings/settings_fixture.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// Drives the GDT configuration form by key and mouse and compares what it shows with the record
// under GDTConfiguration::kPreferenceKey. A record has to be stored before open(), which shows the
// route and returns once loading has ended. Saving is asynchronous, so the tests wait for
// watcherReloads, or for a toast when the save is refused, before they read the record back.
const QString kGdtRoute = QStringLiteral("/gdt/configuration");

class GDTConfigurationScreenTest : public test::SettingsFixture {
protected:
  void open() {
    show(kGdtRoute);
    ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
    settle();
  }
  void store(const QString& text) {
    runTask(preferences.setString(GDTConfiguration::kPreferenceKey, text));
  }
  // Empty when no record is there, which is how the refused save shows that it wrote nothing.
  std::optional<Json> stored() {
    const std::optional<QString> text =
        runTask(preferences.getString(GDTConfiguration::kPreferenceKey));
    return text ? parseJson(text->toUtf8()) : std::nullopt;
  }
};

// Without a record, and with one that cannot be read, the form shows the defaults.
TEST_F(GDTConfigurationScreenTest, UnreadableOrMissingRecordsGiveTheDefaultsAndEnterStoresThem) {
  // Valid JSON, but with only two of the keys: the record is dropped as a whole, so neither folder
  // turns up in what Enter stores.
  store(QStringLiteral(R"({"exportFolder":"C:/out","archiveFolder":"C:/arch"})"));
  open();
  EXPECT_EQ(focusedName(), QStringLiteral("filePrefix"));
  EXPECT_EQ(text(QStringLiteral("importPattern")), QStringLiteral("GDT*.gdt"));
  EXPECT_EQ(text(QStringLiteral("fileNamePreview")), QStringLiteral("TIRVA.gdt"));
  EXPECT_EQ(text(QStringLiteral("receiverGdtId")), QStringLiteral("8315"));

  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return watcherReloads == 1; }));
  EXPECT_EQ(*stored(), GDTConfiguration{}.toJson());
  EXPECT_TRUE(
      hasToast(QStringLiteral("success"), QStringLiteral("Erfolgreich - Configuration applied")));
}

TEST_F(GDTConfigurationScreenTest, ThePreviewsFollowTheTypingAndTheStoredTextsStayAsTyped) {
  GDTConfiguration record;
  record.importFolder = QStringLiteral("C:/in");
  record.exportFolder = QStringLiteral("C:/out");
  record.archiveFolder = QStringLiteral("C:/arch");
  // One character, so a single Backspace empties the field and the preview falls back to TIRVA.
  record.exportPrefix = QStringLiteral("X");
  store(QString::fromUtf8(toJsonBytes(record.toJson())));
  open();
  item(QStringLiteral("exportPrefix"))->forceActiveFocus();
  press(Qt::Key_Backspace);
  EXPECT_EQ(text(QStringLiteral("fileNamePreview")), QStringLiteral("TIRVA.gdt"));
  clickWithMouse(QStringLiteral("exportExtension:None"));
  ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("fileNamePreview")) == "TIRVA"; }));
  item(QStringLiteral("filePrefix"))->forceActiveFocus();
  typeKeys(QStringLiteral("M"));
  EXPECT_EQ(text(QStringLiteral("importPattern")), QStringLiteral("GDTM*.gdt"));

  click(QStringLiteral("saveButton"));
  ASSERT_TRUE(waitUntil([&] { return watcherReloads == 1; }));
  const Json saved = *stored();
  // The fallback name belongs to the preview alone: the record keeps the empty prefix, not TIRVA.
  EXPECT_EQ(saved.at("exportPrefix"), "");
  EXPECT_EQ(saved.at("exportExtension"), "");
  // The default GDT plus the typed M, the same text that gave the pattern GDTM*.gdt.
  EXPECT_EQ(saved.at("filePrefix"), "GDTM");
  EXPECT_EQ(saved.at("importFolder"), "C:/in");
  screenshot(QStringLiteral("gdt_configuration"));
}

TEST_F(GDTConfigurationScreenTest, APrefixThatLeavesTheFolderIsRefusedAndEscapeLeaves) {
  open();
  item(QStringLiteral("exportPrefix"))->forceActiveFocus();
  typeKeys(QStringLiteral("/.."));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.last().kind, QStringLiteral("error"));
  // No record was stored before open(), so one found here could only come from the refused save.
  EXPECT_FALSE(stored());
  EXPECT_EQ(watcherReloads, 0);
  press(Qt::Key_Escape);
  EXPECT_TRUE(waitForRoute(kBaseRoute));
}

}  // namespace
}  // namespace tirva
