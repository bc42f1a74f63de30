// "/automatisierung" in the shell's window: which tab a stored or proposed mode selects, the
// first-run hint, what a tap stores, and the configuration pages the cards open.
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_modes.h"
#include "app/config/file_transfer_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/settings/hub/automation_general_settings.h"
#include "app/settings/hub/automation_mode_options.h"
#include "app/settings/icd_register/icd_register_nudge.h"

#include "tests/settings/settings_fixture.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kRoute = QStringLiteral("/automatisierung");

// Tests set up the stored mode, the practice system or the templates first and then call open().
// Afterwards selectedMode() tells what the page shows and storedMode() what the preferences hold;
// several tests depend on the two being able to differ.
class AutomationModesScreenTest : public test::SettingsFixture {
protected:
  void store(const QString& mode) {
    runTask(preferences.setString(HotkeyPreferences::kAutomationModeKey, mode));
  }
  void open() {
    // Forgets the writes made while preparing, such as those of store(). What the list holds later
    // was written by the page or by the test after opening.
    preferences.writes.clear();
    show(kRoute);
    ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
    settle();
  }
  // Translates the tab's index through automationModeOptions(), so the tabs must stand in the same
  // order as that list.
  QString selectedMode() const {
    const int index = item(QStringLiteral("automationTabs"))->property("currentIndex").toInt();
    return automationModeOptions().at(static_cast<std::size_t>(index)).mode;
  }
  // Gives no value when nothing was ever stored, which is different from a stored mode that has no
  // tab.
  std::optional<QString> storedMode() {
    return runTask(preferences.getString(HotkeyPreferences::kAutomationModeKey));
  }
  // A ready-made configuration as the maker keeps them.
  void seedTemplate(const char* name, const char* pvs, const Json& mode,
                    const Json& document = Json{{"fileTransferConfig",
                                                 {{"exportFolder", "D:/Praxis/GDT"}}}},
                    const char* type = "file_transfer") {
    // Puts the row straight into the backend's table. The default document carries the export
    // folder D:/Praxis/GDT, which the test of an applied template reads back from the preferences.
    // The tests call this before open().
    devstack.control("POST", "/rows",
                     Json{{"table", "pvs_automation_presets"},
                          {"rows", Json::array({Json{{"pvs", pvs},
                                                     {"display_name", name},
                                                     {"config_type", type},
                                                     {"automation_mode", mode},
                                                     {"config_json", document},
                                                     {"is_active", true},
                                                     {"sort_order", 1}}})}});
  }
  // Opens the picker from the first-run hint and waits for its list.
  void openTemplatePicker(const QString& firstRow) {
    // The button belongs to the first-run hint, so this works only while no mode is stored.
    clickWithMouse(QStringLiteral("firstRunTemplateButton"));
    // The picker fills its list after it opens, so the wait is for a named row and not for the
    // dialog.
    ASSERT_TRUE(
        waitUntil([&] { return test::findWindowItem(window.get(), "pvsTemplate:" + firstRow); }));
  }
  // Until its closing has ended and the host has let it go.
  bool dialogGone(const QString& name) const {
    return window->findChildren<QObject*>(name).isEmpty();
  }
  // A closed dialog of the host lingers until its deferred deletion; any open one counts.
  bool popupOpen(const QString& name) const {
    // Looks at all objects of that name, because a dialog opened again can exist beside its closed
    // predecessor. Finding just the first could return the closed one.
    const QList<QObject*> popups = window->findChildren<QObject*>(name);
    return std::any_of(popups.begin(), popups.end(),
                       [](QObject* popup) { return popup->property("opened").toBool(); });
  }
};

struct OpeningCase {
  const char* name;
  // No value means nothing was stored, respectively that no practice system is known.
  std::optional<QString> stored;
  std::optional<QString> pvs;
  QString selected;
  // In the cases below the hint shows exactly when no mode is stored. Even a stored mode that has
  // no tab counts as a choice already made.
  bool hintShown;
};

