// The consultation screen in the shell's window, driven as a doctor would: a patient opened
// from the home screen, recorded with the test audio against the scripted consultation,
// stopped, and left again.
#include "tests/consultation/consultation_screen_fixture.h"

#include "app/consultation/screen/import_switch_confirmation.h"
#include "app/consultation/screen/microphone_choice.h"
#include "app/detection/window_utils.h"
#include "app/patients/application_window_focus.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/patient_list_screen_state.h"
#include "app/patients/screen_context.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "native/desktop_sim/desktop_sim.h"
#include "tests/support/simulated_automation_service.h"

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;
using ScriptedConsultation = devstack::ScriptedConsultation;

using ConsultationScreenTest = test::ConsultationScreenFixture;

TEST_F(ConsultationScreenTest, ARecordedConsultationFillsTheScreenAndIsSavedInThePatientsRow) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  auto* home =
      qobject_cast<PatientListScreenState*>(page()->property("screenState").value<QObject*>());
  ASSERT_TRUE(waitUntil([&] { return !home->loading() && home->patients()->count() == 1; }));
  home->openPatient(0);
  ASSERT_TRUE(waitForRoute("/conversation"));
  ASSERT_TRUE(waitUntil([&] { return state() && !state()->ui().isLoading(); }));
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
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return text("recordLabel") == QStringLiteral("Stoppen"); }));
  ASSERT_TRUE(runUntil([&] { return fieldText("therapy") == ScriptedConsultation::kTherapy; }));
  EXPECT_EQ(fieldText("history"), ScriptedConsultation::kHistory);
  EXPECT_EQ(fieldText("findings"), ScriptedConsultation::kFindings);
  EXPECT_TRUE(shownTranscript().startsWith(QStringLiteral("Arzt: Guten Tag.")));
  EXPECT_TRUE(item("recordingPulse")->isVisible());
  EXPECT_TRUE(item("elapsedText")->isVisible());
  test::saveScreenshot(window.get(), "consultation_recording");

  // The doctor's own words in a field stay the doctor's.
  state()->cards().card(QStringLiteral("diagnosis"))->startEditing();
  ASSERT_TRUE(waitUntil([&] { return item("card:diagnosis:editor")->hasActiveFocus(); }));
  typeText(QStringLiteral("Akute Tonsillitis"));
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return text("recordLabel") == QStringLiteral("Aufnahme"); }));
  ASSERT_TRUE(runUntil(
      [&] { return shownTranscript().contains(QStringLiteral("Wir machen einen Abstrich.")); }));
  ASSERT_TRUE(runUntil([&] {
    return storedPatient(id).value("transcript", "") ==
           ScriptedConsultation::kFinalTranscript.toStdString();
  }));
  const Json row = storedPatient(id);
  EXPECT_EQ(row.value("history", ""), ScriptedConsultation::kHistory.toStdString());
  EXPECT_EQ(row.value("findings", ""), ScriptedConsultation::kFindings.toStdString());
  EXPECT_EQ(row.value("therapy", ""), ScriptedConsultation::kTherapy.toStdString());
  ASSERT_TRUE(
      runUntil([&] { return storedPatient(id).value("diagnosis", "") == "Akute Tonsillitis"; }));
  test::saveScreenshot(window.get(), "consultation_after_recording");

  click("appBarBack");
  ASSERT_TRUE(waitForRoute("/home"));
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
}

TEST_F(ConsultationScreenTest, TheMicrophoneMenuStoresTheChoiceAndTheSystemDefaultRemovesIt) {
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
  QMetaObject::invokeMethod(item("microphone:jack"), "triggered");
  ASSERT_TRUE(waitUntil([&] {
    return runTask(preferences.getString(MicrophoneChoice::kSelectedMicKey)) ==
           QStringLiteral("jack");
  }));
  EXPECT_TRUE(item("microphone:jack")->property("chosen").toBool());
  EXPECT_FALSE(item("microphone:default")->property("chosen").toBool());

  // The next start uses the chosen device.
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return !capture.starts.isEmpty(); }));
  EXPECT_EQ(capture.starts.last().deviceId, QStringLiteral("jack"));
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return text("recordLabel") == QStringLiteral("Aufnahme"); }));

  QMetaObject::invokeMethod(item("microphone:default"), "triggered");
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

  std::optional<bool> answer;
  const auto ask = [&]() -> QCoro::Task<> {
    answer =
        co_await state()->confirmTemplateReplace(QStringLiteral("Durch \"Arztbrief\" ersetzen?"));
  };
  QCoro::Task<> asking = ask();
  ASSERT_TRUE(
      waitUntil([&] { return popup("replaceTemplateDialog")->property("opened").toBool(); }));
  EXPECT_EQ(popup("replaceTemplateDialog")->property("message").toString(),
            QStringLiteral("Durch \"Arztbrief\" ersetzen?"));
  clickInDialog("replaceTemplateDialog", "confirmAccept");
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);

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
  state()->requestBack();
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
}

