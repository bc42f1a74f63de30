// The patient-name card over the real detection, on a simulated practice-system window.
#include "app/automation_setup/patient_name_targets_card_state.h"
#include "app/automation_setup/patient_name_targets_dialog_state.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/ui/toast_sink.h"
#include "tests/automation_setup_names/held_name_dialogs.h"
#include "tests/detection/detection_fixture.h"
#include "tests/support/run_task.h"

#include "tests/support/qml_window.h"
#include "tests/support/shown_toast.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QTest>

namespace tirva::test {
namespace {

// Runs the patient-name card from stored configuration to preview, with the real detection reading
// a simulated window. A test writes the configuration, loads the card and then checks its preview,
// or starts an edit and answers the dialog that HeldNameDialogs has kept. Toasts are collected in
// order, so comparing the whole list also rules out extra messages. The last test puts the same
// states behind the real QML.
Json nameTarget(const char* automationId, const char* status = "valid") {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", status},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}

// The last argument of showToast is dropped, so tests compare only kind, title and text.
class CardToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  QList<test::ShownToast> shown;
};

class PatientNameCardTest : public DetectionFixture {
protected:
  void SetUp() override {
    DetectionFixture::SetUp();
    patientTexts << "Doe"
                 << "John";
  }
  // The title contains "Praxis", the search criterion in config(), which is how detection finds
  // the window. It is not part of SetUp, so a test can leave the window out.
  void practiceWindow() {
    const auto window = addWindow("Praxis Dr. Kern");
    sim.setTargetText(window, u"txtLast", u"Doe");
    sim.setTargetText(window, u"txtFirst", u"John");
  }
  // The single delay step plays no part in the name. It is there so that a test can see whether
  // saving the names loses the rest of the setup.
  Json config(const Json& targets) const {
    return {{"emrWindow", {{"status", "valid"}, {"searchCriteria", "Praxis"}}},
            {"targets", targets},
            {"sequence", Json::array({{{"type", "delay"},
                                       {"targetId", nullptr},
                                       {"parameters", {{"milliseconds", 40}}}}})}};
  }