// The base fixture takes no parameters, so the parameter interface is mixed in here and the plain
// tests can go on using the fixture as it is.
class AutomationModesOpening : public AutomationModesScreenTest,
                               public ::testing::WithParamInterface<OpeningCase> {};

// Opening only selects a tab: nothing is written, whatever was stored or proposed.
TEST_P(AutomationModesOpening, SelectsTheTabOfTheStoredOrProposedModeAndWritesNothing) {
  const OpeningCase& opening = GetParam();
  if (opening.stored) store(*opening.stored);
  // Set before open(), because the page picks its proposed mode while loading.
  userPvs = opening.pvs;
  open();
  EXPECT_EQ(selectedMode(), opening.selected);
  EXPECT_EQ(visible(QStringLiteral("firstRunHint")), opening.hintShown);
  EXPECT_TRUE(visible(QStringLiteral("automationDescription:") + opening.selected));
  EXPECT_FALSE(preferences.writes.contains(HotkeyPreferences::kAutomationModeKey));
  // Compares with the original value, so "gdt" must still be "gdt" although the file-transfer tab
  // is shown for it.
  EXPECT_EQ(storedMode(), opening.stored);
}

// A stored mode wins over the practice system's proposal. "bogus" shows this at its edge: it falls
// back to native, not to the file transfer that "pegamed" would propose.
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
  clickWithMouse(QStringLiteral("automationTab:api"));
  // The write finishes some time after the click, so the stored value is waited for. The hint
  // still showing afterwards is intended: it goes with the next load, not with the tap.
  ASSERT_TRUE(waitUntil([&] { return storedMode() == QStringLiteral("api"); }));
  EXPECT_EQ(selectedMode(), QStringLiteral("api"));
  EXPECT_TRUE(visible(QStringLiteral("automationDescription:api")));
  EXPECT_TRUE(visible(QStringLiteral("firstRunHint")));
}

TEST_F(AutomationModesScreenTest, TappingTheShownTabStoresItAgainSoGdtBecomesFileTransfer) {
  store(QStringLiteral("gdt"));
  open();
  // The file-transfer tab is already selected here, so no change of index takes place. The tap
  // itself must store the mode, which turns the old "gdt" into "file_transfer".
  item(QStringLiteral("automationTab:file_transfer"))->forceActiveFocus();
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return storedMode() == QStringLiteral("file_transfer"); }));
  EXPECT_EQ(selectedMode(), QStringLiteral("file_transfer"));
}

// The GDT import follows the stored mode at once, whichever tab the tap chose: switching away
// from file transfer stops it, switching to it starts it, without waiting for a restart.
TEST_F(AutomationModesScreenTest, EveryTappedModeReloadsTheImportAfterItIsStored) {
  store(QStringLiteral("file_transfer"));
  open();
  clickWithMouse(QStringLiteral("automationTab:api"));
  // The list holds the mode found in the preferences at each reload. Had the reload run before the
  // write, its first entry would be the earlier "file_transfer" and not "api".
  ASSERT_TRUE(waitUntil([&] { return modesAtImportReload.size() == 1; }));
  EXPECT_EQ(modesAtImportReload, QStringList{QStringLiteral("api")});
  clickWithMouse(QStringLiteral("automationTab:file_transfer"));
  ASSERT_TRUE(waitUntil([&] { return modesAtImportReload.size() == 2; }));
  EXPECT_EQ(modesAtImportReload.last(), QStringLiteral("file_transfer"));
  // The shown tab tapped again stores it again, and the import reads it again.
  clickWithMouse(QStringLiteral("automationTab:file_transfer"));
  // A third entry proves that tapping the selected tab reloads as well, although the stored mode
  // stays the same.
  ASSERT_TRUE(waitUntil([&] { return modesAtImportReload.size() == 3; }));
  EXPECT_EQ(modesAtImportReload.last(), QStringLiteral("file_transfer"));
  EXPECT_EQ(watcherReloads, 0);  // the file-transfer pages' own reload is not what ran
}

