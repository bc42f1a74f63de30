// The setup page's state: what a first start offers, the window choice and what a save keeps,
// the capture by the transfer hotkey, deleting, the preset and the end of the page.
#include "tests/automation_setup/setup_screen_fixture.h"

#include "app/automation/target_info.h"

namespace tirva::test {
namespace {

// A stored configuration with the sections other pages own.
Json storedSetup(Json targets) {
  // There is no emrWindow section, so a test that needs a stored window adds one. The delay of 123
  // milliseconds and the maxLength of 60 serve as marks that a save must carry over unchanged.
  return {
      {"version", "2.0"},
      {"targets", std::move(targets)},
      {"sequence",
       Json::array(
           {{{"type", "delay"}, {"targetId", nullptr}, {"parameters", {{"milliseconds", 123}}}}})},
      {"groupExecutionConfig",
       {{"groupConfigs", {{"0", {{"type", "split_long_text"}, {"maxLength", 60}}}}}}},
      {"patientNameConfig", {{"targetIds", {"patient_name"}}, {"separator", " "}}}};
}

// A complete record, so a test can compare a stored target with it as a whole and notice any field
// a save changed. The id is also the key the callers store it under.
Json genericTarget(const char* id, const char* name) {
  return {{"id", id},
          {"friendlyName", name},
          {"type", "generic"},
          {"nativeTarget",
           {{"automationId", "txt"}, {"hwnd", 5}, {"x", 1}, {"y", 2}, {"identificationMethod", 0}}},
          {"recordedAt", "2026-01-15T09:00:00.000"},
          {"status", "valid"}};
}

using SetupScreenTest = SetupScreenFixture;

TEST_F(SetupScreenTest, AFirstStartWithAPresetShowsNothingRecordedAndOffersThePreset) {
  preset = Json{{"targets", Json::object()}};
  open();

  EXPECT_TRUE(state->errorMessage().isEmpty());
  EXPECT_FALSE(state->hasEmrWindow());
  EXPECT_TRUE(state->targets().isEmpty());
  EXPECT_TRUE(state->hasPreset());
  EXPECT_EQ(state->presetButtonText(), "Praxisplus-Einstellungen übernehmen");
  state->openSequenceBuilder();  // "Weiter" is disabled without a window
  // The method is called directly here, past the disabled button, and has to refuse by itself.
  EXPECT_TRUE(navigator.opened.isEmpty());
}

TEST_F(SetupScreenTest, AStoredWindowWithoutTargetsAsksForNoPreset) {
  preset = Json{{"targets", Json::object()}};
  Json document = storedSetup(Json::object());
  // The record has no friendlyName and no processName, so the "EMR Window" and "Unknown" expected
  // below are filled in by the page.
  document["emrWindow"] = {{"id", "emr_window"},
                           {"searchCriteria", "praxis"},
                           {"windowTitle", "Praxis"},
                           {"status", "valid"}};
  writeAutomationConfig(document);
  open();

  EXPECT_TRUE(state->hasEmrWindow());
  EXPECT_EQ(state->emrWindow()["windowTitle"], "Praxis");
  EXPECT_EQ(state->emrWindow()["friendlyName"], "EMR Window");
  EXPECT_EQ(state->emrWindow()["processName"], "Unknown");
  EXPECT_FALSE(state->hasPreset());
  // With a window stored, the lookup is not even started, although there are no targets and a
  // preset would be found.
  EXPECT_EQ(presetQueries, 0);
}

TEST_F(SetupScreenTest, ALibraryThatCannotBeOpenedShowsTheErrorAndRefusesCaptures) {
  // The folder "missing" does not exist, so loading the library fails.
  NativeAutomationService missing(folder.filePath(QStringLiteral("missing/uidrive_native.so")));
  const SetupScreenDependencies broken = dependencies(missing);
  open(broken);

  EXPECT_TRUE(
      state->errorMessage().startsWith("Failed to initialize automation service: Failed to load "));
  // A refused capture must leave the hotkey alone: no handler is set, and the normal flow keeps
  // its key.
  state->startTargetCapture(QStringLiteral("generic"));
  EXPECT_FALSE(state->capturing());
  EXPECT_FALSE(transferHotkey.handler);
  EXPECT_TRUE(toasts.has("error", "Automation service not initialized"));
  // The state refers to the local library object above. It must go before that object leaves
  // scope, which happens earlier than TearDown.
  state.reset();
}

// A configuration file that exists but cannot be read is said on the page, which starts empty
// and keeps its ways out (the preset, the cloud restore); nothing else on the page can replace
// the sequence, groups and patient names the file holds, which stays as it was.
TEST_F(SetupScreenTest, AnUnreadableConfigurationKeepsTheWaysOutAndTheFileByteForByte) {
  preset = Json{{"targets", {{"befund", genericTarget("befund", "Befund")}}}};
  // This is valid JSON, but targets is an array where a configuration has an object. The page must
  // treat it as unreadable, not as a setup without targets.
  writeAutomationConfig(Json::parse(
      R"({"version":"2.0","targets":[],"sequence":[{"type":"delay","parameters":{"milliseconds":100}}]})"));
  const QByteArray unreadable = readFile(automationConfigPath());
  open();

  // The two messages are separate: errorMessage is for a page that could not start,
  // configurationError for one that runs without its file.
  EXPECT_TRUE(state->errorMessage().isEmpty()) << state->errorMessage().toStdString();
  EXPECT_TRUE(state->configurationError().startsWith(
      "The automation configuration cannot be read; it was left unchanged"));
  EXPECT_TRUE(state->hasPreset());
  // An ordinary save reports false and shows the reason. Writing here would replace the stored
  // sequence with the page's empty start.
  EXPECT_FALSE(runTask(SetupScreenState::saveConfiguration(state.get())));
  EXPECT_TRUE(toasts.shown.contains(
      test::ShownToast{"error",
                       "Failed to save configuration: The automation "
                       "configuration cannot be read; it was left unchanged"}))
      << testing::PrintToString(toasts.shown);
  EXPECT_EQ(readFile(automationConfigPath()), unreadable);
  // The fixture's restore notes the call and reloads the configuration without changing the file,
  // so the page loads once more before the preset is tried.
  state->restoreFromCloud();
  EXPECT_EQ(restores, QStringList{"native"});
  ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));

