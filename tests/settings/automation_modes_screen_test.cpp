// "/automatisierung" in the shell's window: which tab a stored or proposed mode selects, the
// first-run hint, what a tap stores, and the configuration pages the cards open.
#include "app/config/automation_modes.h"
#include "app/config/hotkey_preferences.h"
#include "app/settings/automation_mode_options.h"

#include "tests/settings/settings_fixture.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kRoute = QStringLiteral("/automatisierung");

class AutomationModesScreenTest : public test::SettingsFixture {
protected:
  // Has to be called before open(), which clears the record of writes; otherwise this write would
  // be taken for one of the page's.
  void store(const QString& mode) {
    runTask(preferences.setString(HotkeyPreferences::kAutomationModeKey, mode));
  }
  void open() {
    // From here on the record holds only what the page itself writes.
    preferences.writes.clear();
    show(kRoute);
    // The selected tab means something only once loading has ended.
    ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
    settle();
  }
  // Translates the tab's position into a mode, which relies on the tabs standing in the order of
  // automationModeOptions().
  QString selectedMode() const {
    const int index = item(QStringLiteral("automationTabs"))->property("currentIndex").toInt();
    return automationModeOptions().at(static_cast<std::size_t>(index)).mode;
  }
  // Empty when the key was never written, which the opening tests tell apart from any stored text.
  std::optional<QString> storedMode() {
    return runTask(preferences.getString(HotkeyPreferences::kAutomationModeKey));
  }
};

// What is known before the page opens (the stored mode and the user's practice system, either of
// which may be absent) and what it then has to show.
struct OpeningCase {
  const char* name;
  std::optional<QString> stored;
  std::optional<QString> pvs;
  QString selected;
  bool hintShown;
};

class AutomationModesOpening : public AutomationModesScreenTest,
                               public ::testing::WithParamInterface<OpeningCase> {};

// Opening only selects a tab: nothing is written, whatever was stored or proposed.
TEST_P(AutomationModesOpening, SelectsTheTabOfTheStoredOrProposedModeAndWritesNothing) {
  const OpeningCase& opening = GetParam();
  // Without a stored mode the key stays absent; writing an empty text would be a different
  // situation.
  if (opening.stored) store(*opening.stored);
  userPvs = opening.pvs;
  open();
  EXPECT_EQ(selectedMode(), opening.selected);
  EXPECT_EQ(visible(QStringLiteral("firstRunHint")), opening.hintShown);
  EXPECT_TRUE(visible(QStringLiteral("automationDescription:") + opening.selected));
  // Checked besides the value, because writing the same mode again would leave the value
  // unchanged.
  EXPECT_FALSE(preferences.writes.contains(HotkeyPreferences::kAutomationModeKey));
  EXPECT_EQ(storedMode(), opening.stored);
}

// The hint appears exactly in the cases without a stored mode. "gdt" has no tab of its own and
// shows under file transfer. A stored mode that is unknown gives "native" even though the practice
// system would propose file transfer: the proposal counts only when nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Modes, AutomationModesOpening,
    ::testing::Values(
        OpeningCase{"PracticeSystemProposesFileTransfer", std::nullopt, "pegamed", "file_transfer",
                    true},
        OpeningCase{"PracticeSystemProposesApi", std::nullopt, "duria", "api", true},
        OpeningCase{"UnknownPracticeSystemGivesNative", std::nullopt, "unbekannt", "native", true},
        OpeningCase{"NoPracticeSystemGivesNative", std::nullopt, std::nullopt, "native", true},
        OpeningCase{"StoredModeWinsOverThePracticeSystem", "cdp", "duria", "cdp", false},
        OpeningCase{"StoredGdtShowsUnderFileTransfer", "gdt", std::nullopt, "file_transfer", false},
        OpeningCase{"StoredModeWithoutTabGivesNative", "bogus", "pegamed", "native", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutomationModesScreenTest, TappingATabStoresItsModeAndKeepsTheHintUntilTheNextLoad) {
  userPvs = QStringLiteral("pegamed");
  open();
  // The proposal had selected file transfer, so this is a real change of tab.
  clickWithMouse(QStringLiteral("automationTab:api"));
  ASSERT_TRUE(waitUntil([&] { return storedMode() == QStringLiteral("api"); }));
  EXPECT_EQ(selectedMode(), QStringLiteral("api"));
  EXPECT_TRUE(visible(QStringLiteral("automationDescription:api")));
  // A mode is stored by now, yet the hint stays: whether it shows was decided at loading.
  EXPECT_TRUE(visible(QStringLiteral("firstRunHint")));
}

TEST_F(AutomationModesScreenTest, TappingTheShownTabStoresItAgainSoGdtBecomesFileTransfer) {
  store(QStringLiteral("gdt"));
  open();
  // This tab is already selected, because the stored "gdt" shows under it. Activating it changes
  // nothing on screen but still writes, which replaces "gdt" with "file_transfer".
  item(QStringLiteral("automationTab:file_transfer"))->forceActiveFocus();
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return storedMode() == QStringLiteral("file_transfer"); }));
  EXPECT_EQ(selectedMode(), QStringLiteral("file_transfer"));
}

// Pages not built yet show the shell's placeholder under their route.
TEST_F(AutomationModesScreenTest, ACardOpensItsConfigurationPage) {
  store(QStringLiteral("file_transfer"));
  open();
  clickWithMouse(QStringLiteral("automationCard:/file-transfer/configuration"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/file-transfer/configuration")));
  // Following a card is no choice of mode, so nothing may be written for it.
  EXPECT_FALSE(preferences.writes.contains(HotkeyPreferences::kAutomationModeKey));
}

TEST(AutomationModeTitleKey, GdtSharesTheFileTransferTitleAndUnknownModesHaveNone) {
  const QString fileTransfer = QStringLiteral("automation.modeSelection.fileTransfer.title");
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("gdt")), fileTransfer);
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("file_transfer")), fileTransfer);
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("cdp")),
            QStringLiteral("automation.modeSelection.browser.title"));
  // Modes are compared with their case: "Native" isn't "native".
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("Native")), std::nullopt);
  EXPECT_EQ(automationModeTitleKey(QString()), std::nullopt);
  // Every tab's title is its mode's title.
  for (const AutomationModeOption& option : automationModeOptions())
    EXPECT_EQ(automationModeTitleKey(option.mode), option.titleKey) << option.mode.toStdString();
}

}  // namespace
}  // namespace tirva
