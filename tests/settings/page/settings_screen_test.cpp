// The settings page as a doctor uses it: texts in each language, the switches and what they
// store, the links, the version footer with the developer options, and log-out.
#include "app/config/hotkey_preferences.h"

#include "tests/settings/settings_fixture.h"

#include <QUrlQuery>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// Works the settings page by keyboard, mouse and taps, and checks each action in the places it
// reaches: the control on the page, the stored preference, the toasts and the navigator's route.
// Values that a page should start with, and keys whose writing should fail, are set before show(),
// because the page is built there. The helpers assume that the settings page is the current route.
// Toasts pile up over a test, so some tests clear them before the step they examine.
class SettingsScreenTest : public test::SettingsFixture {
protected:
  // The toggle works both ways, so it is clicked only while the body is hidden; a second call
  // therefore does not close it again.
  void expandAdvanced() {
    if (!item(QStringLiteral("advancedBody"))->isVisible()) click(QStringLiteral("advancedToggle"));
    ASSERT_TRUE(visible(QStringLiteral("advancedBody")));
  }
  bool checked(const QString& name) const { return item(name)->property("checked").toBool(); }
  void tapVersion(int times) {
    for (int tap = 0; tap < times; ++tap) click(QStringLiteral("versionFooter"));
  }
  int toastsWith(const QString& title) const {
    int count = 0;
    for (const test::ShownToast& toast : toasts) count += toast.title == title ? 1 : 0;
    return count;
  }
  // Popping the page and pushing it anew gives a fresh opening, which a mere return from a subpage
  // does not. The settings page must be on top and the base route right below it.
  void reopenSettings() {
    navigator.pop();
    ASSERT_TRUE(waitForRoute(kBaseRoute));
    navigator.push(QStringLiteral("/settings"));
    ASSERT_TRUE(waitForRoute(QStringLiteral("/settings")));
    settle();
  }
};

TEST_F(SettingsScreenTest, RendersInEachLanguageAndSwitchesLanguageAtOnce) {
  show();
  EXPECT_EQ(text(QStringLiteral("appBarTitle")), QStringLiteral("Einstellungen"));
  EXPECT_EQ(text(QStringLiteral("versionText")), QStringLiteral("App-Version: 1.4.25"));
  expandAdvanced();
  screenshot(QStringLiteral("settings_de"));

  // The pointer is used again after the language has changed, so the control has to survive the
  // new texts.
  QQuickItem* choice = item(QStringLiteral("languageChoice"));
  EXPECT_EQ(choice->property("currentText").toString(), QStringLiteral("DE Deutsch"));
  choice->forceActiveFocus();
  // Each press moves the choice one entry on, from German to French and then to English, and takes
  // effect without a confirmation.
  press(Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("appBarTitle")) == "Paramètres"; }));
  EXPECT_EQ(runTask(preferences.getString(QStringLiteral("language"))), QStringLiteral("fr"));
  EXPECT_EQ(choice->property("currentText").toString(), QStringLiteral("FR Francais"));
  screenshot(QStringLiteral("settings_fr"), 0.5);

  press(Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("appBarTitle")) == "Settings"; }));
  EXPECT_EQ(language->language(), QStringLiteral("en"));
  screenshot(QStringLiteral("settings_en"), 1);
}

