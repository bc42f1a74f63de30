// The consultation screen in the shell's window, driven as a doctor would: a patient opened
// from the home screen, recorded with the test audio against the scripted consultation,
// stopped, and left again.
#include "tests/consultation/consultation_screen_fixture.h"

#include "app/consultation/microphone_choice.h"
#include "tests/support/simulated_automation_service.h"
#include "app/detection/window_utils.h"
#include "app/patients/application_window_focus.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/patient_list_screen_state.h"
#include "app/patients/screen_context.h"
#include "app/platform/desktop.h"
#include "app/platform/simulated_native_desktop.h"
#include "native/desktop_sim/desktop_sim.h"

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;
using ScriptedConsultation = devstack::ScriptedConsultation;

using ConsultationScreenTest = test::ConsultationScreenFixture;

// The steps lean on each other: a single seeded row is opened, recorded into, edited by hand and
// read back from storage through its id. Each wait must have passed before the next action, or
// that action would reach a screen that is not ready.
TEST_F(ConsultationScreenTest, ARecordedConsultationFillsTheScreenAndIsSavedInThePatientsRow) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  auto* home =
      qobject_cast<PatientListScreenState*>(page()->property("screenState").value<QObject*>());
  // openPatient below takes a row index, so the list has to be loaded and hold the one seeded
  // patient before index 0 means anything.
  ASSERT_TRUE(waitUntil([&] { return !home->loading() && home->patients()->count() == 1; }));
  home->openPatient(0);
  ASSERT_TRUE(waitForRoute("/conversation"));
  // The route can be reached before the screen has a state, so the pointer is tested first in each
  // of these waits.
  ASSERT_TRUE(waitUntil([&] { return state() && !state()->ui().isLoading(); }));
  // The row holds the number encrypted, so a title equal to the plain text shows that the screen
  // has decrypted it.
  ASSERT_TRUE(waitUntil([&] { return text("appBarTitle") == kSchmidt; }));
  EXPECT_TRUE(waitUntil([&] { return item("recordButton")->hasActiveFocus(); }));
  EXPECT_EQ(text("recordLabel"), QStringLiteral("Aufnahme"));
  EXPECT_EQ(item("recordIcon")->property("name").toString(), QStringLiteral("mic"));
  EXPECT_TRUE(item("quickTemplatePanel"));
  ASSERT_TRUE(waitUntil([&] { return find("card:history"); }));
  // The categories in their order, with the billing list of the statutory insurance only.
  EXPECT_EQ(fieldKeys(), QStringList({"history", "findings", "diagnosis", "icd", "therapy",
                                      "recommendation", "ebmleistung"}));

  click("sidebarExpand");
  click("recordButton");
  // The same button starts and stops, and its label tells which of the two comes next: "Stoppen"
  // means that a recording is running, "Aufnahme" that none is.
  ASSERT_TRUE(runUntil([&] { return text("recordLabel") == QStringLiteral("Stoppen"); }));
  // Only the therapy is waited for. The history and findings are then compared at once, so they
  // must be filled no later than the therapy.
  ASSERT_TRUE(runUntil([&] { return fieldText("therapy") == ScriptedConsultation::kTherapy; }));
  EXPECT_EQ(fieldText("history"), ScriptedConsultation::kHistory);
  EXPECT_EQ(fieldText("findings"), ScriptedConsultation::kFindings);
  // The transcript still grows while recording, so only its beginning is compared here; the
  // complete text is checked in the stored row after the stop.
  EXPECT_TRUE(shownTranscript().startsWith(QStringLiteral("Arzt: Guten Tag.")));
  EXPECT_TRUE(item("recordingPulse")->isVisible());
  EXPECT_TRUE(item("elapsedText")->isVisible());
  test::saveScreenshot(window.get(), "consultation_recording");

  // The doctor's own words in a field stay the doctor's.
  state()->cards().card(QStringLiteral("diagnosis"))->startEditing();
  // The editor must have the focus before the keys are sent, or the words would not end up in the
  // diagnosis.
  ASSERT_TRUE(waitUntil([&] { return item("card:diagnosis:editor")->hasActiveFocus(); }));
  typeText(QStringLiteral("Akute Tonsillitis"));
  // The recording is stopped with the diagnosis editor still open, so the typed words have to
  // survive the end of the consultation and be stored as well.
  click("recordButton");
  ASSERT_TRUE(runUntil([&] { return text("recordLabel") == QStringLiteral("Aufnahme"); }));
  ASSERT_TRUE(runUntil(
      [&] { return shownTranscript().contains(QStringLiteral("Wir machen einen Abstrich.")); }));
  // Polls the stored row, not the screen. The default of value() makes a transcript that is not
  // there yet read as empty text, so the wait simply goes on.
  ASSERT_TRUE(runUntil([&] {
    return storedPatient(id).value("transcript", "") ==
           ScriptedConsultation::kFinalTranscript.toStdString();
  }));
  // One snapshot serves the next three checks, so these fields must be stored by the time the
  // final transcript is. The diagnosis may come later and is therefore read afresh on each try.
  const Json row = storedPatient(id);
  EXPECT_EQ(row.value("history", ""), ScriptedConsultation::kHistory.toStdString());
  EXPECT_EQ(row.value("findings", ""), ScriptedConsultation::kFindings.toStdString());
  EXPECT_EQ(row.value("therapy", ""), ScriptedConsultation::kTherapy.toStdString());
  ASSERT_TRUE(
      runUntil([&] { return storedPatient(id).value("diagnosis", "") == "Akute Tonsillitis"; }));
  test::saveScreenshot(window.get(), "consultation_after_recording");

  click("appBarBack");
  ASSERT_TRUE(waitForRoute("/home"));
  // A depth of 1 means that the consultation was taken off the stack, leaving the first home
  // screen instead of a second one on top.
  EXPECT_EQ(navigator.depth(), 1);
  // The recording subsystem belongs to the fixture and outlives the screen, so its state can still
  // be asked after leaving.
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
}