  AutomationDataService data{clock, loader};
  CardToasts toasts;
  HeldNameDialogs dialogs;
  // Declared last, so the services and sinks handed to it are built before it and destroyed after
  // it.
  PatientNameTargetsCardState card{
      {data, clock, preferences, detection.validator, toasts, dialogs}};
};

// The only target is stored as invalid, so the edit has nothing to offer and returns without
// waiting for a dialog. The untouched card joins names with a single space.
TEST_F(PatientNameCardTest, WithoutValidTargetsTheEditWarnsAndOpensNothing) {
  writeConfig(config({{"nachname", nameTarget("txtLast", "invalid")}}));
  runTask(PatientNameTargetsCardState::load(&card));
  EXPECT_TRUE(card.targetIds().isEmpty());
  EXPECT_EQ(card.concatenation(), " ");
  runTask(PatientNameTargetsCardState::editTargets(&card));
  EXPECT_EQ(toasts.shown,
            (QList<test::ShownToast>{
                {"warning", "No valid targets available. Please record some targets first."}}));
  EXPECT_FALSE(dialogs.dialog);
}

TEST_F(PatientNameCardTest, TheSavedChoicePreviewsTheJoinedNameAndKeepsTheSetup) {
  writeConfig(config({{"nachname", nameTarget("txtLast")}, {"vorname", nameTarget("txtFirst")}}));
  practiceWindow();
  runTask(PatientNameTargetsCardState::load(&card));
  // The task is started but not awaited yet: it runs up to the open dialog and stays suspended
  // there. Awaiting it at this point would hang, since the answer is given only by the lines
  // below.
  QCoro::Task<> editing = PatientNameTargetsCardState::editTargets(&card);
  ASSERT_TRUE(dialogs.dialog);
  EXPECT_EQ(dialogs.file, PatientNameTargetsDialogState::kDialogFile);
  dialogs.dialog->add("nachname");
  dialogs.dialog->add("vorname");
  dialogs.dialog->setConcatenation(", ");
  dialogs.dialog->save();
  // save() has answered the dialog, so the task can now store the choice and refresh the preview
  // before the checks.
  runTask(std::move(editing));

  EXPECT_EQ(card.targetIds(), (QStringList{"nachname", "vorname"}));
  // The texts follow the order in which the ids were added: "Doe", then ", ", then "John".
  EXPECT_EQ(card.previewName(), "Doe, John");
  EXPECT_EQ(card.previewInsuranceType(), "GKV");
  EXPECT_EQ(
      toasts.shown,
      (QList<test::ShownToast>{{"success", "Patient name configuration saved successfully"}}));
  // Reads the setup back through the service to show that the delay step, both targets and the
  // window entry are still there after the names were saved.
  const std::optional<SetupData> saved = runTask(data.loadSetupData());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->sequence.size(), 1u);
  EXPECT_EQ(saved->targets.size(), 2u);
  EXPECT_TRUE(saved->emrWindow.has_value());
}

// practiceWindow() is not called, so the stored choice loads but cannot be read. The error takes
// the place of the name, and the insurance type stays empty instead of showing a value.
TEST_F(PatientNameCardTest, APreviewWithoutTheWindowShowsTheDetectionsError) {
  Json document = config({{"nachname", nameTarget("txtLast")}});
  document["patientNameConfig"] = {{"targetIds", {"nachname"}}};
  writeConfig(document);
  runTask(PatientNameTargetsCardState::load(&card));
  EXPECT_EQ(card.targetIds(), QStringList{"nachname"});
  EXPECT_EQ(card.previewName(), "Error: EMR window not found");
  EXPECT_TRUE(card.previewInsuranceType().isEmpty());
}

// Works without load(), as the pattern set is kept in the preferences and not in the automation
// configuration.
TEST_F(PatientNameCardTest, ThePatternSetIsStoredAndAnEmptyTitleMatchesNothing) {
  card.choosePatternSet("B");
  EXPECT_EQ(runTask(preferences.getString(kWindowTitlePatternSetKey)), QString("B"));
  EXPECT_EQ(card.patternDescription(), "Simple Comma Format (Finds \"Lastname, Firstname\")");
  card.testPattern(QString());
  EXPECT_EQ(toasts.shown, (QList<test::ShownToast>{{"info", "No match found"}}));
}

// The card with a stored choice and its dialog, in a window as the setup screen will show them:
// no QML warning, the texts the state gives.
TEST_F(PatientNameCardTest, TheCardAndItsDialogShowWithoutWarnings) {
  Json document =
      config({{"nachname", nameTarget("txtLast")}, {"vorname", nameTarget("txtFirst")}});
  document["patientNameConfig"] = {{"targetIds", {"nachname", "vorname"}},
                                   {"concatenationString", ", "}};
  writeConfig(document);
  practiceWindow();
  runTask(PatientNameTargetsCardState::load(&card));
  // Takes the ids with their labels, the ids already chosen and the separator. With one id chosen,
  // the save button is expected to be enabled.
  PatientNameTargetsDialogState dialog({{"nachname", "Nachname"}, {"vorname", "Vorname"}},
                                       {"vorname"}, ", ");
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QStringList warnings;
  // Connected before the component is created, so warnings raised while loading are collected too.
  QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
    for (const QQmlError& warning : list) warnings << warning.toString();
  });
  QQmlComponent component(&engine);
  // A small host window for both components. Its two states are required properties, so they must
  // be passed in at creation and cannot be set afterwards.
  component.setData(R"(
import QtQuick
import QtQuick.Controls
import Tirva.AutomationSetup.Names
ApplicationWindow {
    id: window
    required property var cardState
    required property var dialogState
    width: 1000; height: 900; visible: true
    PatientNameTargetsCard { x: 16; y: 16; width: 460; cardState: window.cardState }
    PatientNameTargetsDialog {
        objectName: "dialog"; dialogState: window.dialogState
        Component.onCompleted: open()
    }
})",
                    QUrl(QStringLiteral("qrc:/harness.qml")));
  std::unique_ptr<QQuickWindow> window(
      qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
          {{"cardState", QVariant::fromValue<QObject*>(&card)},
           {"dialogState", QVariant::fromValue<QObject*>(&dialog)}})));
  // The pointer is null if the QML failed to load or its root is not a window; the component's
  // error text then says why.
  ASSERT_TRUE(window) << component.errorString().toStdString();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QQuickItem* preview = findWindowItem(window.get(), "patientNamePreviewText");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->property("text").toString(), "Doe, John");
  EXPECT_TRUE(findWindowItem(window.get(), "patientNameSave")->isEnabled());
  saveScreenshot(window.get(), QStringLiteral("patient_name_card"));
  // The window is destroyed before the list is checked, so warnings raised by bindings during
  // teardown also fail the test.
  window.reset();
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tirva::test