  state->applyPreset();
  ASSERT_TRUE(waitUntil([&] { return !confirmations.isEmpty(); }));
  // After the user agrees, the preset may replace the unreadable file. The reload then clears the
  // error and shows the one target of the preset.
  state->answerConfirmation(true);
  ASSERT_TRUE(waitUntil([&] { return !state->applyingPreset() && !state->loading(); }));
  EXPECT_TRUE(state->configurationError().isEmpty());
  EXPECT_EQ(state->targets().size(), 1);
}

// The page is left while its start waits for the preset lookup: what answers later reaches no
// part of the deleted page.
TEST_F(SetupScreenTest, LeavingThePageWhileItsStartWaitsTouchesNothingAfterwards) {
  preset = Json{{"targets", Json::object()}};
  heldPreset.hold();
  // Built without open(), which would wait for loading to end, and that cannot happen while the
  // lookup is held.
  state = std::make_unique<SetupScreenState>(deps);
  ASSERT_TRUE(waitUntil([&] { return heldPreset.waiting() == 1; }));

  // With the id set to 0, hasRoute(1) answers false, so the page's route counts as gone.
  leavePage(state, [this] { navigator.route.id = 0; });
  heldPreset.release();
  ASSERT_TRUE(waitUntil([&] { return heldPreset.waiting() == 0; }));
  // Lets anything still queued run, so that a late toast would be seen by the check below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.shown.isEmpty()) << testing::PrintToString(toasts.shown);
}

