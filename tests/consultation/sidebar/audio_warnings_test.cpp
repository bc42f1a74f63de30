// The screen's audio-quality warning, its save-error toast and its no-audio notice, over the
// consultation fixture (a session answered by the backend stand-in, a manual clock).
#include "tests/consultation/consultation_fixture.h"
#include "tests/support/shown_toast.h"

#include "app/consultation/sidebar/audio_warnings.h"
#include "app/consultation/sidebar/consultation_sidebar_state.h"
#include "app/consultation/sidebar/no_audio_warning.h"
#include "app/consultation/sidebar/warning_sounds.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;

// The opening words hold no marker, so a count of 0 gives a transcript that has text but nothing
// unclear.
QString withMarkers(int count) {
  QString text = QStringLiteral("Arzt: Guten Tag.");
  for (int i = 0; i < count; ++i) text += QStringLiteral(" Patient: [UNKLAR]");
  return text;
}

class AudioWarningsTest : public test::ConsultationFixture {
protected:
  void SetUp() override {
    ConsultationFixture::SetUp();
    // Sessions are accepted and say nothing unless a test scripts them.
    endpoint.setDefaultScript(devstack::ConnectionScript{});
    // The lambda runs inside the emit, so a toast raised during a form update is in the list when
    // that call returns. Several checks below rely on this and do not wait.
    QObject::connect(
        &services, &ScreenServices::toastRequested,
        [this](const QString& kind, const QString& title, const QString& text, int durationMs) {
          shownToasts.append({kind, title, text, durationMs});
        });
  }

  // EXPECT is used since an ASSERT cannot stand in a function that returns a value.
  ConversationPageState* openPatient() {
    ConversationPageState* page =
        openFromList(seedPatient({{"patientnumber", encrypted(kSchmidt)}}), encrypted(kSchmidt));
    EXPECT_TRUE(waitSettled(page));
    return page;
  }
  // A press of the record button once it takes presses again, as the doctor's.
  void toggle(ConversationPageState* page, RecordingState until) {
    ASSERT_TRUE(runUntil([&] { return page->recordEnabled(); }));
    // The press passes on what the button means at that moment, so one helper both starts and
    // stops; `until` names the state to wait for.
    page->toggleRecording(page->recordPressStops());
    ASSERT_TRUE(runUntil([&] { return recording.recording().state().state == until; }));
  }
  void write(const QString& key, const QString& text) {
    recording.patientForm().updateField(key, text, FieldUpdateSource::system);
  }
  // Picks the tones out of the recorded sounds, which also hold the files played ("file ..."). The
  // result is a copy, so it is fetched anew after each wait.
  std::vector<test::RecordedSounds::Sound> beeps() const {
    std::vector<test::RecordedSounds::Sound> found;
    for (const auto& sound : sounds->sounds()) {
      if (sound.what.startsWith(QStringLiteral("beep"))) found.push_back(sound);
    }
    return found;
  }

  QList<test::ShownToast> shownToasts;
};

TEST_F(AudioWarningsTest, TheSixteenthMarkerBeepsOnTheWorkerOnceAndANewRecordingWarnsAgain) {
  const test::ShownToast warning{"warning", "Audioqualität prüfen",
                                 "Viele Abschnitte der Aufnahme waren unverständlich. Bitte "
                                 "prüfen Sie das Mikrofon und den Abstand zum Sprecher.",
                                 5000};
  ConversationPageState* page = openPatient();
  // A transcript that comes with the patient warns nobody.
  write("transcript", withMarkers(20));
  QCoreApplication::processEvents();
  EXPECT_TRUE(shownToasts.isEmpty());
  // The tag follows the marker count alone, while the toast also needs a running recording: 20
  // markers show the first without the second.
  EXPECT_TRUE(page->sidebar().showsAudioQualityTag());
  // Takes the markers away again, so the recording starts below the limit and the crossing from 15
  // to 16 happens while it runs.
  write("transcript", withMarkers(0));

  toggle(page, RecordingState::recording);
  write("transcript", withMarkers(15));
  EXPECT_FALSE(page->sidebar().showsAudioQualityTag());
  EXPECT_TRUE(shownToasts.isEmpty());
  write("transcript", withMarkers(16));
  EXPECT_EQ(shownToasts, QList<test::ShownToast>({warning}));
  EXPECT_TRUE(page->sidebar().showsAudioQualityTag());
  EXPECT_EQ(
      page->sidebar().audioQualityTagText(),
      QStringLiteral("Audioqualität möglicherweise nicht ausreichend (16 unklare Abschnitte)"));
  // The tone is played on another thread. Its log line is awaited so that the count below does not
  // run ahead of it.
  ASSERT_TRUE(waitUntil([&] { return logs.contains("[AUDIO_QUALITY] Played warning beep"); }));
  ASSERT_EQ(beeps().size(), 1u);
  EXPECT_EQ(beeps()[0].what, QStringLiteral("beep 800 Hz 300 ms"));
  EXPECT_FALSE(beeps()[0].onUiThread);
  EXPECT_TRUE(logs.contains("[AUDIO_QUALITY] Quality threshold exceeded: 16 markers"));

  // Still over the limit, but this recording has already warned.
  write("transcript", withMarkers(25));
  EXPECT_EQ(shownToasts.size(), 1);

  // The next recording starts from nothing: its first change of the form warns at once.
  toggle(page, RecordingState::idle);
  toggle(page, RecordingState::recording);
  // The new text holds no marker. The warning comes from the transcript, which is still over the
  // limit, and shows that a change to another field is enough for the check to run.
  write("history", QStringLiteral("Halsschmerzen"));
  EXPECT_EQ(shownToasts, QList<test::ShownToast>({warning, warning}));
  ASSERT_TRUE(waitUntil([&] { return beeps().size() == 2; }));
}

