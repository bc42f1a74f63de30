// The consultation screen and the recording session: leaving and switching the patient while
// the scripted consultation runs keep every text with its own patient.
#include "tests/consultation/consultation_fixture.h"

#include "app/consultation/screen/record_press_hold.h"

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::waitUntil;
using ScriptedConsultation = devstack::ScriptedConsultation;
using ConsultationSessionTest = test::ConsultationFixture;

const QString kMeier = QStringLiteral("Meier, Anna 01.02.1970");

class RecordingConsultationTest : public ConsultationSessionTest {
protected:
  // A patient of the list, opened and recording until the scripted texts have filled its form.
  ConversationPageState* recordingPatient(const QString& identifier, QString& id) {
    const QString ciphertext = encrypted(identifier);
    id = seedPatient({{"patientnumber", ciphertext}});
    navigator.push(QStringLiteral("/home"));
    ConversationPageState* page = openFromList(id, ciphertext);
    EXPECT_TRUE(waitSettled(page));
    page->toggleRecording(page->recordPressStops());
    EXPECT_TRUE(runUntil([&] {
      return recording.patientForm().fieldValue(QStringLiteral("therapy")) ==
             ScriptedConsultation::kTherapy;
    }));
    EXPECT_EQ(recording.recording().state().state, RecordingState::recording);
    return page;
  }
};

TEST_F(RecordingConsultationTest, GoingHomeWhileRecordingStopsTheSessionAndSavesTheForm) {
  QString id;
  ConversationPageState* page = recordingPatient(kSchmidt, id);
  page->goHome();
  ASSERT_TRUE(waitUntil([&] { return navigator.current()->name == QStringLiteral("/home"); }));
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
  EXPECT_FALSE(recording.recording().state().patientId.has_value());
  ASSERT_TRUE(waitUntil([&] {
    return storedPatient(id).value("therapy", "") == ScriptedConsultation::kTherapy.toStdString();
  }));
  EXPECT_EQ(storedPatient(id).value("history", ""), ScriptedConsultation::kHistory.toStdString());
  EXPECT_TRUE(waitUntil([&] { return endpoint.openConnectionCount() == 0; }));
}

TEST_F(RecordingConsultationTest, AnImportOfAnotherPatientEndsTheRunningRecordingFirst) {
  QString first;
  ConversationPageState* below = recordingPatient(kSchmidt, first);
  const QString second = seedPatient({{"patientnumber", encrypted(kMeier)}});
  ConversationPageState* above = openImport(kMeier, second);
  ASSERT_TRUE(waitSettled(above));
  EXPECT_NE(recording.recording().state().state, RecordingState::recording);
  run(3s);  // whatever the backend still sends, and the auto-saves

  // The first patient's texts are in its own row, none in the second's form or row.
  ASSERT_TRUE(waitUntil([&] {
    return storedPatient(first).value("therapy", "") ==
           ScriptedConsultation::kTherapy.toStdString();
  }));
  EXPECT_EQ(recording.patientForm().patientId(), second);
  EXPECT_TRUE(recording.patientForm().fieldValue(QStringLiteral("therapy")).isEmpty());
  EXPECT_TRUE(recording.patientForm().form().transcript.isEmpty());
  const Json secondRow = storedPatient(second);
  EXPECT_EQ(secondRow.value("therapy", ""), "");
  EXPECT_EQ(secondRow.value("transcript", ""), "");

  // The screen below goes: the session stays with the patient shown above.
  below->dispose();
  EXPECT_EQ(recording.recording().state().patientId, second);
  EXPECT_TRUE(
      logs.contains("[CLEANUP] Skipping patient ID clear - provider already owned by "
                    "another patient (" +
                    second + " != " + first + ")"));
}

class RecordButtonTest : public ConsultationSessionTest {
protected:
  // A patient of the list, recording, its button ready for the next press; none when it failed.
  ConversationPageState* recordingFromTheList() {
    const QString ciphertext = encrypted(kSchmidt);
    ConversationPageState* page =
        openFromList(seedPatient({{"patientnumber", ciphertext}}), ciphertext);
    if (!waitSettled(page)) return nullptr;
    page->toggleRecording(false);
    return runUntil([&] { return page->mainRecording() && page->recordEnabled(); }) ? page
                                                                                    : nullptr;
  }
};