TEST_F(SetupScreenTest, SelectingAWindowWritesItsRecordAndTitleTargetAndKeepsTheRest) {
  writeAutomationConfig(storedSetup({{"befund", genericTarget("befund", "Befund")}}));
  const desktop_sim::Handle window = addPracticeWindow();
  open();

  state->selectEmrWindow();
  // No wait is needed before answering, because the question is signalled within selectEmrWindow.
  // The spaces around "praxis" must not reach the stored search text.
  answerPrompt(QStringLiteral("  praxis "));
  ASSERT_TRUE(waitUntil([&] { return !state->selectingWindow(); }));

  // Read back from the file, not from the state, so the checks below cover what was really saved.
  const Json stored = storedDocument();
  const Json& record = stored["emrWindow"];
  EXPECT_EQ(record["searchCriteria"], "praxis");
  EXPECT_EQ(record["windowTitle"], "Praxis - Akte");
  EXPECT_EQ(record["processName"], "praxis.exe");
  EXPECT_EQ(record["hwnd"], window);
  EXPECT_EQ(record["status"], "valid");
  EXPECT_EQ(record["nativeTarget"]["hwnd"], window);
  // Choosing a window writes two entries, the window record and a window_title target, and both
  // must carry the same handle.
  EXPECT_EQ(stored["targets"]["window_title"]["type"], "window_title");
  EXPECT_EQ(stored["targets"]["window_title"]["nativeTarget"]["hwnd"], window);
  EXPECT_EQ(stored["targets"]["befund"], genericTarget("befund", "Befund"));
  // What the other pages own stays; the pattern set lives in the preferences.
  const Json before = storedSetup(Json::object());
  // Compared with a fresh copy of the same sections, since the page rewrites the document without
  // owning these parts.
  EXPECT_EQ(stored["sequence"], before["sequence"]);
  EXPECT_EQ(stored["patientNameConfig"], before["patientNameConfig"]);
  EXPECT_EQ(stored["groupExecutionConfig"], before["groupExecutionConfig"]);
  EXPECT_FALSE(stored.contains("windowTitlePatternSet"));
  EXPECT_TRUE(toasts.has("success", "EMR window selected: Praxis - Akte"));
  EXPECT_TRUE(state->hasEmrWindow());
  // A title carries the open patient: it stays out of the log.
  EXPECT_FALSE(log.contains(QStringLiteral("Praxis - Akte")));
}

TEST_F(SetupScreenTest, ACancelledOrFruitlessSearchKeepsTheStoredWindow) {
  addPracticeWindow();
  open();

  state->selectEmrWindow();
  // An invalid answer is a cancelled dialog. It ends the selection without a toast, unlike the
  // search for "kalender", which runs and warns that nothing matched.
  answerPrompt(QVariant());
  ASSERT_TRUE(waitUntil([&] { return !state->selectingWindow(); }));
  EXPECT_TRUE(toasts.shown.isEmpty());

  state->selectEmrWindow();
  answerPrompt(QStringLiteral("kalender"));
  ASSERT_TRUE(waitUntil([&] { return !state->selectingWindow(); }));
  EXPECT_TRUE(toasts.has("warning", "No window found matching \"kalender\""));
  EXPECT_FALSE(state->hasEmrWindow());
  // Neither attempt created a configuration file.
  EXPECT_TRUE(storedDocument().is_null());
}

TEST_F(SetupScreenTest, ARecordedTargetIsStoredOnceAndTheHotkeyGivenBack) {
  addPracticeWindow();
  open();

  state->startTargetCapture(QStringLiteral("generic"));
  EXPECT_TRUE(state->capturing());
  EXPECT_TRUE(toasts.has("info", "Press F3 while hovering over any UI element to capture"));
  ASSERT_TRUE(transferHotkey.press());
  // The trimmed text becomes the friendly name "Befund", and its lower-case form is the key befund
  // in the stored targets.
  answerPrompt(QStringLiteral(" Befund "));
  ASSERT_TRUE(waitUntil([&] { return !state->capturing(); }));

  const Json stored = storedDocument();
  ASSERT_TRUE(stored["targets"].contains("befund"));
  EXPECT_EQ(stored["targets"]["befund"]["friendlyName"], "Befund");
  EXPECT_EQ(stored["targets"]["befund"]["nativeTarget"]["identificationMethod"], 3);
  EXPECT_FALSE(transferHotkey.handler);  // the next press runs the normal flow
  // Without a diverted handler the press reports false.
  EXPECT_FALSE(transferHotkey.press());

  // A second "Befund" is refused, and that attempt ends the capture mode too.
  state->startTargetCapture(QStringLiteral("generic"));
  ASSERT_TRUE(transferHotkey.press());
  answerPrompt(QStringLiteral("Befund"));
  ASSERT_TRUE(waitUntil([&] { return !state->capturing(); }));
  // The first target is still the only one; the refused name neither replaced it nor added a
  // second.
  EXPECT_EQ(storedDocument()["targets"].size(), 1u);
  EXPECT_FALSE(transferHotkey.handler);
  // Covers both attempts: the record taken from the library is released whether the target was
  // stored or refused.
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

TEST_F(SetupScreenTest, ReRecordingThePatientNameTargetKeepsItsPlace) {
  addPracticeWindow();
  // By name befund would sort before patient_name, so finding patient_name in the first row below
  // shows that the rows are not sorted by id.
  writeAutomationConfig(storedSetup({{"patient_name", genericTarget("patient_name", "Alt")},
                                     {"befund", genericTarget("befund", "Befund")}}));
  open();

  state->startTargetCapture(QStringLiteral("patient_name"));
  ASSERT_TRUE(transferHotkey.press());
  ASSERT_TRUE(waitUntil([&] { return !state->capturing(); }));

  // A patient name target is not asked for a name. The fixed "Patient Name Field" replaces the
  // stored "Alt".
  EXPECT_TRUE(prompts.isEmpty());
  const QVariantList rows = state->targets();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()["id"], "patient_name");
  EXPECT_EQ(rows[0].toMap()["name"], "Patient Name Field");
}

