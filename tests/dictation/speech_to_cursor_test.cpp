/*
 * Plays whole dictations through the fixture, from key press to paste, and checks what the
 * endpoint received, what reached the clipboard and what the overlay shows. A test queues its
 * script with the endpoint before the connection opens, then presses and releases the key and runs
 * clock and events until the dictation is idle. The cases include hold and toggle mode, an aborted
 * start, timeouts, server errors, a late answer, a missing token and pasting inside the
 * application.
 */
#include "tests/dictation/speech_to_cursor_fixture.h"

#include "app/config/dictation_hotkey_control.h"
#include "app/config/hotkey_preferences.h"

#include <QRegularExpression>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

TEST_F(SpeechToCursorTest, TheHotkeySettingsReachTheRunningDictationUntilItIsDisposed) {
  // The fixture's initialize() has registered stc as the active control, and dispose() takes it
  // out again, as the last check shows.
  ASSERT_EQ(DictationHotkeyControl::active(), &stc);
  DictationHotkeyControl& control = *DictationHotkeyControl::active();
  control.stopMonitoring();
  EXPECT_FALSE(stc.isMonitoring());
  const HotkeyConfig f9{0x70042};
  // Updating the key also resumes the monitoring stopped above and stores the new key in the
  // preferences.
  runTask(control.updateHotkey(f9));
  EXPECT_TRUE(stc.isMonitoring());
  EXPECT_EQ(runTask(HotkeyPreferences::loadStcHotkey(preferences)), f9);
  runTask(control.updateTriggerMode(SpeechToCursorTriggerMode::pressToToggle));
  EXPECT_EQ(runTask(HotkeyPreferences::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::pressToToggle);
  runTask(stc.dispose());
  EXPECT_EQ(DictationHotkeyControl::active(), nullptr);
}

TEST_F(SpeechToCursorTest, HoldToTalkStreamsTheExactTextsAndPastesTheTranscript) {
  patient = QStringLiteral("42");
  // Queued before the key press, because the next connection takes the script.
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat eins.")));
  const QByteArray chunk(640, '\x11');
  dictate(chunk);
  ASSERT_TRUE(runUntil([this] { return idle(); }));

  ASSERT_EQ(endpoint.connections().size(), 1u);
  const devstack::SpeechToCursorConnection& connection = endpoint.connections().front();
  EXPECT_EQ(connection.patientId, QStringLiteral("42"));
  EXPECT_EQ(endpoint.lastToken(), QStringLiteral("good-token"));
  // Compares the complete list, so an extra, missing or reordered message fails. The stop message
  // must come last.
  EXPECT_EQ(connection.texts, (QStringList{kInit, kAudioConfig, kMeasured, kStopped}));
  EXPECT_EQ(connection.audio, chunk);
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat eins."));
  // A transcript without a text block puts plain text only on the clipboard.
  EXPECT_FALSE(sim.clipboardHtml().has_value());
  EXPECT_EQ(ctrlVs(), 1);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
  EXPECT_EQ(microphone.recordersAlive(), 0);  // released after the stop
}

// The consultation recording's state goes into the log when a dictation starts and stops.
TEST_F(SpeechToCursorTest, TheConsultationRecordingsStateIsLoggedAtStartAndStop) {
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat eins.")));
  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  // The snapshot comes from the fixture's callback and must appear unchanged in both lines.
  EXPECT_TRUE(logs.contains("[SpeechToCursor] Recording snapshot at start: " + snapshot));
  EXPECT_TRUE(logs.contains("[SpeechToCursor] Recording snapshot at stop: " + snapshot));
}

TEST_F(SpeechToCursorTest, ATextBlockWithBoldPartsGoesOnTheClipboardAsHtmlToo) {
  auto script = devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat Befund"));
  // The markup carries the bold part and characters to escape. The HTML is made from it and not
  // from the transcript's plain text.
  script.snippetName = QStringLiteral("Befund");
  script.snippetMarkup = QStringLiteral("*Befund* <ok> & x");
  endpoint.scriptNextConnection(script);
  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));

  // The test sets no patient, and the connection then carries the word anonymous.
  EXPECT_EQ(endpoint.connections().front().patientId, QStringLiteral("anonymous"));
  EXPECT_EQ(QString::fromStdString(sim.clipboardHtml().value_or("")),
            QStringLiteral("<span style=\"font-family:Arial; font-size:11pt\"><b>Befund</b> "
                           "&lt;ok&gt; &amp; x</span>"));
  EXPECT_EQ(stc.overlay().state(), OverlayState::snippetInserted);
  run(1500ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
}