// The patient imports of the hotkey, a GDT file or a deep link, as start-up composes them.
class ConsultationImportTest : public ConsultationScreenTest {
protected:
  void SetUp() override {
    ConsultationScreenTest::SetUp();
    screen.attach(services, *language);
  }
  void import(const QString& identifier) {
    const PatientImportResult result = runTask(importer.importPatient(identifier));
    ASSERT_TRUE(result.success) << result.toString().toStdString();
  }
  // The doctor's consultation of `id` from the list, shown and loaded.
  void openFromTheList(const QString& id, const QString& cipher) {
    showHome();
    navigator.push(QStringLiteral("/conversation"),
                   QVariantMap{{"patientId", id}, {"patientName", cipher}, {"fromHotkey", false}});
    ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
    fromList = state();
  }
  // The doctor types `text` into the diagnosis card's editor.
  void typeDiagnosis(const QString& text) {
    ASSERT_TRUE(waitUntil([&] { return find("card:diagnosis"); }));
    state()->cards().card(QStringLiteral("diagnosis"))->startEditing();
    ASSERT_TRUE(waitUntil([&] { return item("card:diagnosis:editor")->hasActiveFocus(); }));
    typeText(text);
  }
  // The doctor's consultation of `id` from the list, recording on the microphone (which, unlike
  // the test audio, runs until it is stopped).
  void recordFromTheList(const QString& id, const QString& cipher) {
    runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
    ASSERT_NO_FATAL_FAILURE(openFromTheList(id, cipher));
    fromList->toggleRecording(fromList->recordPressStops());
    ASSERT_TRUE(
        runUntil([&] { return recording.recording().state().state == RecordingState::recording; }));
  }

  ScreenContext screen{navigator};
  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  SimulatedAutomationService automation{sim, [this] { return folder.filePath("automation.log"); }};
  WindowUtils windows{desktop, automation};
  ApplicationWindowFocus focus{desktop, windows, preferences, {}, 1};
  PatientImportService importer{{clock, screen, account.client, patients.identity(), focus,
                                 [this]() -> RecordingSubsystem& { return recording; }}};
  QPointer<ConversationPageState> fromList;
};

TEST_F(ConsultationImportTest,
       ImportsOpenTheirPatientAboveTheListsConsultationAndReplaceEachOther) {
  const QString meierText = QStringLiteral("Meier, Hans 01.02.1970");
  const QString meierCipher = encrypted(meierText);
  const QString meier = seedPatient({{"patientnumber", meierCipher}});
  const QString schmidt = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ASSERT_NO_FATAL_FAILURE(openFromTheList(meier, meierCipher));

  const QString schmidtAsRead = QStringLiteral("Schmidt | Eva | 05.03.1980");
  import(schmidtAsRead);
  ASSERT_TRUE(
      waitUntil([&] { return state() != fromList && state() && state()->isInitialized(); }));
  QPointer<ConversationPageState> imported = state();
  EXPECT_EQ(imported->patientId(), schmidt);
  EXPECT_TRUE(imported->parameters().fromHotkey);
  EXPECT_EQ(recording.recording().state().patientId, schmidt);
  // An import brings no ciphertext: the screen names the patient as the identifier was read.
  EXPECT_TRUE(waitUntil([&] { return text("appBarTitle") == schmidtAsRead; }));

  // A new patient: the screen creates the row and takes the earlier import's place.
  const int inserts = patientInserts();
  import(QStringLiteral("Neumann, Jonas 12.12.2012"));
  ASSERT_TRUE(waitUntil([&] { return imported.isNull(); }));
  ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
  EXPECT_EQ(patientInserts(), inserts + 1);
  EXPECT_EQ(navigator.depth(), 3);
  EXPECT_FALSE(state()->patientId().isEmpty());

  // Back: the consultation from the list shows its own patient again.
  navigator.pop();
  ASSERT_TRUE(waitUntil([&] { return state() == fromList; }));
  EXPECT_TRUE(waitUntil([&] { return recording.recording().state().patientId == meier; }));
  EXPECT_TRUE(waitUntil([&] { return text("appBarTitle") == meierText; }));
}