TEST_F(AudioWarningsTest, AFailedSaveShowsOneToastAndItsClearedErrorCanShowAgain) {
  openPatient();
  // The next PATCH of a patient is answered with a 503, and with "times" at 1 the ones after it
  // are not. One failed save is thus all the backend contributes.
  devstack.control("POST", "/faults",
                   Json{{"method", "PATCH"},
                        {"path", "/rest/v1/patients"},
                        {"status", 503},
                        {"body", {{"message", "upstream down"}}},
                        {"times", 1}});
  // The change counts as the doctor's typing, which the form saves by itself after its delay.
  recording.patientForm().updateField("history", "Halsschmerzen", FieldUpdateSource::doctorTyping);
  ASSERT_TRUE(runUntil([&] { return !shownToasts.isEmpty(); }));
  ASSERT_EQ(shownToasts.size(), 1);
  EXPECT_EQ(shownToasts[0].kind, "error");
  EXPECT_EQ(shownToasts[0].title, "Automatisches Speichern fehlgeschlagen");
  EXPECT_TRUE(shownToasts[0].text.startsWith(QStringLiteral("Fehler beim Speichern: ")))
      << testing::PrintToString(shownToasts[0]);
  EXPECT_EQ(shownToasts[0].durationMs, 5000);
  // Cleared once every listener saw it; the clearing itself shows nothing more.
  ASSERT_TRUE(waitUntil([&] { return recording.patientForm().errorMessage().isEmpty(); }));
  // Lets another full save delay pass, in which a repeated toast would show up.
  run(PatientFormService::kAutoSaveDelay);
  EXPECT_EQ(shownToasts.size(), 1);

  // The prefix is what marks a message as a save error. From here the messages are written
  // straight into the form, without a save that fails.
  const QString timeout =
      PatientFormService::kSaveErrorPrefix + QStringLiteral("Timeout uri=https://db.example/x");
  const QString refused = PatientFormService::kSaveErrorPrefix + QStringLiteral("abgelehnt");
  // Three writes, two toasts: the change of the history finds the same error still set, while the
  // second message differs from the first. The first toast is cut before "uri=", and mid(1) skips
  // the one from the failed save.
  write("errorMessage", timeout);
  write("history", QStringLiteral("anders"));  // the same error still set: no second toast
  write("errorMessage", refused);
  EXPECT_EQ(shownToasts.mid(1),
            (QList<test::ShownToast>{{"error", "Automatisches Speichern fehlgeschlagen",
                                      "Fehler beim Speichern: Timeout", 5000},
                                     {"error", "Automatisches Speichern fehlgeschlagen",
                                      "Fehler beim Speichern: abgelehnt", 5000}}));
  ASSERT_TRUE(waitUntil([&] { return recording.patientForm().errorMessage().isEmpty(); }));
  // The same text as before, but the field was empty in between, so it counts as a new error. That
  // makes one toast from the save, two from above and this one.
  write("errorMessage", refused);
  EXPECT_EQ(shownToasts.size(), 4);

  // The form's other errors stay where the screen shows them.
  QCoreApplication::processEvents();
  // This message has no save prefix, so it raises no toast and is not cleared. Events are run
  // before it to let the clearing of the last save error through, and after it so that a clearing
  // of this one would be noticed.
  write("errorMessage", ConversationPageState::kPatientNotFound);
  QCoreApplication::processEvents();
  EXPECT_EQ(shownToasts.size(), 4);
  EXPECT_EQ(recording.patientForm().errorMessage(), ConversationPageState::kPatientNotFound);
}