TEST_F(SpeechToCursorTest, AReleaseWhileConnectingAbortsWithoutAudio) {
  stc.onHotkeyDown();
  // The press reaches this phase before events are processed, so the release below surely falls
  // into the time of connecting.
  ASSERT_EQ(stc.phase(), SpeechPhase::wsReadyAwait);
  stc.onHotkeyUp();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  // Runs on after idle, so that a recorder or message started late would still be noticed.
  run(100ms);

  // The endpoint may or may not have accepted a connection before the abort. Either is fine, as
  // long as nothing was sent over it.
  for (const auto& connection : endpoint.connections()) {
    EXPECT_TRUE(connection.texts.isEmpty());
    EXPECT_EQ(connection.audioFrames, 0);
  }
  // Counts recorders ever created, not those alive: the microphone must not have been opened even
  // briefly.
  EXPECT_EQ(microphone.recordersCreated(), 0);
  EXPECT_FALSE(stc.overlay().isVisible());
  EXPECT_TRUE(diagnosticText().contains(QStringLiteral("[releasedDuringStart]")));
  EXPECT_TRUE(diagnosticText().contains(QStringLiteral("[abortInFlightStart]")));
}

// The gap runs from the first press to the second; stops says whether the second one ends the
// recording.
struct DebounceCase {
  int gapMs;
  bool stops;
};

class ToggleDebounceTest : public SpeechToCursorTest,
                           public ::testing::WithParamInterface<DebounceCase> {};

TEST_P(ToggleDebounceTest, ASecondPressWithinTheDebounceIsTheSamePress) {
  runTask(stc.changeTriggerMode(SpeechToCursorTriggerMode::pressToToggle));
  const qint64 start = clock.elapsedMs();
  stc.onHotkeyDown();
  stc.onHotkeyUp();
  ASSERT_TRUE(runUntil([this] { return recording(); }));
  // Connecting has used up part of the gap already. If recording began after 40 ms, a gap of 2999
  // leaves 2959 to go. The assertion guards against a start that took longer than the gap.
  const qint64 rest = GetParam().gapMs - (clock.elapsedMs() - start);
  ASSERT_GT(rest, 0);
  // One exact jump instead of run(), whose steps of 10 ms could not tell 2999 from 3000.
  clock.advance(std::chrono::milliseconds(rest));
  stc.onHotkeyDown();
  stc.onHotkeyUp();
  run(50ms);
  EXPECT_EQ(stc.isRecording(), !GetParam().stops);
  ASSERT_FALSE(endpoint.connections().empty());
  // The stop message at the endpoint must agree with the local state: it is there only when the
  // second press counted.
  EXPECT_EQ(endpoint.connections().front().texts.contains(kStopped), GetParam().stops);
}

// The limit itself counts as a new press: 2999 ms is still the same one, 3000 ms stops the
// recording.
INSTANTIATE_TEST_SUITE_P(Gaps, ToggleDebounceTest,
                         ::testing::Values(DebounceCase{2999, false}, DebounceCase{3000, true}));