// Pages not built yet show the shell's placeholder under their route.
TEST_F(AutomationModesScreenTest, ACardOpensItsConfigurationPage) {
  // The card stands on the file-transfer tab, so that mode is stored first to have the tab
  // selected on opening.
  store(QStringLiteral("file_transfer"));
  open();
  clickWithMouse(QStringLiteral("automationCard:/file-transfer/configuration"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/file-transfer/configuration")));
  // Opening a configuration page is not a choice of mode and must leave the stored one untouched.
  EXPECT_FALSE(preferences.writes.contains(HotkeyPreferences::kAutomationModeKey));
}

TEST_F(AutomationModesScreenTest, AnAppliedTemplateStoresItsModeAndTheTabAndHintFollow) {
  userPvs = QStringLiteral("pegamed");
  // The template's mode differs on purpose from the file transfer that "pegamed" proposes. The tab
  // therefore has to move to API, and the confirmation has to announce the switch.
  seedTemplate("Pegamed Dateiübergabe", "pegamed", "api");
  open();
  openTemplatePicker(QStringLiteral("Pegamed Dateiübergabe"));
  clickWithMouse(QStringLiteral("pvsTemplate:Pegamed Dateiübergabe"));
  ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("pvsTemplateConfirm")); }));
  EXPECT_TRUE(text(QStringLiteral("pvsTemplateSwitchesMode")).contains(QStringLiteral("API")));
  EXPECT_FALSE(visible(QStringLiteral("pvsTemplateNativeCaveat")));
  press(Qt::Key_Return);  // the focused accept button

  ASSERT_TRUE(waitUntil([&] { return storedMode() == QStringLiteral("api"); }));
  ASSERT_TRUE(waitUntil([&] { return selectedMode() == QStringLiteral("api"); }));
  // Unlike a tapped tab, an applied template removes the hint at once.
  EXPECT_FALSE(visible(QStringLiteral("firstRunHint")));
  EXPECT_TRUE(hasToast(QStringLiteral("success"), QStringLiteral("Vorlage angewendet")));
  // Reads back the folder from seedTemplate()'s default document, which shows that the
  // configuration was stored along with the mode.
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences))->exportFolder,
            QStringLiteral("D:/Praxis/GDT"));
  EXPECT_TRUE(waitUntil([&] { return dialogGone(QStringLiteral("pvsTemplatePicker")); }));
}

// A template's casefile address in plain HTTP to another computer shows with the casefile
// card's warning before it is applied, and its plain HTTP is stored only when ticked.
TEST_F(AutomationModesScreenTest, ATemplatesPlainHttpIsShownAndStoredOnlyWhenTicked) {
  // The document itself already says allowInsecureTransport is true. That value must not be
  // enough: the box checked below starts unticked, and the user has to tick it.
  seedTemplate("Duria Praxisnetz", "duria", "api",
               Json::parse(R"({"apiIntegrationConfig":{"activeProvider":"duria","duria":)"
                           R"({"baseUrl":"http://192.168.1.20:52773/api/duria",)"
                           R"("allowInsecureTransport":true}}})"),
               "api_integration");
  open();
  openTemplatePicker(QStringLiteral("Duria Praxisnetz"));
  clickWithMouse(QStringLiteral("pvsTemplate:Duria Praxisnetz"));
  ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("pvsTemplateConfirm")); }));
  EXPECT_TRUE(visible(QStringLiteral("pvsTemplatePlainHttp")));
  EXPECT_EQ(text(QStringLiteral("pvsTemplatePlainHttpAddress")),
            QStringLiteral("Unverschlüsselte Verbindung (HTTP) zu "
                           "http://192.168.1.20:52773/api/duria"));
  EXPECT_FALSE(item(QStringLiteral("pvsTemplatePlainHttpAllowed"))->property("checked").toBool());
  screenshot(QStringLiteral("automation_template_plain_http"));
  clickWithMouse(QStringLiteral("pvsTemplatePlainHttpAllowed"));
  // Waits until the tick has taken effect before accepting, so the confirmation is not clicked
  // with the old state.
  ASSERT_TRUE(waitUntil([&] {
    return item(QStringLiteral("pvsTemplatePlainHttpAllowed"))->property("checked").toBool();
  }));
  clickWithMouse(QStringLiteral("pvsTemplateConfirmAccept"));
  ASSERT_TRUE(waitUntil([&] { return storedMode() == QStringLiteral("api"); }));
  const auto stored = runTask(ApiIntegrationConfiguration::load(preferences));
  // Both the configuration and its duria part are optional and must exist before the flag is read.
  ASSERT_TRUE(stored && stored->duria);
  EXPECT_TRUE(stored->duria->allowInsecureTransport);
  EXPECT_TRUE(waitUntil([&] { return dialogGone(QStringLiteral("pvsTemplatePicker")); }));
}