TEST_F(ConsultationScreenTest, TheMicrophoneMenuStoresTheChoiceAndTheSystemDefaultRemovesIt) {
  // Each device is an id followed by its label. The ids "usb-1" and "jack" are what gets stored
  // and passed to the capture, the labels are not.
  capture.devices = {{QStringLiteral("usb-1"), QStringLiteral("USB-Mikrofon")},
                     {QStringLiteral("jack"), QStringLiteral("Headset")}};
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  navigator.push(QStringLiteral("/conversation"),
                 QVariantMap{{"patientId", id}, {"patientName", ""}});
  ASSERT_TRUE(waitForRoute("/conversation"));
  ASSERT_TRUE(waitUntil([&] { return state() && !state()->ui().isLoading(); }));
  ASSERT_TRUE(waitUntil([&] { return state()->microphoneChoice().microphones().size() == 2; }));

  click("microphoneChip");
  ASSERT_TRUE(waitUntil([&] { return popup("microphoneMenu")->property("opened").toBool(); }));
  test::saveScreenshot(window.get(), "consultation_microphone_menu");
  // The entry's signal is emitted by name, which runs its handler without a mouse click inside the
  // menu.
  QMetaObject::invokeMethod(item("microphone:jack"), "triggered");
  ASSERT_TRUE(waitUntil([&] {
    return runTask(preferences.getString(MicrophoneChoice::kSelectedMicKey)) ==
           QStringLiteral("jack");
  }));
  EXPECT_TRUE(item("microphone:jack")->property("chosen").toBool());
  EXPECT_FALSE(item("microphone:default")->property("chosen").toBool());

  // The next start uses the chosen device.
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
  click("recordButton");
  // The list must have an entry before last() is called, as that is not allowed on an empty list.
  ASSERT_TRUE(runUntil([&] { return !capture.starts.isEmpty(); }));
  EXPECT_EQ(capture.starts.last().deviceId, QStringLiteral("jack"));
  // The second click ends this recording, and the label is awaited so that the choice is changed
  // only when nothing is running.
  click("recordButton");
  ASSERT_TRUE(runUntil([&] { return text("recordLabel") == QStringLiteral("Aufnahme"); }));

  QMetaObject::invokeMethod(item("microphone:default"), "triggered");
  // The system default is kept as a missing key, not as a stored id, so the test asks whether the
  // key exists and then expects an empty selection.
  ASSERT_TRUE(
      waitUntil([&] { return !runTask(preferences.contains(MicrophoneChoice::kSelectedMicKey)); }));
  EXPECT_TRUE(state()->microphoneChoice().selectedId().isEmpty());
}

TEST_F(ConsultationScreenTest, TheReplaceQuestionAnswersOnlyAChosenReplaceWithTrue) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  navigator.push(QStringLiteral("/conversation"),
                 QVariantMap{{"patientId", id}, {"patientName", ""}});
  ASSERT_TRUE(waitForRoute("/conversation"));
  ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));

  // Empty means not answered yet, which keeps a question that is still open apart from one
  // answered with false.
  std::optional<bool> answer;
  // The captures live in this lambda object and not in the coroutine, so it has to stay in scope
  // until every question asked through it has been answered.
  const auto ask = [&]() -> QCoro::Task<> {
    answer =
        co_await state()->confirmTemplateReplace(QStringLiteral("Durch \"Arztbrief\" ersetzen?"));
  };
  // A QCoro task runs at once up to its first suspension, so the dialog opens although nothing
  // awaits this task.
  QCoro::Task<> asking = ask();
  ASSERT_TRUE(
      waitUntil([&] { return popup("replaceTemplateDialog")->property("opened").toBool(); }));
  EXPECT_EQ(popup("replaceTemplateDialog")->property("message").toString(),
            QStringLiteral("Durch \"Arztbrief\" ersetzen?"));
  clickInDialog("replaceTemplateDialog", "confirmAccept");
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);

  // Without the reset, the wait for an answer would pass immediately on the true left from the
  // first question.
  answer.reset();
  QCoro::Task<> cancelled = ask();
  ASSERT_TRUE(
      waitUntil([&] { return popup("replaceTemplateDialog")->property("opened").toBool(); }));
  clickInDialog("replaceTemplateDialog", "confirmCancel");
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);

  // A question still open when the screen goes counts as no.
  answer.reset();
  QCoro::Task<> left = ask();
  ASSERT_TRUE(
      waitUntil([&] { return popup("replaceTemplateDialog")->property("opened").toBool(); }));
  // Leaving must resume the waiting coroutine; if it stayed suspended, no answer would ever be set
  // and the wait below would fail.
  state()->requestBack();
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
}