// The record button acts on what it offered when it was pressed. The backend ending the session
// between the showing of "Stoppen" and the press turns that press into nothing; a recording
// begun elsewhere meanwhile is not stopped by a press made to start one.
TEST_F(RecordButtonTest, APressActsOnWhatTheButtonOfferedWhenItWasPressed) {
  ConversationPageState* page = recordingFromTheList();
  ASSERT_TRUE(page);
  const bool stopShown = page->recordPressStops();
  ASSERT_TRUE(stopShown);

  endpoint.sendText(endpoint.connections().back().id,
                    QStringLiteral(R"({"status":"transcription_complete"})"));
  ASSERT_TRUE(
      runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));
  const int upgrades = endpoint.upgradeRequestCount();
  // Right after the change the button takes no press at all: one was on its way to "Stoppen".
  EXPECT_FALSE(page->recordEnabled());
  page->toggleRecording(false);
  ASSERT_TRUE(runUntil([&] { return page->recordEnabled(); }));
  page->toggleRecording(stopShown);
  run(2s);
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
  EXPECT_EQ(endpoint.upgradeRequestCount(), upgrades);
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[ConversationPage] Record press to stop ignored: the session is idle now")));

  // The button shows "Aufnahme" while a recording starts by another way (the automatic start).
  const bool startShown = page->recordPressStops();
  ASSERT_FALSE(startShown);
  page->startOrStopRecording(RecordPress::start);
  ASSERT_TRUE(runUntil([&] { return page->mainRecording() && page->recordEnabled(); }));
  page->toggleRecording(startShown);
  run(2s);
  EXPECT_TRUE(page->mainRecording());
  EXPECT_EQ(endpoint.upgradeRequestCount(), upgrades + 1);
}

// A double click on "Stoppen" just as the recording ends by itself: the first click's stop waits
// for the microphone, the backend ends the session meanwhile (the button turns to "Aufnahme"),
// and the second click lands after the label's hold. The button stays held until the stop has
// returned, and a moment longer, so the second click starts nothing.
TEST_F(RecordButtonTest, AClickPairAroundTheRecordingsOwnEndStartsNoNewRecording) {
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
  ConversationPageState* page = recordingFromTheList();
  ASSERT_TRUE(page);
  const int upgrades = endpoint.upgradeRequestCount();

  capture.stopGate = std::make_shared<Settlement<void>>();  // the microphone is slow to stop
  page->toggleRecording(page->recordPressStops());
  EXPECT_FALSE(page->recordEnabled());
  endpoint.sendText(endpoint.connections().back().id,
                    QStringLiteral(R"({"status":"recording_complete"})"));
  ASSERT_TRUE(
      runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));
  run(RecordPressHold::kHold + 100ms);
  EXPECT_FALSE(page->recordEnabled());
  page->toggleRecording(page->recordPressStops());
  run(1s);
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
  EXPECT_EQ(endpoint.upgradeRequestCount(), upgrades);
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[ConversationPage] Record press ignored: the button just changed")));

  // The stop returns: the hold runs on for its moment, then a press starts a recording again.
  capture.stopGate->setDone();
  run(RecordPressHold::kHold - 100ms);
  EXPECT_FALSE(page->recordEnabled());
  ASSERT_TRUE(runUntil([&] { return page->recordEnabled(); }));
  page->toggleRecording(page->recordPressStops());
  ASSERT_TRUE(runUntil([&] { return page->mainRecording(); }));
  EXPECT_EQ(endpoint.upgradeRequestCount(), upgrades + 1);
}

TEST_F(RecordingConsultationTest, TheScreenBelowTakesItsPatientBackWhenTheOneAboveCloses) {
  QString first;
  ConversationPageState* below = recordingPatient(kSchmidt, first);
  below->pageDeactivated();
  const QString second = seedPatient({{"patientnumber", encrypted(kMeier)}});
  ConversationPageState* above = openImport(kMeier, second);
  ASSERT_TRUE(waitSettled(above));
  above->requestBack();
  ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 2; }));
  above->dispose();
  below->pageActivated();

  EXPECT_EQ(recording.recording().state().patientId, first);
  EXPECT_EQ(recording.patientForm().patientId(), first);
  ASSERT_TRUE(waitSettled(below));
  ASSERT_TRUE(waitUntil([&] {
    return recording.patientForm().fieldValue(QStringLiteral("therapy")) ==
           ScriptedConsultation::kTherapy;
  }));
}

}  // namespace
}  // namespace tirva