TEST_F(AutomationModesScreenTest, ATemplateThatCannotBeAppliedKeepsThePickerOpenAndChangesNothing) {
  // Two documents that must be refused for different reasons: one is empty, the other has an
  // export prefix that would lead out of the export folder.
  seedTemplate("Ohne Inhalt", "pegamed", "file_transfer", Json::object());
  seedTemplate("Ausbrecher", "pegamed", "file_transfer",
               Json{{"fileTransferConfig", {{"exportPrefix", "..\\Windows\\"}}}});
  open();
  openTemplatePicker(QStringLiteral("Ohne Inhalt"));
  for (const char* name : {"Ohne Inhalt", "Ausbrecher"}) {
    clickWithMouse(QStringLiteral("pvsTemplate:") + QString::fromUtf8(name));
    ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("pvsTemplateConfirm")); }));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !text(QStringLiteral("pvsTemplateError")).isEmpty(); }))
        << name;
    // The picker has to stay open after a refusal; the second round of this loop picks its
    // template from the same list.
    EXPECT_TRUE(popupOpen(QStringLiteral("pvsTemplatePicker"))) << name;
  }
  // Neither a configuration nor a mode may be left behind, so a refused template is not stored by
  // halves.
  EXPECT_FALSE(runTask(FileTransferConfiguration::load(preferences)));
  EXPECT_EQ(storedMode(), std::nullopt);

  press(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return dialogGone(QStringLiteral("pvsTemplatePicker")); }));
  EXPECT_FALSE(hasToast(QStringLiteral("success"), QStringLiteral("Vorlage angewendet")));
}

// The hint for practices whose system takes diagnoses only in the register's wording.
TEST_F(AutomationModesScreenTest, TheIcdRegisterHintOpensOnceAndOnlyAnAnswerDismissesIt) {
  userPvs = QStringLiteral("medistar");
  open();
  ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("icdRegisterNudge")); }));
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return dialogGone(QStringLiteral("icdRegisterNudge")); }));
  // Escape is no answer: the key must be missing altogether, not stored as false.
  EXPECT_EQ(storedBool("icd_register_nudge_dismissed"), std::nullopt);

  // A new opening offers it again; "later" stores the dismissal.
  navigator.pop();
  // Waits until the page has been left before opening it again, so the second hint comes from a
  // new opening and not from the first page.
  ASSERT_TRUE(waitForRoute(kBaseRoute));
  navigator.push(kRoute);
  ASSERT_TRUE(waitForRoute(kRoute));
  ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("icdRegisterNudge")); }));
  click(QStringLiteral("icdRegisterNudgeLater"));
  ASSERT_TRUE(waitUntil([&] { return storedBool("icd_register_nudge_dismissed") == true; }));
  EXPECT_TRUE(waitUntil([&] { return dialogGone(QStringLiteral("icdRegisterNudge")); }));
  // "Later" only closes the hint; the user stays on the page.
  EXPECT_EQ(page()->objectName(), QStringLiteral("page:") + kRoute);
}