// The list's consultation records while an import's time limit passes before the switch could
// end (a slow lookup, then a stop that may take its whole limit): the import is given up
// before it touches anything.
TEST_F(ConsultationImportTest, AnImportGivenUpAtItsLimitLeavesTheRecordingConsultationAsItWas) {
  const QString meierCipher = encrypted(QStringLiteral("Meier, Hans 01.02.1970"));
  const QString meier = seedPatient({{"patientnumber", meierCipher}});
  const QString schmidt = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ASSERT_NO_FATAL_FAILURE(recordFromTheList(meier, meierCipher));
  recording.patientForm().updateField(QStringLiteral("history"),
                                      QStringLiteral("Ohrenschmerzen rechts"),
                                      FieldUpdateSource::doctorTyping);
  runTask(recording.patientForm().save());
  ASSERT_EQ(storedPatient(meier).at("history"), "Ohrenschmerzen rechts");

  capture.stopGate = std::make_shared<Settlement<void>>();  // the microphone is slow to stop
  patients.cache().clear();  // the list warmed it: the lookup reads every row, slowly
  const Json schmidtBefore = storedPatient(schmidt);
  devstack.control(
      "POST", "/faults",
      Json{{"method", "GET"}, {"path", "/rest/v1/patients"}, {"latency_ms", 1500}, {"times", 2}});
  bool timedOut = false;
  const auto importing = [&]() -> QCoro::Task<> {
    try {
      co_await importer.importWithin(5s, QStringLiteral("Schmidt | Eva | 05.03.1980"));
    } catch (const TimeoutError&) {
      timedOut = true;
    }
  };
  QCoro::Task<> running = importing();
  run(3s, 100ms);  // the lookup is still under way; the clock stands while it ends
  ASSERT_TRUE(waitUntil([&] {
    return logs.contains(
        "PatientImportService: Import no longer wanted by its caller - not navigating");
  }));
  ASSERT_TRUE(waitUntil([&] { return timedOut; }));
  run(4s, 100ms);  // past every limit a half switch would have run into

  EXPECT_EQ(state(), fromList);
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(recording.recording().state().state, RecordingState::recording);
  EXPECT_EQ(recording.recording().state().patientId, meier);
  EXPECT_EQ(recording.patientForm().patientId(), meier);
  EXPECT_EQ(recording.patientForm().form().history, QStringLiteral("Ohrenschmerzen rechts"));
  EXPECT_TRUE(fromList->actsOnSession());
  EXPECT_EQ(storedPatient(meier).at("history"), "Ohrenschmerzen rechts");
  EXPECT_EQ(storedPatient(schmidt), schmidtBefore);
  capture.stopGate->setDone();
}

