// The patient-name card as the setup page holds it: loaded with the page, its preview following
// the page's changes, and the page's and the card's saves keeping each other's sections.
#include "tests/automation_setup/setup_screen_fixture.h"

#include "app/automation_setup/patient_name_targets_card_state.h"

namespace tirva::test {
namespace {

// The entry has no id of its own; the key it is stored under in "targets" names it.
Json recordedTarget(const char* name) {
  return {{"friendlyName", name},
          {"type", "generic"},
          {"nativeTarget", {{"automationId", "txt"}, {"identificationMethod", 0}}},
          {"status", "valid"}};
}

// The sequence and the groups are edited by neither the card nor the page in these tests, so they
// must come through each save unchanged.
const Json kSequence = Json::array(
    {{{"type", "delay"}, {"targetId", nullptr}, {"parameters", {{"milliseconds", 123}}}}});
const Json kGroups = {{"groupConfigs", {{"0", {{"type", "split_long_text"}, {"maxLength", 60}}}}}};

using SetupNameCardTest = SetupScreenFixture;

TEST_F(SetupNameCardTest, ThePreviewFollowsTheWindowChoice) {
  // Written before `open()`, because the card reads its target ids when the page loads.
  writeAutomationConfig({{"targets", {{"nachname", recordedTarget("Nachname")}}},
                         {"patientNameConfig", {{"targetIds", {"nachname"}}}}});
  addPracticeWindow();
  open();
  PatientNameTargetsCardState* card = state->nameCard();
  EXPECT_FALSE(card->loading());
  EXPECT_EQ(card->targetIds(), QStringList{"nachname"});
  // The practice window is on the desktop, but the configuration names no window yet, so the
  // preview cannot find one.
  EXPECT_EQ(card->previewName(), "Error: EMR window not found");

  state->selectEmrWindow();
  answerPrompt(QStringLiteral("praxis"));
  // The preview is refreshed asynchronously. Only the end of the window error is checked, not the
  // name that replaces it.
  ASSERT_TRUE(waitUntil([&] { return card->previewName() != "Error: EMR window not found"; }))
      << card->previewName().toStdString();
}

TEST_F(SetupNameCardTest, TheCardsAndThePagesSavesKeepEachOthersSections) {
  writeAutomationConfig({{"targets", {{"nachname", recordedTarget("Nachname")}}},
                         {"sequence", kSequence},
                         {"groupExecutionConfig", kGroups}});
  addPracticeWindow();
  open();

  // A page change, then a card save.
  state->selectEmrWindow();
  answerPrompt(QStringLiteral("praxis"));
  // The window choice has to finish before the card's dialog opens, so that the two changes happen
  // one after the other.
  ASSERT_TRUE(waitUntil([&] { return !state->selectingWindow(); }));
  // The task runs up to the open dialog and waits there; the test fills the dialog and saves, then
  // runs the task to its end.
  QCoro::Task<> editing = PatientNameTargetsCardState::editTargets(state->nameCard());
  ASSERT_TRUE(nameDialogs.dialog);
  nameDialogs.dialog->add(QStringLiteral("nachname"));
  nameDialogs.dialog->setConcatenation(QStringLiteral(", "));
  nameDialogs.dialog->save();
  runTask(std::move(editing));

  Json stored = storedDocument();
  EXPECT_EQ(stored["emrWindow"]["searchCriteria"], "praxis");
  // Choosing the window also recorded this target, so the card's save has to keep it beside the
  // one loaded from the file.
  EXPECT_TRUE(stored["targets"].contains("window_title"));
  EXPECT_TRUE(stored["targets"].contains("nachname"));
  EXPECT_EQ(stored["sequence"], kSequence);
  EXPECT_EQ(stored["groupExecutionConfig"], kGroups);
  const Json names = stored["patientNameConfig"];
  EXPECT_EQ(names["targetIds"], Json::array({"nachname"}));
  EXPECT_EQ(names["concatenationString"], ", ");

  // A card save, then a page save.
  state->deleteTarget(QStringLiteral("window_title"));
  state->answerConfirmation(true);
  // The toast marks the end of the deletion; the stored document is read again only after it.
  ASSERT_TRUE(waitUntil([&] { return toasts.has("warning", "Deleted Window Title"); }));

  stored = storedDocument();
  EXPECT_FALSE(stored["targets"].contains("window_title"));
  EXPECT_TRUE(stored["targets"].contains("nachname"));
  EXPECT_EQ(stored["emrWindow"]["searchCriteria"], "praxis");
  EXPECT_EQ(stored["sequence"], kSequence);
  EXPECT_EQ(stored["groupExecutionConfig"], kGroups);
  // `names` was copied before the page's save, so this compares the card's whole section and not
  // just single keys.
  EXPECT_EQ(stored["patientNameConfig"], names);
}

TEST_F(SetupNameCardTest, LeavingThePageClosesTheCardsDialogWithoutASave) {
  writeAutomationConfig({{"targets", {{"nachname", recordedTarget("Nachname")}}}});
  open();
  QCoro::Task<> editing = PatientNameTargetsCardState::editTargets(state->nameCard());
  ASSERT_TRUE(nameDialogs.dialog);
  nameDialogs.dialog->add(QStringLiteral("nachname"));

  // Disposing of the page ends the dialog, which lets the waiting task finish. The target added
  // above is dropped, and neither a section nor a toast is left behind.
  state->dispose();
  runTask(std::move(editing));
  EXPECT_FALSE(storedDocument().contains("patientNameConfig"));
  EXPECT_TRUE(toasts.shown.isEmpty());
}

}  // namespace
}  // namespace tirva::test