TEST_F(SetupScreenTest, LeavingThePageWhileArmedOrAskingGivesTheHotkeyBack) {
  addPracticeWindow();
  open();

  state->startTargetCapture(QStringLiteral("generic"));
  state->releaseCapture();  // the page was covered
  EXPECT_FALSE(state->capturing());
  EXPECT_FALSE(transferHotkey.handler);

  state->startTargetCapture(QStringLiteral("insurance_type"));
  state->startTargetCapture(QStringLiteral("generic"));  // the buttons are off while armed
  // The second start is ignored, not queued: the capture armed first keeps its type until it is
  // released.
  EXPECT_EQ(state->captureType(), "insurance_type");
  state->releaseCapture();

  state->startTargetCapture(QStringLiteral("generic"));
  ASSERT_TRUE(transferHotkey.press());  // the name is being asked when the page goes
  EXPECT_EQ(prompts.size(), 1);
  // Disposing with the name question open has to end the waiting capture as well: the hotkey is
  // given back, no target is written, and the record read from the library is released.
  state->dispose();
  EXPECT_FALSE(transferHotkey.handler);
  EXPECT_TRUE(storedDocument().is_null());
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

// The transfer hotkey over a field while the window query is open: the target's name is asked
// once the query is answered, and each answer goes to its own question.
TEST_F(SetupScreenTest, TheTargetNameWaitsForTheOpenWindowQueryAndEachGetsItsOwnAnswer) {
  addPracticeWindow();
  open();

  state->startTargetCapture(QStringLiteral("generic"));
  state->selectEmrWindow();
  ASSERT_TRUE(transferHotkey.press());
  // The press was taken and the field captured, but its name question is held back behind the
  // window query.
  EXPECT_EQ(prompts, QStringList{"windowQuery"});

  answerPrompt(QStringLiteral("praxis"));
  ASSERT_TRUE(waitUntil([&] { return !state->selectingWindow(); }));
  // Finishing the window selection must not end the capture, which is still waiting for its name.
  EXPECT_TRUE(state->capturing());
  ASSERT_EQ(prompts, (QStringList{"windowQuery", "targetName"}));
  answerPrompt(QStringLiteral("Befund"));
  ASSERT_TRUE(waitUntil([&] { return !state->capturing(); }));

  const Json stored = storedDocument();
  EXPECT_EQ(stored["emrWindow"]["searchCriteria"], "praxis");
  EXPECT_EQ(stored["targets"]["befund"]["friendlyName"], "Befund");
  // The answer to the window query was not taken for a target name.
  EXPECT_FALSE(stored["targets"].contains("praxis"));
  EXPECT_EQ(liveTargetInfoRecords(), 0);
}

// No key press could reach the capture: the page says so and keeps its buttons usable.
TEST_F(SetupScreenTest, WithoutAHotkeyServiceCaptureIsRefusedWithAnError) {
  // The hotkey now refuses to be diverted, and the page has to notice this from the returned
  // false.
  transferHotkey.exists = false;
  open();

  state->startTargetCapture(QStringLiteral("generic"));
  EXPECT_FALSE(state->capturing());
  EXPECT_TRUE(state->captureType().isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("HotkeyService not available")));
  EXPECT_TRUE(
      toasts.has("error", "Target capture needs the global hotkey, which is not available"));
  // The hint to press the key must not appear, since no press could reach the page.
  EXPECT_TRUE(std::none_of(toasts.shown.begin(), toasts.shown.end(), [](const ShownToast& toast) {
    return toast.title.contains(QStringLiteral("Press "));
  }));
  // Nothing was diverted, so nothing is given back or logged as cleared.
  EXPECT_FALSE(log.contains(QStringLiteral("Setup screen: Hotkey handler cleared")));

  // The page asks for the hotkey anew at each start, so the earlier refusal does not stick.
  transferHotkey.exists = true;  // the buttons still work once there is a hotkey
  state->startTargetCapture(QStringLiteral("generic"));
  EXPECT_TRUE(state->capturing());
  EXPECT_TRUE(transferHotkey.handler);
}