// A launch link (or a GDT file) while the doctor records: nothing stops until the doctor has
// seen the patient's name and age and confirmed; a patient kept out is not asked about again
// during that recording; the confirmed screen never starts the microphone by itself.
TEST_F(ConsultationImportTest, AnOutsideImportWhileRecordingWaitsForTheDoctorAndNeverRecords) {
  runTask(preferences.setBool(QStringLiteral("auto_record_on_hotkey"), true));
  PatientImportService linkImport{
      {clock, screen, account.client, patients.identity(), focus,
       [this]() -> RecordingSubsystem& { return recording; }, ImportOrigin::foreign,
       [this](QString identifier) {
         return confirmImportSwitch(services, *language, clock, std::move(identifier));
       }}};
  const QString meierCipher = encrypted(QStringLiteral("Meier, Hans 01.02.1970"));
  const QString meier = seedPatient({{"patientnumber", meierCipher}});
  ASSERT_NO_FATAL_FAILURE(recordFromTheList(meier, meierCipher));
  const auto stillRecordingMeier = [&] {
    return state() == fromList &&
           recording.recording().state().state == RecordingState::recording &&
           recording.recording().state().patientId == meier &&
           recording.patientForm().patientId() == meier;
  };

  std::optional<PatientImportResult> kept;
  const QString schmidtAsLinked = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");
  const auto ask = [&]() -> QCoro::Task<> {
    kept = co_await linkImport.importPatient(schmidtAsLinked);
  };
  QCoro::Task<> asking = ask();
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("importSwitchPatient")) != nullptr; }));
  run(2s, 100ms);
  EXPECT_TRUE(stillRecordingMeier());
  EXPECT_EQ(text("importSwitchPatient"), schmidtAsLinked);
  EXPECT_EQ(text("importSwitchAge"), QStringLiteral("44 Jahre"));
  click(QStringLiteral("importSwitchKeep"));
  ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
  EXPECT_FALSE(kept->success);
  EXPECT_TRUE(stillRecordingMeier());
  // The same link again during this recording: kept out without asking.
  const PatientImportResult again = runTask(linkImport.importPatient(schmidtAsLinked));
  EXPECT_FALSE(again.success);
  EXPECT_TRUE(stillRecordingMeier());

  std::optional<PatientImportResult> opened;
  const auto confirm = [&]() -> QCoro::Task<> {
    opened = co_await linkImport.importPatient(QStringLiteral("Neumann | Jonas | 12.12.2012 | 9"));
  };
  QCoro::Task<> confirming = confirm();
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("importSwitchOpen")) != nullptr; }));
  EXPECT_EQ(text("importSwitchAge"), QStringLiteral("12 Jahre"));
  click(QStringLiteral("importSwitchOpen"));
  ASSERT_TRUE(runUntil([&] { return opened.has_value(); }));
  EXPECT_TRUE(opened->success) << opened->toString().toStdString();
  ASSERT_TRUE(runUntil([&] { return state() != fromList && state() && state()->isInitialized(); }));
  EXPECT_FALSE(state()->parameters().fromHotkey);
  run(3s, 100ms);  // past the automatic start and its retry
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
  EXPECT_FALSE(logs.contains("[AUTO-RECORD] Starting"));
}

// The doctor types a diagnosis and, within the auto-save's delay, the next patient arrives: what
// was typed goes to the row of the patient it was typed for, and never to the next one.
TEST_F(ConsultationImportTest, WhatWasTypedJustBeforeAnImportIsSavedForItsOwnPatient) {
  const QString meierCipher = encrypted(QStringLiteral("Meier, Hans 01.02.1970"));
  const QString meier = seedPatient({{"patientnumber", meierCipher}});
  const QString schmidt = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ASSERT_NO_FATAL_FAILURE(openFromTheList(meier, meierCipher));
  ASSERT_NO_FATAL_FAILURE(typeDiagnosis(QStringLiteral("Akute Tonsillitis")));
  run(std::chrono::milliseconds(1000));

  import(QStringLiteral("Schmidt | Eva | 05.03.1980"));
  ASSERT_TRUE(
      waitUntil([&] { return state() != fromList && state() && state()->isInitialized(); }));
  ASSERT_TRUE(
      runUntil([&] { return storedPatient(meier).value("diagnosis", "") == "Akute Tonsillitis"; }));
  run(std::chrono::milliseconds(3000));
  EXPECT_EQ(storedPatient(schmidt).value("diagnosis", ""), "");
  EXPECT_EQ(recording.patientForm().fieldValue(QStringLiteral("diagnosis")), QString());
}

// The doctor types a diagnosis and closes the application within the auto-save's delay.
TEST_F(ConsultationImportTest, WhatWasTypedJustBeforeQuittingIsSaved) {
  const QString meier = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showConsultation(meier);
  ASSERT_NO_FATAL_FAILURE(typeDiagnosis(QStringLiteral("Akute Tonsillitis")));
  run(std::chrono::milliseconds(1000));
  // As the application ends: the window goes first, then the state holders are disposed.
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoro::waitFor(recording.dispose());
  EXPECT_EQ(storedPatient(meier).value("diagnosis", ""), "Akute Tonsillitis");
}

}  // namespace
}  // namespace tirva