// The patient imports of the hotkey, a GDT file or a deep link, as start-up composes them.
class ConsultationImportTest : public ConsultationScreenTest {
protected:
  void SetUp() override {
    ConsultationScreenTest::SetUp();
    // Comes after the base set-up because it hands on the services and the language of the base
    // fixture.
    screen.attach(services, *language);
  }
  // Ends when the importer has reported success. That alone does not say that the new screen is
  // ready, so the test waits for its state afterwards.
  void import(const QString& identifier) {
    const PatientImportResult result = runTask(importer.importPatient(identifier));
    ASSERT_TRUE(result.success) << result.toString().toStdString();
  }

  ScreenContext screen{navigator};
  // The order of these members matters: each one takes references to those above it, and C++
  // builds them from top to bottom and destroys them in reverse.
  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  SimulatedAutomationService automation{sim, [this] { return folder.filePath("automation.log"); }};
  WindowUtils windows{desktop, automation};
  ApplicationWindowFocus focus{desktop, windows, preferences, {}, 1};
  PatientImportService importer{{clock, screen, account.client, patients.identity(), focus,
                                 [this]() -> RecordingSubsystem& { return recording; }}};
};

TEST_F(ConsultationImportTest,
       ImportsOpenTheirPatientAboveTheListsConsultationAndReplaceEachOther) {
  const QString meierText = QStringLiteral("Meier, Hans 01.02.1970");
  const QString meierCipher = encrypted(meierText);
  const QString meier = seedPatient({{"patientnumber", meierCipher}});
  const QString schmidt = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  navigator.push(
      QStringLiteral("/conversation"),
      QVariantMap{{"patientId", meier}, {"patientName", meierCipher}, {"fromHotkey", false}});
  ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
  // A QPointer becomes null when its object is deleted, so it can serve both to recognise a screen
  // and to notice that it is gone.
  QPointer<ConversationPageState> fromList = state();

  const QString schmidtAsRead = QStringLiteral("Schmidt | Eva | 05.03.1980");
  import(schmidtAsRead);
  // The list's screen is already initialized, so without the comparison this wait would pass at
  // once on the old state.
  ASSERT_TRUE(
      waitUntil([&] { return state() != fromList && state() && state()->isInitialized(); }));
  QPointer<ConversationPageState> imported = state();
  // The identifier was matched to the seeded row instead of creating another one.
  EXPECT_EQ(imported->patientId(), schmidt);
  EXPECT_TRUE(imported->parameters().fromHotkey);
  // Both screens share one recording subsystem, and its patient has to follow the screen on top.
  EXPECT_EQ(recording.recording().state().patientId, schmidt);
  // An import brings no ciphertext: the screen names the patient as the identifier was read.
  EXPECT_TRUE(waitUntil([&] { return text("appBarTitle") == schmidtAsRead; }));

  // A new patient: the screen creates the row and takes the earlier import's place.
  const int inserts = patientInserts();
  import(QStringLiteral("Neumann, Jonas 12.12.2012"));
  // The earlier import's state must be deleted, not merely covered by the new screen.
  ASSERT_TRUE(waitUntil([&] { return imported.isNull(); }));
  ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
  EXPECT_EQ(patientInserts(), inserts + 1);
  // Home, the consultation from the list and one import make 3; a second import stacked on the
  // first would make 4.
  EXPECT_EQ(navigator.depth(), 3);
  EXPECT_FALSE(state()->patientId().isEmpty());

  // Back: the consultation from the list shows its own patient again.
  navigator.pop();
  // The very same state object returns, so the list's consultation was kept alive underneath the
  // imports.
  ASSERT_TRUE(waitUntil([&] { return state() == fromList; }));
  EXPECT_TRUE(waitUntil([&] { return recording.recording().state().patientId == meier; }));
  EXPECT_TRUE(waitUntil([&] { return text("appBarTitle") == meierText; }));
}

}  // namespace
}  // namespace tirva