TEST_F(SetupScreenTest, DeletingTheWindowTitleTargetLeavesTheWindow) {
  Json document = storedSetup({{"window_title", genericTarget("window_title", "Window Title")},
                               {"befund", genericTarget("befund", "Befund")}});
  // The window record and the window_title target are separate entries that happen to describe the
  // same window; deleting the target must leave the record alone.
  document["emrWindow"] = {{"id", "emr_window"}, {"searchCriteria", "praxis"}, {"status", "valid"}};
  writeAutomationConfig(document);
  open();

  state->deleteTarget(QStringLiteral("window_title"));
  ASSERT_EQ(confirmations.size(), 1);
  // The fixture joins title and text with a bar. The question names the target by its friendly
  // name, not by its key window_title.
  EXPECT_EQ(confirmations[0], "Delete Target|Are you sure you want to delete \"Window Title\"?");
  state->answerConfirmation(true);
  ASSERT_TRUE(waitUntil([&] { return toasts.has("warning", "Deleted Window Title"); }));

  const Json stored = storedDocument();
  EXPECT_FALSE(stored["targets"].contains("window_title"));
  EXPECT_TRUE(stored["targets"].contains("befund"));
  EXPECT_EQ(stored["emrWindow"]["searchCriteria"], "praxis");
}

// One preset that must be turned down, with a part of the message that is expected to say why.
struct RefusedPreset {
  const char* name;
  Json document;
  const char* message;
};

// The fixture is not itself parameterised, so the parameter comes in through the interface class.
class RefusedPresets : public SetupScreenFixture,
                       public ::testing::WithParamInterface<RefusedPreset> {};

TEST_P(RefusedPresets, AreReportedAndTheOfferStays) {
  preset = GetParam().document;
  open();

  state->applyPreset();
  ASSERT_TRUE(waitUntil([&] { return !state->applyingPreset(); }));
  // The preset is checked before the question, so the user is not asked to agree to something that
  // cannot be applied.
  EXPECT_TRUE(confirmations.isEmpty());
  // Exactly one toast: the failure is reported once, with the reason in its title and no text.
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0].kind, "error");
  EXPECT_TRUE(toasts.shown[0].title.startsWith("Übernahme fehlgeschlagen: "));
  EXPECT_TRUE(toasts.shown[0].title.contains(GetParam().message))
      << testing::PrintToString(toasts.shown[0]);
  EXPECT_EQ(toasts.shown[0].text, QString());
  EXPECT_TRUE(state->hasPreset());
  EXPECT_TRUE(storedDocument().is_null());
}