TEST_F(SettingsScreenTest, EachSwitchStartsAtItsDefaultAndStoresItsKey) {
  show();
  expandAdvanced();
  const struct {
    const char* name;
    const char* key;
    bool byDefault;
  } switches[] = {
      {"autoRecordSwitch", "auto_record_on_hotkey", false},
      {"maximizeSwitch", "maximize_tirva_enabled", true},
      {"noAudioSwitch", "no_audio_warning_enabled", true},
      {"consentSwitch", "show_consent_checkbox", false},
      {"durationSwitch", "show_duration_documentation", false},
  };
  // Each switch is turned twice, so both values are seen on the page and in the store, and each
  // ends at its default.
  for (const auto& entry : switches) {
    const QString name = QString::fromLatin1(entry.name);
    EXPECT_EQ(checked(name), entry.byDefault) << entry.name;
    clickWithMouse(name);
    EXPECT_TRUE(waitUntil([&] { return checked(name) == !entry.byDefault; })) << entry.name;
    EXPECT_EQ(storedBool(entry.key), !entry.byDefault) << entry.key;
    clickWithMouse(name);
    EXPECT_TRUE(waitUntil([&] { return checked(name) == entry.byDefault; })) << entry.name;
    EXPECT_EQ(storedBool(entry.key), entry.byDefault) << entry.key;
  }
  // Only the first switch of the table is checked for toasts, one for each direction.
  EXPECT_TRUE(
      hasToast(QStringLiteral("success"), QStringLiteral("Automatische Aufnahme aktiviert")));
  EXPECT_TRUE(
      hasToast(QStringLiteral("success"), QStringLiteral("Automatische Aufnahme deaktiviert")));
  // Turned off and on again above, so the live setting must be back at enabled, not just the
  // stored value.
  EXPECT_TRUE(settings->noAudioWarning().enabled());
}

TEST_F(SettingsScreenTest, TheSwitchesAndTheHotkeyShowWhatIsStored) {
  // The stored values are the opposites of the defaults, so a page that ignored the store would
  // fail on each switch.
  runTask(preferences.setBool(QStringLiteral("maximize_tirva_enabled"), false));
  runTask(preferences.setBool(QStringLiteral("show_consent_checkbox"), true));
  runTask(preferences.setBool(QStringLiteral("no_audio_warning_enabled"), false));
  runTask(HotkeyPreferences::saveAutoRecordOnHotkey(preferences, true));
  runTask(HotkeyPreferences::saveCustomHotkey(preferences,
                                              HotkeyConfig{0x7003E, false, false, true, false}));
  show();
  expandAdvanced();
  EXPECT_TRUE(checked(QStringLiteral("autoRecordSwitch")));
  EXPECT_FALSE(checked(QStringLiteral("maximizeSwitch")));
  EXPECT_TRUE(checked(QStringLiteral("consentSwitch")));
  EXPECT_FALSE(checked(QStringLiteral("noAudioSwitch")));
  // Shows that the stored key and its one set modifier are turned into a readable label, with the
  // German name for the modifier.
  EXPECT_EQ(text(QStringLiteral("hotkeysEntry:trailing")), QStringLiteral("Strg+F5"));
}

TEST_F(SettingsScreenTest, AFailedWriteLeavesTheSwitchWhereItWas) {
  preferences.failingKeys = {QStringLiteral("show_consent_checkbox"),
                             QStringLiteral("auto_record_on_hotkey")};
  show();
  expandAdvanced();
  clickWithMouse(QStringLiteral("consentSwitch"));
  clickWithMouse(QStringLiteral("autoRecordSwitch"));
  // Nothing is meant to change, so there is no condition to wait for; the pause gives a wrong
  // change time to show.
  QTest::qWait(50);
  EXPECT_FALSE(checked(QStringLiteral("consentSwitch")));
  EXPECT_FALSE(checked(QStringLiteral("autoRecordSwitch")));
  // No value at all, rather than false, shows that the failed write left nothing behind.
  EXPECT_EQ(storedBool("show_consent_checkbox"), std::nullopt);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SettingsScreenTest, TabWalksTheEntriesInOrderAndEnterOpensOne) {
  show();
  EXPECT_EQ(focusedName(), QStringLiteral("profileEntry"));
  // The advanced part is not expanded here, so the walk goes from its toggle straight on to
  // mfaEntry.
  const QStringList order = {"referralEntry",    "hotkeysEntry",   "textBlocksEntry",
                             "autoRecordSwitch", "maximizeSwitch", "billingEntry",
                             "advancedToggle",   "mfaEntry",       "deleteAccountEntry"};
  for (const QString& expected : order) EXPECT_EQ(tabToNextNamed(), expected);
  // The walk ended on the last entry, so one step back lands on the one before it.
  press(Qt::Key_Backtab);
  EXPECT_EQ(focusedName(), QStringLiteral("mfaEntry"));
  press(Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return navigator.currentRouteName() == "/mfa-setup"; }));
}