TEST_F(AudioWarningsTest, SilenceRaisesTheNoticeOncePerRiseUnlessSwitchedOffOnTheDevice) {
  // The microphone, whose recording runs until stopped (the test audio ends by itself).
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
  ConversationPageState* page = openPatient();
  const QString warning = QStringLiteral(R"({"status":"no_audio_warning","state":"warning"})");
  const QString resolved = QStringLiteral(R"({"status":"no_audio_warning","state":"resolved"})");
  // The warning goes out with the first audio of the session. The script has to be set before the
  // recording starts, because that is when the connection is made.
  devstack::ConnectionScript script;
  script.onFirstAudio = {warning};
  endpoint.scriptNextConnection(script);
  QSignalSpy notices(&page->sidebar(), &ConsultationSidebarState::noAudioNoticeRequested);
  toggle(page, RecordingState::recording);
  ASSERT_TRUE(runUntil([&] { return notices.size() == 1; }));
  // The cue is played on a worker and can come after the notice.
  ASSERT_TRUE(waitUntil([&] { return !sounds->sounds().empty(); }));
  EXPECT_EQ(sounds->sounds()[0].what, QStringLiteral("file ") + noAudioCuePath());
  EXPECT_FALSE(sounds->sounds()[0].onUiThread);
  EXPECT_TRUE(logs.contains("[AUDIO_QUALITY] Showing no-audio notice"));

  // Still silent over later changes: no second notice; silent again after sound: one more.
  const int connection = endpoint.connections().back().id;
  // The silence flag is already set, so the same message again is no rise.
  endpoint.sendText(connection, warning);
  run(1s);
  EXPECT_EQ(notices.size(), 1);
  endpoint.sendText(connection, resolved);
  // The flag has to be seen falling before the next warning is sent; without that the two could
  // not be told from one long silence.
  ASSERT_TRUE(runUntil([&] { return !recording.recording().state().silentAudioDetected; }));
  endpoint.sendText(connection, warning);
  ASSERT_TRUE(runUntil([&] { return notices.size() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return sounds->sounds().size() == 2; }));
  EXPECT_EQ(recording.recording().state().state, RecordingState::recording);

  // The switch takes effect in the running session. Sound and silence follow once more, so there
  // is a real rise to be suppressed.
  consultation.noAudioWarning().setEnabled(false);
  endpoint.sendText(connection, resolved);
  ASSERT_TRUE(runUntil([&] { return !recording.recording().state().silentAudioDetected; }));
  endpoint.sendText(connection, warning);
  // Unchanged counts alone could also mean that the message has not arrived yet. The log line
  // proves that it was handled, and the short run after it leaves room for a late notice.
  ASSERT_TRUE(runUntil([&] {
    return logs.contains("[AUDIO_QUALITY] No-audio cue suppressed (disabled on this device)");
  }));
  run(100ms);
  EXPECT_EQ(notices.size(), 2);
  EXPECT_EQ(sounds->sounds().size(), 2u);
}

// The desktop's recorder is reached through `sounds`, which desktopWithRecordedSounds fills in.
TEST(WarningSoundsTest, AMissingCueOrAFailingToneIsLoggedAndNothingElseHappens) {
  test::LogCapture logs;
  desktop_sim::Desktop simulation;
  test::RecordedSounds* sounds = nullptr;
  Desktop desktop{test::desktopWithRecordedSounds(simulation, sounds)};
  {
    WarningSounds warnings(desktop, QStringLiteral("/nowhere/no_audio_cue.wav"));
    // A missing file is found out at once and does not get as far as the desktop, so the check
    // needs no wait, unlike the one for the tone below.
    warnings.playCue();
    EXPECT_TRUE(logs.contains(
        "[SoftCuePlayer] failed to play assets/sounds/no_audio_cue.wav: the file is missing"));
    EXPECT_TRUE(sounds->sounds().empty());

    sounds->fails = true;
    warnings.beep();
    ASSERT_TRUE(waitUntil([&] {
      return logs.contains("[AUDIO_QUALITY] Failed to play beep: the tone could not be played");
    }));
  }
  // Counted after WarningSounds is gone: the one entry is the tone that was tried and failed.
  EXPECT_EQ(sounds->sounds().size(), 1u);
}

TEST(NoAudioWarningTest, TheStoredChoiceIsReadAtOnceAndAFailedReadKeepsTheWarningOn) {
  test::LogCapture logs;
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath(QStringLiteral("preferences.ini")));
  NoAudioWarning unset(preferences);
  // `unset` was made before the choice was stored and stays on, since it does not follow later
  // writes. `off` is made after it and reads the stored false.
  runTask(preferences.setBool(NoAudioWarning::kPreferenceKey, false));
  NoAudioWarning off(preferences);
  ASSERT_TRUE(waitUntil([&] { return !off.enabled(); }));
  EXPECT_TRUE(unset.enabled());

  FailingPreferencesStore failing;
  NoAudioWarning unreadable(failing);
  // Once the log line is there the read has failed, so the value checked next is the one that
  // remains afterwards.
  ASSERT_TRUE(waitUntil([&] { return logs.contains("[NoAudioWarning] load failed: "); }));
  EXPECT_TRUE(unreadable.enabled());
}

}  // namespace
}  // namespace tirva
