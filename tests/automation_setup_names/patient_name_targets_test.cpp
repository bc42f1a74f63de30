// The patient-name dialog's choice and the save of the "patientNameConfig" section.
#include "app/automation_setup/patient_name_targets_dialog_state.h"
#include "app/automation_setup/patient_name_targets_save.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/platform/base/manual_clock.h"
#include "tests/support/automation_config_file.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

using Target = PatientNameTargetsDialogState::Target;
// The tests rely on this order and on "titel" being both id and label; an id outside this list
// counts as unknown to the dialog.
const QList<Target> kTargets{{"nachname", "Nachname"}, {"vorname", "Vorname"}, {"titel", "titel"}};

// The result is requested before save() and awaited only afterwards: nothing else here would end
// the dialog, so awaiting first would wait for a choice that cannot come.
std::optional<PatientNameChoice> saved(PatientNameTargetsDialogState& dialog) {
  auto result = dialog.result();
  dialog.save();
  return runTask(std::move(result));
}

// The saved order wins over the order of kTargets: "geloescht" is not on offer and drops out,
// "vorname" stays ahead of "nachname", and the unchosen "titel" is the single row left to add.
TEST(PatientNameTargetsDialogTest, GoneOrInvalidIdsAreDroppedOnOpening) {
  PatientNameTargetsDialogState dialog(kTargets, {"geloescht", "vorname", "nachname"}, ", ");
  EXPECT_EQ(dialog.selectedIds(), (QStringList{"vorname", "nachname"}));
  ASSERT_EQ(dialog.availableRows().size(), 1);
  EXPECT_EQ(dialog.availableRows().first().toMap().value("id"), "titel");
}

// `to` is the row's index in the finished list, not a gap between the old rows. GoogleTest appends
// `name` to the test name, so it has to be unique and made of letters and digits.
struct MoveCase {
  const char* name;
  int from;
  int to;
  QStringList order;
};

class PatientNameTargetsMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PatientNameTargetsMoveTest, ADraggedRowLandsWhereItWasDropped) {
  PatientNameTargetsDialogState dialog(kTargets, {"nachname", "vorname", "titel"}, " ");
  dialog.move(GetParam().from, GetParam().to);
  EXPECT_EQ(dialog.selectedIds(), GetParam().order);
}

// For 0 to 2, taking out "nachname" leaves "vorname", "titel", and inserting at 2 puts it last.
// Three rows have no index 5, so that move must leave the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Moves, PatientNameTargetsMoveTest,
    ::testing::Values(MoveCase{"firstBelowLast", 0, 2, {"vorname", "titel", "nachname"}},
                      MoveCase{"lastToTop", 2, 0, {"titel", "nachname", "vorname"}},
                      MoveCase{"downByOne", 0, 1, {"vorname", "nachname", "titel"}},
                      MoveCase{"outOfRange", 5, 0, {"nachname", "vorname", "titel"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatientNameTargetsDialogTest, AnEmptyChoiceCannotBeSavedAndTheTextIsTakenAsTyped) {
  PatientNameTargetsDialogState dialog(kTargets, {"nachname"}, " ");
  dialog.remove("nachname");
  EXPECT_FALSE(dialog.canSave());
  // This save must have no effect. Had it closed the dialog, the targets added below could not
  // turn up in the choice.
  dialog.save();
  dialog.add("vorname");
  dialog.add("nachname");
  // An id that is not in kTargets is ignored, so the choice checked below still has two targets.
  dialog.add("unbekannt");
  // A null QString compares equal to "", so the check below accepts either form; what it rules out
  // is a fallback to the " " the dialog was opened with.
  dialog.setConcatenation(QString());
  const std::optional<PatientNameChoice> choice = saved(dialog);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->targets, (QStringList{"vorname", "nachname"}));
  EXPECT_EQ(choice->concatenation, "");
}

TEST(PatientNameTargetsDialogTest, CancellingClosesWithoutAChoice) {
  PatientNameTargetsDialogState dialog(kTargets, {"nachname"}, " ");
  auto result = dialog.result();
  dialog.dismiss();
  // The first ending counts: a save after the dismissal must not turn the cancelled result into a
  // choice, although "nachname" is still selected.
  dialog.save();
  EXPECT_FALSE(runTask(std::move(result)).has_value());
}

class PatientNameSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The path is reset on both sides of a test, so that neither an earlier test's path is used
    // here nor this temporary folder is carried into the next test.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
  }
  void TearDown() override { resetConfigPathForTesting(); }
  // Reads the file itself instead of asking `data`, so the tests see what reached the disk. The
  // check is an EXPECT because an ASSERT needs a function returning void; text that does not parse
  // becomes a null document.
  Json stored() const {
    QFile file(automationConfigPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return parseJson(file.readAll()).value_or(Json());
  }

  TempFolder folder;
  // The declaration order matters: the loader takes the clock and the service takes both, and
  // destruction runs the other way round.
  ManualClock clock;
  AutomationConfigLoader loader{clock};
  AutomationDataService data{clock, loader};
};

TEST_F(PatientNameSaveTest, KeepsWindowTargetsSequenceAndGroupSettings) {
  const Json window = {{"searchCriteria", "Praxis"}, {"status", "valid"}};
  const Json targets = {{"nachname", {{"status", "valid"}}}, {"vorname", {{"status", "valid"}}}};
  const Json sequence = Json::array(
      {{{"type", "delay"}, {"targetId", nullptr}, {"parameters", {{"milliseconds", 50}}}}});
  const Json groups = {{"groupConfigs", Json::object()},
                       {"groupSkipConditions", {{"0", "{therapy}"}}}};
  writeAutomationConfig({{"emrWindow", window},
                         {"targets", targets},
                         {"sequence", sequence},
                         {"groupExecutionConfig", groups}});
  // The save has to merge its section into the existing document. Replacing the file, or writing
  // only the sections it knows, would lose the recorded window, targets and sequence.
  ASSERT_TRUE(runTask(saveNameConfig(data, clock, ", ", {"nachname", "vorname"})));
  const Json document = stored();
  EXPECT_EQ(document["emrWindow"], window);
  EXPECT_EQ(document["targets"], targets);
  EXPECT_EQ(document["sequence"], sequence);
  EXPECT_EQ(document["groupExecutionConfig"]["groupSkipConditions"]["0"], "{therapy}");
  EXPECT_EQ(document["patientNameConfig"]["targetIds"], Json::array({"nachname", "vorname"}));
  EXPECT_EQ(document["patientNameConfig"]["concatenationString"], ", ");
  EXPECT_TRUE(document["patientNameConfig"]["lastModified"].is_string());
}

TEST_F(PatientNameSaveTest, WritesAFreshFileButNeverOverwritesAnUnreadableOne) {
  ASSERT_TRUE(runTask(saveNameConfig(data, clock, "", {"nachname"})));
  EXPECT_EQ(stored()["patientNameConfig"]["concatenationString"], "");

  QFile file(automationConfigPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("{ kaputt");
  file.close();
  // A new service is used because `data` has already handled a good document and might answer from
  // memory instead of reading the broken file.
  AutomationDataService fresh(clock, loader);
  EXPECT_FALSE(runTask(saveNameConfig(fresh, clock, " ", {"vorname"})));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The refusal must leave the bytes alone, so that a damaged configuration can still be rescued
  // by hand.
  EXPECT_EQ(file.readAll(), "{ kaputt");
}

}  // namespace
}  // namespace tirva::test