TEST_F(AutomationModesScreenTest, TheHintIsNotOfferedToOtherPracticeSystemsOrOnceUploaded) {
  userPvs = QStringLiteral("duria");
  open();
  // Stored after the page has opened, so the dismissal concerns only the direct call below. The
  // opening itself offers nothing because "duria" is not a system the hint is meant for.
  runTask(preferences.setBool(kIcdRegisterNudgeDismissedKey, true));
  // Set by the callback that hands out the register, so it tells whether the call got as far as
  // asking for it.
  bool offered = false;
  // Reports the page as still shown, so that this cannot be the reason why no hint appears.
  std::function<bool()> shown = [] { return true; };
  // Calls the check directly with "medistar", the system that does get the hint in the test above.
  // Only the stored dismissal is then left to hold it back.
  runTask(maybeShowIcdRegisterNudge({preferences, services, navigator,
                                     [this, &offered]() -> IcdRegisterVocabulary& {
                                       offered = true;
                                       return catalogs.icdRegister();
                                     }},
                                    shown, QStringLiteral("medistar")));
  EXPECT_FALSE(offered);  // dismissed: the register is not even read
  EXPECT_FALSE(popupOpen(QStringLiteral("icdRegisterNudge")));
}

TEST_F(AutomationModesScreenTest, UploadInTheHintOpensTheRegisterPage) {
  userPvs = QStringLiteral("medistar");
  open();
  ASSERT_TRUE(waitUntil([&] { return popupOpen(QStringLiteral("icdRegisterNudge")); }));
  click(QStringLiteral("icdRegisterNudgeUpload"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/settings/icd-register")));
  EXPECT_TRUE(waitUntil([&] { return dialogGone(QStringLiteral("icdRegisterNudge")); }));
  // Going to the upload page counts as an answer too, so the dismissal is stored just as with
  // "later".
  EXPECT_EQ(storedBool("icd_register_nudge_dismissed"), true);
}

TEST_F(AutomationModesScreenTest, AStoredHiddenSampleIsReplacedAndTheSwitchesWriteAtOnce) {
  // Starts from a stored sample that the page no longer offers. Opening must replace it in the
  // preferences, not only in the display.
  runTask(preferences.setString(RecordingStateNotifier::kSelectedTestAudioKey,
                                QStringLiteral("sji.pcm")));
  // With test audio switched on, the page shows the sample choice that is checked further down.
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, true));
  store(QStringLiteral("native"));
  open();
  ASSERT_TRUE(waitUntil([&] {
    return runTask(preferences.getString(RecordingStateNotifier::kSelectedTestAudioKey)) ==
           kDefaultTestAudio;
  }));
  // The general settings are an object of their own inside the page's state. The test calls it
  // directly to choose samples by file name.
  QObject* general = screenState()->property("general").value<QObject*>();
  EXPECT_EQ(general->property("selectedTestAudio").toString(), kDefaultTestAudio);
  EXPECT_TRUE(visible(QStringLiteral("testAudioChoice")));
  EXPECT_EQ(item(QStringLiteral("testAudioSamples"))->property("count").toInt(), 2);
  // Nothing was stored for this switch, so being on is its default. The click below therefore
  // turns it off and stores false.
  EXPECT_TRUE(item(QStringLiteral("clearCacheSwitch"))->property("checked").toBool());

  item(QStringLiteral("autoGainSwitch"))->forceActiveFocus();
  press(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return storedBool("audio_auto_gain") == true; }));
  EXPECT_TRUE(
      hasToast(QStringLiteral("success"), QStringLiteral("Automatische Verstärkung aktiviert")));
  clickWithMouse(QStringLiteral("clearCacheSwitch"));
  ASSERT_TRUE(
      waitUntil([&] { return storedBool("automation_clear_cache_before_execution") == false; }));
  EXPECT_TRUE(hasToast(QStringLiteral("success"),
                       QStringLiteral("Cache clearing disabled (performance mode)")));

  QMetaObject::invokeMethod(general, "selectTestAudio",
                            Q_ARG(QString, QStringLiteral("osteo.pcm")));
  ASSERT_TRUE(waitUntil([&] {
    return runTask(preferences.getString(RecordingStateNotifier::kSelectedTestAudioKey)) ==
           QStringLiteral("osteo.pcm");
  }));
  EXPECT_TRUE(hasToast(QStringLiteral("success"),
                       QStringLiteral("Audio file selected: Osteopathie Sample")));
  // A hidden sample cannot be chosen.
  QMetaObject::invokeMethod(general, "selectTestAudio", Q_ARG(QString, QStringLiteral("sji.pcm")));
  // The hidden sample was asked for by name, past the visible list, and the earlier choice must
  // remain.
  EXPECT_EQ(general->property("selectedTestAudio").toString(), QStringLiteral("osteo.pcm"));
  screenshot(QStringLiteral("automation_hub_general_settings"));
}