// The cases fail at different stages. Two hold another kind of configuration, one has an action
// whose type is the number 7 instead of text, and one has a readable action that breaks a rule, a
// click without a target. Actions are counted from 1 in the messages, so the entry at index 0 is
// "Action 1".
INSTANTIATE_TEST_SUITE_P(
    SetupScreen, RefusedPresets,
    ::testing::Values(
        RefusedPreset{"FileTransfer", Json{{"fileTransferConfig", Json::object()}},
                      "Preset is not a native automation config"},
        RefusedPreset{"ApiIntegration", Json{{"apiIntegrationConfig", Json::object()}},
                      "Preset is not a native automation config"},
        RefusedPreset{"UnreadableAction",
                      Json{{"targets", Json::object()}, {"sequence", Json::array({{{"type", 7}}})}},
                      "Action 1 of the preset cannot be read"},
        RefusedPreset{"ActionAgainstTheRules",
                      Json{{"targets", Json::object()},
                           {"sequence", Json::array({{{"type", "clickTarget"},
                                                      {"targetId", nullptr},
                                                      {"parameters", Json::object()}}})}},
                      "Action 1 of the preset is not valid: Target ID is required for "
                      "clickTarget action"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckedBackup {
  const char* name;
  Json document;
  const char* outcome;  // the preview, or the start of what refuses the backup
};

// Reaches the backup check through the page object that the fixture's restore was handed, so no
// cloud restore page is needed.
class CheckedBackups : public SetupScreenFixture,
                       public ::testing::WithParamInterface<CheckedBackup> {};

// The restore shows what a backup holds before it asks, and refuses one a run could not replay.
TEST_P(CheckedBackups, AreDescribedOrRefusedBeforeTheQuestion) {
  open();
  SetupScreenState::runRestoreFromCloud(state.get());
  // Stops the test if the restore was not reached or came without a preview function, as either
  // would make the call below invalid.
  ASSERT_TRUE(restorePage && restorePage->previewBackup);
  QString outcome;
  // The preview returns a description for a usable backup and throws for a refused one. Both end
  // up in outcome, so one comparison serves accepted and refused cases alike.
  try {
    outcome = restorePage->previewBackup(GetParam().document);
  } catch (const std::exception& error) {
    outcome = QString::fromUtf8(error.what());
  }
  EXPECT_TRUE(outcome.contains(GetParam().outcome)) << outcome.toStdString();
}

// The Native case has no emrWindow, one target and the single delay action, which gives "no
// window, 1 targets and 1 sequence actions". The last case is refused because its paste action
// carries no text.
INSTANTIATE_TEST_SUITE_P(
    SetupScreen, CheckedBackups,
    ::testing::Values(
        CheckedBackup{"Native", storedSetup({{"befund", genericTarget("befund", "Befund")}}),
                      "with: no window, 1 targets and 1 sequence actions."},
        CheckedBackup{"FileTransfer", Json{{"fileTransferConfig", Json::object()}},
                      "Selected backup is not a native automation config"},
        CheckedBackup{"ActionAgainstTheRules",
                      Json{{"targets", Json::object()},
                           {"sequence", Json::array({{{"type", "pasteToFocused"},
                                                      {"targetId", nullptr},
                                                      {"parameters", Json::object()}}})}},
                      "Action 1 of the backup is not valid: Text parameter is required for "
                      "pasteToFocused action"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupScreenTest, AConfirmedPresetReplacesTheSetupAndIsShown) {
  // One target and an empty sequence, which the question below must count as "1 targets and 0
  // sequence actions".
  preset =
      Json{{"emrWindow", {{"id", "emr_window"}, {"searchCriteria", "praxis"}, {"status", "valid"}}},
           {"targets", {{"befund", genericTarget("befund", "Befund")}}},
           {"sequence", Json::array()},
           {"windowTitlePatternSet", "B"}};
  open();

  state->applyPreset();
  ASSERT_TRUE(waitUntil([&] { return !confirmations.isEmpty(); }));
  EXPECT_TRUE(confirmations[0].contains("1 targets and 0 sequence actions"));
  state->answerConfirmation(true);
  // Both flags are awaited, because applying is followed by a reload and the state's window and
  // targets are reliable only after that.
  ASSERT_TRUE(waitUntil([&] { return !state->applyingPreset() && !state->loading(); }));

  EXPECT_TRUE(toasts.has("success", "Praxisplus-Einstellungen übernommen"));
  // The setup now has a window and a target, so the offer is gone.
  EXPECT_FALSE(state->hasPreset());
  EXPECT_TRUE(state->hasEmrWindow());
  EXPECT_EQ(state->targets().size(), 1);
  EXPECT_EQ(storedDocument()["emrWindow"]["searchCriteria"], "praxis");
}

TEST_F(SetupScreenTest, ADeclinedPresetChangesNothing) {
  preset = Json{{"targets", {{"befund", genericTarget("befund", "Befund")}}}};
  open();

  state->applyPreset();
  ASSERT_TRUE(waitUntil([&] { return !confirmations.isEmpty(); }));
  // Declining ends the attempt without writing a file, and the preset stays on offer for another
  // try.
  state->answerConfirmation(false);
  ASSERT_TRUE(waitUntil([&] { return !state->applyingPreset(); }));
  EXPECT_TRUE(storedDocument().is_null());
  EXPECT_TRUE(state->hasPreset());
}

}  // namespace
}  // namespace tirva::test