TEST_F(SpeechToCursorTest, NoAnswerWithinTwentySecondsShowsTheErrorThenHides) {
  endpoint.scriptNextConnection(devstack::SpeechToCursorScript::silence());
  dictate();
  run(100ms);
  ASSERT_EQ(stc.overlay().state(), OverlayState::processing);
  // With the 100 ms before, 19.9 s have passed since the release and the dictation still waits.
  // The next 200 ms go past the 20 s limit.
  run(19'800ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::processing);
  run(200ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::error);
  EXPECT_TRUE(idle());
  run(1500ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
  EXPECT_EQ(microphone.recordersAlive(), 0);

  // The elapsed time varies with the connecting, so only its form is checked. The mark has no
  // message, which leaves the single space before the end of the line.
  const QRegularExpression line(QStringLiteral(
      R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\]\[\+\d+ms\]\[MARK\]\[SpeechToCursor\]\[0\]\[processingTimeout\] $)"));
  bool found = false;
  // Other marks stand in the same file, so one matching line is enough.
  for (const QString& text : diagnosticText().split(u'\n')) found |= line.match(text).hasMatch();
  EXPECT_TRUE(found) << diagnosticText().toStdString();
}

TEST_F(SpeechToCursorTest, NoAudioShowsTheBannerForFourSeconds) {
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::failure(QStringLiteral("no_audio")));
  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  EXPECT_EQ(stc.overlay().state(), OverlayState::noSignal);
  EXPECT_EQ(stc.overlay().bannerText(), QStringLiteral("Kein Mikrofonsignal: Systemstandard"));
  EXPECT_TRUE(clipboard().isEmpty());
  // The two runs enclose the four seconds: 3990 ms is just short of the end and the next 20 ms
  // pass it.
  run(3990ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::noSignal);
  run(20ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
  EXPECT_EQ(microphone.recordersAlive(), 0);
}

TEST_F(SpeechToCursorTest, ALateAnswerOfAnEarlierDictationNeverPastes) {
  // Scripts are used in order of connection: the first dictation gets no answer, the second gets
  // its transcript.
  endpoint.scriptNextConnection(devstack::SpeechToCursorScript::silence());
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat neu")));
  dictate();
  run(100ms);
  ASSERT_EQ(stc.overlay().state(), OverlayState::processing);
  // A new dictation while the first waits: the first socket goes, its answer is not wanted.
  stc.onHotkeyDown();
  // Sent before events run for the new press, so the old answer is under way just as its socket is
  // given up.
  endpoint.sendText(1, QStringLiteral(R"({"status":"success","text":"Diktat alt"})"));
  ASSERT_TRUE(runUntil([this] { return recording(); }));
  run(100ms);
  EXPECT_TRUE(clipboard().isEmpty());
  // The endpoint sees the first connection closed, so the old dictation has not just been ignored
  // but ended.
  EXPECT_FALSE(endpoint.connections().front().open);

  // This is the second dictation's recorder; its shorter chunk of other bytes sets it apart from
  // the first.
  microphone.recorder()->deliver(QByteArray(320, '\x22'));
  run(50ms);
  stc.onHotkeyUp();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat neu"));
  // One paste over the whole test shows that the old text was not pasted at some earlier point
  // either.
  EXPECT_EQ(ctrlVs(), 1);
  EXPECT_EQ(microphone.recordersAlive(), 0);
}

TEST_F(SpeechToCursorTest, WithoutATokenNoSocketOpensAndTheErrorShows) {
  token.reset();
  stc.onHotkeyDown();
  run(50ms);
  // Counts the requests themselves, so even an attempt that the endpoint would have refused shows
  // up here.
  EXPECT_EQ(endpoint.upgradeRequestCount(), 0);
  EXPECT_EQ(stc.overlay().state(), OverlayState::error);
  EXPECT_FALSE(stc.isRecording());
  run(1500ms);
  EXPECT_FALSE(stc.overlay().isVisible());
}

TEST_F(SpeechToCursorTest, TheInAppPasteTakesTheTextAndNoCtrlVIsSent) {
  int pastes = 0;
  // Returns true, which tells the dictation that the paste was handled and that no key press is
  // needed. The text is on the clipboard all the same.
  stc.setInAppPasteCallback([&pastes] { return ++pastes > 0; });
  stc.insertText(QStringLiteral("Diktat hier"), std::nullopt);
  EXPECT_EQ(pastes, 1);
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat hier"));
  EXPECT_EQ(ctrlVs(), 0);

  // A callback that throws counts as not handled, and its exception does not leave insertText().
  stc.setInAppPasteCallback([]() -> bool { throw std::runtime_error("no field"); });
  stc.insertText(QStringLiteral("Diktat dort"), std::nullopt);
  EXPECT_EQ(ctrlVs(), 1);  // the failed in-app paste falls back to Ctrl+V
}

}  // namespace
}  // namespace tirva