TEST_F(AutomationModesScreenTest, TheWordProcessorCardOpensItsExplanationPage) {
  // Selects the tab that carries the word processor's card, so the card can be clicked right after
  // opening.
  store(QStringLiteral("word_com"));
  open();
  clickWithMouse(QStringLiteral("automationCard:/word-com/configuration"));
  ASSERT_TRUE(waitForRoute(QStringLiteral("/word-com/configuration")));
  EXPECT_EQ(text(QStringLiteral("wordComNoConfiguration")),
            QStringLiteral("Keine Einrichtung erforderlich"));
  screenshot(QStringLiteral("word_com_configuration"));
}

TEST(TestAudioSamples, OnlyTheVisibleSamplesAreOfferedAndTheirInformationFollowsTheBytes) {
  QStringList labels;
  for (const TestAudioSample& sample : testAudioSamples()) labels << sample.label;
  // Checks the order as well as the labels, and that no hidden sample slips into the list.
  EXPECT_EQ(labels, (QStringList{"Test Audio (Default)", "Osteopathie Sample"}));
  // 320000 bytes are 312.5 KB at 1024 bytes each. Ten seconds means 32000 bytes of audio per
  // second. The chunks hold 1024 bytes, and the started last one counts, so 312.5 becomes 313.
  const QVariantMap info = testAudioInfo(QStringLiteral("x.pcm"), 320000);
  EXPECT_DOUBLE_EQ(info.value(QStringLiteral("sizeKB")).toDouble(), 312.5);
  EXPECT_DOUBLE_EQ(info.value(QStringLiteral("durationSeconds")).toDouble(), 10.0);
  EXPECT_EQ(info.value(QStringLiteral("chunkCount")).toLongLong(), 313);
  // Exactly 1024 bytes fill one chunk; rounding up must not add an empty second one.
  EXPECT_EQ(testAudioInfo(QStringLiteral("x.pcm"), 1024).value(QStringLiteral("chunkCount")), 1);
}

TEST(AutomationModeTitleKey, GdtSharesTheFileTransferTitleAndUnknownModesHaveNone) {
  // "gdt" has no tab of its own and is shown under file transfer, so both modes must give this one
  // title.
  const QString fileTransfer = QStringLiteral("automation.modeSelection.fileTransfer.title");
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("gdt")), fileTransfer);
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("file_transfer")), fileTransfer);
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("cdp")),
            QStringLiteral("automation.modeSelection.browser.title"));
  // Mode names are matched by exact case: "Native" is not "native" and has no title. An empty name
  // gives none either, so callers have to handle a missing title.
  EXPECT_EQ(automationModeTitleKey(QStringLiteral("Native")), std::nullopt);
  EXPECT_EQ(automationModeTitleKey(QString()), std::nullopt);
  // Every tab's title is its mode's title.
  for (const AutomationModeOption& option : automationModeOptions())
    EXPECT_EQ(automationModeTitleKey(option.mode), option.titleKey) << option.mode.toStdString();
}

}  // namespace
}  // namespace tirva