TEST_F(SettingsScreenTest, EveryLinkOpensItsPage) {
  show();
  const struct {
    const char* entry;
    const char* route;
  } links[] = {
      {"profileEntry", "/profile"},
      {"hotkeysEntry", "/settings/hotkeys"},
      {"textBlocksEntry", "/settings/textbausteine"},
      {"billingEntry", "/settings/abrechnung"},
      {"icdRegisterEntry", "/settings/icd-register"},
      {"mfaEntry", "/mfa-setup"},
  };
  for (const auto& link : links) {
    // Asked for in each round, since the ICD entry can only be clicked while the advanced part is
    // open; it does nothing if the part stayed open.
    expandAdvanced();
    click(QString::fromLatin1(link.entry));
    EXPECT_TRUE(waitForRoute(QString::fromLatin1(link.route))) << link.route;
    navigator.pop();
    ASSERT_TRUE(waitForRoute(QStringLiteral("/settings")));
    settle();
  }
}

TEST_F(SettingsScreenTest, TheFifthTapUnlocksTheDeveloperOptionsOnceForThisOpening) {
  show();
  expandAdvanced();
  const QString unlocked = QStringLiteral("Developer options unlocked");
  // Four taps must do nothing, so that the single tap after them is the one that unlocks.
  tapVersion(4);
  EXPECT_FALSE(visible(QStringLiteral("developerOptions")));
  EXPECT_EQ(toastsWith(unlocked), 0);
  tapVersion(1);
  EXPECT_TRUE(visible(QStringLiteral("developerOptions")));
  EXPECT_TRUE(visible(QStringLiteral("integrationEntry")));
  EXPECT_EQ(toastsWith(unlocked), 1);
  // Taps six to eight bring no second toast.
  tapVersion(3);
  EXPECT_EQ(toastsWith(unlocked), 1);
  // The label goes on after the bracket; only its first twelve characters are compared.
  EXPECT_EQ(text(QStringLiteral("serverModeLabel")).left(12), QStringLiteral("Production ("));
  screenshot(QStringLiteral("settings_developer_options"), 1);
  click(QStringLiteral("integrationEntry"));
  EXPECT_TRUE(waitForRoute(QStringLiteral("/automatisierung")));

  // This leaves the hub for the settings page, which reopenSettings() then pops in its turn.
  navigator.pop();
  reopenSettings();
  EXPECT_FALSE(visible(QStringLiteral("developerOptions")));
  // Had the taps of the last opening been kept, four more would unlock the options; the count
  // starts again with each opening.
  tapVersion(4);
  EXPECT_FALSE(visible(QStringLiteral("developerOptions")));
}

// A practice's release build composes the settings as any other build: the hub and through it
// every transfer mode's pages are reached from here.
TEST_F(SettingsScreenTest, FiveTapsLeadToTheAutomationHubAndItsPagesInEveryBuild) {
  show();
  expandAdvanced();
  EXPECT_FALSE(visible(QStringLiteral("integrationEntry")));
  tapVersion(5);
  ASSERT_TRUE(visible(QStringLiteral("integrationEntry")));
  click(QStringLiteral("integrationEntry"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/automatisierung")));
  // The hub's tabs and cards are clicked only after its state has finished loading.
  ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
  settle();
  click(QStringLiteral("automationTab:file_transfer"));
  clickWithMouse(QStringLiteral("automationCard:/file-transfer/configuration"));
  EXPECT_TRUE(waitForRoute(QStringLiteral("/file-transfer/configuration")));
}

TEST_F(SettingsScreenTest, ChoosingLocalStoresItSignsOutAndNamesTheMode) {
  show();
  tapVersion(5);
  // Removes the toast of the unlocking, so that the check for an empty list below concerns the
  // mode alone.
  toasts.clear();
  // Choosing the mode already in use must neither sign out nor leave the page.
  click(QStringLiteral("serverMode:production"));
  QTest::qWait(20);
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));

  click(QStringLiteral("serverMode:local"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/login")));
  // A depth of 1 means that the login page replaced the whole stack, so no way leads back to the
  // settings.
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(runTask(preferences.getString(QStringLiteral("server_mode"))), QStringLiteral("local"));
  // The running app uses the new mode as well, not just the stored preference.
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::local);
  EXPECT_FALSE(auth.currentSession());
  EXPECT_TRUE(hasToast(QStringLiteral("success"),
                       QStringLiteral("Switched to LOCAL server (Local (127.0.0.1:8000)). Restart "
                                      "app for full effect.")));
}

TEST_F(SettingsScreenTest, AModeThatCannotBeStoredIsNotUsed) {
  preferences.failingKeys = {QStringLiteral("server_mode")};
  show();
  tapVersion(5);
  click(QStringLiteral("serverMode:staging"));
  // The sign-out happens even though the mode could not be stored.
  ASSERT_TRUE(waitForRoute(QStringLiteral("/login")));
  EXPECT_EQ(AppConfig::serverMode(), ServerMode::production);
  // The first toast is the one of the unlocking, the second the error, which gives its reason
  // after the fixed beginning.
  ASSERT_EQ(toasts.size(), 2);
  EXPECT_EQ(toasts.last().kind, QStringLiteral("error"));
  EXPECT_TRUE(toasts.last().title.startsWith(QStringLiteral("Server mode not saved: ")))
      << testing::PrintToString(toasts.last());
}

TEST_F(SettingsScreenTest, LoggingOutAsksAndLeavesOnlyTheLoginPage) {
  show();
  clickWithMouse(QStringLiteral("settingsLogout"));
  ASSERT_TRUE(waitForDialog(QStringLiteral("logoutDialog")));
  // Escape closes the dialog without a choice, so the session must still be there.
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitForDialog(QStringLiteral("logoutDialog"), false));
  EXPECT_TRUE(auth.currentSession());

  // Again from the keyboard: the action keeps the focus the dialog gave back.
  item(QStringLiteral("settingsLogout"))->forceActiveFocus();
  press(Qt::Key_Space);
  ASSERT_TRUE(waitForDialog(QStringLiteral("logoutDialog")));
  click(QStringLiteral("confirmAccept"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/login")));
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_FALSE(auth.currentSession());
}

TEST_F(SettingsScreenTest, TheReferralAskedForHasNoMilestoneAndNoName) {
  show();
  press(Qt::Key_Tab);
  ASSERT_EQ(focusedName(), QStringLiteral("referralEntry"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitForDialog(QStringLiteral("referralDialog")));
  EXPECT_TRUE(visible(QStringLiteral("referralTitle")));
  EXPECT_FALSE(visible(QStringLiteral("referralThanks")));
  EXPECT_FALSE(visible(QStringLiteral("referralMilestone")));
  EXPECT_EQ(focusedName(), QStringLiteral("referralEmail"));
  screenshot(QStringLiteral("settings_referral_dialog"));

  // With the focus in the email field, Return sends the form: the dialog closes and a single link
  // is opened.
  press(Qt::Key_Return);
  ASSERT_TRUE(waitForDialog(QStringLiteral("referralDialog"), false));
  ASSERT_EQ(links.opened.size(), 1);
  // The mail's subject, text and copy address travel as query items of the link. They are read
  // fully decoded, so umlauts and blanks compare as plain text.
  const QUrlQuery query(links.opened.first());
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            QStringLiteral("Empfehlung für Tirva"));
  // The text ends with the greeting and nothing after it, so no doctor's name was added.
  EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                  .endsWith(QStringLiteral("Mit freundlichen Grüßen")));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded),
            QStringLiteral("support@tirva.example"));
  // A referral the doctor asked for must leave no milestone marked in the preferences.
  EXPECT_EQ(runTask(preferences.keys()).filter(QStringLiteral("referral_milestone")).size(), 0);
}

}  // namespace
}  // namespace tirva
