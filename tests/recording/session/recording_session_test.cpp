// The recording session end to end against the backend stand-in on loopback: the scripted
// consultation, batching with completion, the final-transcript wait, reconnect replay,
// patient switches and cancelled starts.
#include "tests/recording/session_fixture.h"

#include "app/recording/audio/microphone_start_exception.h"
#include "app/recording/field_protection/field_protection_ownership.h"
#include "app/recording/messages/audio_config.h"
#include "app/recording/messages/session_protocol.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::ConnectionScript;
using devstack::ScriptedConsultation;

// Adds nothing to the fixture but the suite's name. GoogleTest builds a new backend, session and
// form for each test, so scripts, counters and logs start fresh.
class RecordingSessionTest : public SessionFixture {};

TEST_F(RecordingSessionTest, WholeConsultationFillsTheFormAndSavesItOnce) {
  backend.endpoint.setDefaultScript(ConnectionScript::consultation());
  startRecording();
  speak();
  // Frames arrive in real time, but batches wait on the manual clock, so the texts reach the form
  // only once the clock has moved past their quiet time.
  run(1s);
  EXPECT_EQ(form.form().history, ScriptedConsultation::kHistory);
  EXPECT_EQ(form.form().findings, ScriptedConsultation::kFindings);
  EXPECT_EQ(form.form().therapy, ScriptedConsultation::kTherapy);
  EXPECT_EQ(voiceMode.state().mode, VoiceMode::directed);
  EXPECT_TRUE(sessionPhase.endingSoon());
  EXPECT_EQ(translation.finalText(), QStringLiteral("Doctor: Good day."));

  session.stop();
  ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  // Idle is already reached. The extra 3 s let remaining batches apply and would bring out a
  // second completion from a timer left running.
  run(3s);
  EXPECT_EQ(form.form().transcript, ScriptedConsultation::kFinalTranscript);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(session.hasSessionSocket());
  // Reads the stored row as well as the form, so a text that was shown but not saved fails here.
  const Json row = store.row(kPatient);
  EXPECT_EQ(row.value("history", ""), ScriptedConsultation::kHistory.toStdString());
  EXPECT_EQ(row.value("transcript", ""), ScriptedConsultation::kFinalTranscript.toStdString());
  // The session opened with the requested format and closed with its stop.
  const QStringList texts = textFramesOf(1);
  // Stops the test on an empty list, because front() needs at least one element.
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ(texts.front(), requestedAudioConfig());
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[WEBSOCKET] Received final transcript completion signal")));
}

TEST_F(RecordingSessionTest, FinalTranscriptArrivesWithinTheWait) {
  backend.endpoint.setDefaultScript(ConnectionScript::consultation());
  startRecording();
  speak();
  run(1s);
  const qint64 stoppedAt = clock.elapsedMs();
  session.stop();
  // The wait runs on the manual clock, which is not stepped here, so idle has to come from the
  // backend's completion and not from the wait running out.
  ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  EXPECT_LT(clock.elapsedMs() - stoppedAt, RecordingStateNotifier::kFinalTranscriptWait.count());
}

TEST_F(RecordingSessionTest, BurstWithCompletionInOneBatchAppliesEveryUpdate) {
  const QStringList keys{"history", "findings", "diagnosis", "therapy", "recommendation"};
  QStringList burst;
  // Each update names its category and carries the text under the same key: for history, category
  // is "history" and history is "Text history". The form is read back by that key below.
  for (const QString& key : keys)
    burst.append(
        json({{"category", key.toStdString()}, {key.toStdString(), "Text " + key.toStdString()}}));
  // The completion closes the same burst, so it can arrive while the five updates are still
  // waiting to be applied. Ending the session must not discard them.
  burst.append(json({{"status", "transcription_complete"}}));
  ConnectionScript script;
  script.onFirstAudio = burst;
  backend.endpoint.scriptNextConnection(script);
  startRecording();
  speak();
  ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  // The session went idle without the clock being stepped; this gives a batch that is still
  // waiting its time to apply.
  run(1s);
  for (const QString& key : keys)
    EXPECT_EQ(form.fieldValue(key), QStringLiteral("Text ") + key) << key.toStdString();
  EXPECT_EQ(completions, 1);
}

TEST_F(RecordingSessionTest, ASteadyStreamShowsItsTextsWhileItLasts) {
  startRecording();
  // A message every 20 ms never leaves the 100 ms quiet time a batch waits for.
  for (int i = 0; i < 15; ++i) {
    // Connections are numbered from 1, so this goes to the one startRecording opened. The changing
    // number keeps the messages distinct, since a repeated message would be skipped as a
    // duplicate.
    backend.endpoint.sendText(
        1, json({{"category", "history"}, {"history", "Text " + std::to_string(i)}}));
    // The message has to land before the clock moves; otherwise several could arrive at the same
    // clock time and the 20 ms spacing would be lost.
    backend.pumpNetwork();
    clock.advance(20ms);
  }
  // The loop covers 15 x 20 ms = 300 ms and no quiet time follows it, so a text can be here only
  // if one was applied during the stream. Which one is left open, as that depends on where the
  // batch was cut.
  EXPECT_FALSE(form.fieldValue(QStringLiteral("history")).isEmpty());
}

TEST_F(RecordingSessionTest, StopWithoutCompletionEndsIdleAfterTheWait) {
  startRecording();
  session.stop();
  ASSERT_TRUE(backend.settle(
      [this] { return session.state().state == RecordingState::waitingForTranscript; }));
  // Pins the wait at 1500 ms: after 1400 ms the session still waits, and the next 100 ms end it
  // with one completion. The 5 s after that would show a second one.
  clock.advance(1400ms);
  EXPECT_EQ(session.state().state, RecordingState::waitingForTranscript);
  EXPECT_EQ(completions, 0);
  clock.advance(100ms);
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_EQ(completions, 1);
  clock.advance(5s);
  EXPECT_EQ(completions, 1);
  // The stop reached the backend as a binary frame.
  ASSERT_TRUE(backend.settle(
      [this] { return backend.endpoint.receivedAudio().contains("recording_stopped"); }));
}

// A new connection knows nothing of the session, so the client has to repeat the audio format, the
// bound template and the locked fields before the audio it kept during the gap. The frames of
// connection 2 are checked in exactly that order.
TEST_F(RecordingSessionTest, ReconnectReplaysConfigTemplateAndLocksBeforeBufferedAudio) {
  startRecording();
  // The placeholder text [[Befund]] is bound here, while the replay below is expected to carry an
  // empty string for findings: the backend gets the field without its placeholder.
  EXPECT_TRUE(session.bindTemplate(QStringLiteral("t-1"), QStringLiteral("Kontrolle"),
                                   Json{{"findings", "[[Befund]]"}}, std::nullopt, std::nullopt));
  // Typing by the doctor locks a field. Two locked fields make the replay send two ownership
  // messages, history before therapy.
  form.updateField(QStringLiteral("history"), QStringLiteral("vom Arzt"),
                   FieldUpdateSource::doctorTyping);
  form.updateField(QStringLiteral("therapy"), QStringLiteral("vom Arzt"),
                   FieldUpdateSource::doctorTyping);
  backend.pumpNetwork();
  backend.endpoint.dropAll();
  ASSERT_TRUE(
      backend.settle([this] { return session.state().state == RecordingState::reconnecting; }));
  // The session is reconnecting, so these three chunks cannot go out yet and must be held until
  // the second connection is up.
  speak(3);
  backend.advance(3s, 100ms);
  // The state alone would not show that a new connection was made; the count of two ties it to the
  // reconnect.
  ASSERT_TRUE(backend.settle([this] {
    return session.state().state == RecordingState::recording &&
           backend.endpoint.connections().size() == 2;
  }));
  backend.advance(1s, 100ms);
  // Holds pointers into the endpoint's list of frames, so the checks follow at once, with no event
  // processing in between that could add frames.
  std::vector<const devstack::ReceivedFrame*> second;
  for (const devstack::ReceivedFrame& frame : backend.endpoint.frames())
    if (frame.connection == 2) second.push_back(&frame);
  // Four text frames and at least one audio frame are needed before the indexes 0 to 4 below may
  // be used.
  ASSERT_GE(second.size(), 5u);
  EXPECT_EQ(QString::fromUtf8(second[0]->data), requestedAudioConfig());
  EXPECT_EQ(QString::fromUtf8(second[1]->data),
            templateAppliedMessage(QStringLiteral("t-1"), QStringLiteral("Kontrolle"),
                                   Json{{"findings", ""}}));
  EXPECT_EQ(QString::fromUtf8(second[2]->data),
            fieldOwnershipMessage(true, QStringLiteral("history")));
  EXPECT_EQ(QString::fromUtf8(second[3]->data),
            fieldOwnershipMessage(true, QStringLiteral("therapy")));
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(second[i]->binary) << i;
  EXPECT_TRUE(second[4]->binary);
}

// The switch itself has to end the running session: the first patient's texts are saved, and a
// text still on its way must not land in the second patient's form or row.
TEST_F(RecordingSessionTest, PatientSwitchWhileRecordingSavesTheFirstAndLeavesTheSecondEmpty) {
  backend.endpoint.setDefaultScript(ConnectionScript::consultation());
  startRecording();
  speak();
  run(1s);
  ASSERT_EQ(form.form().history, ScriptedConsultation::kHistory);
  // More texts in flight while the doctor opens the next patient.
  backend.endpoint.sendText(1, json({{"category", "diagnosis"}, {"diagnosis", "Tonsillitis"}}));
  // Delivers the diagnosis without stepping the clock afterwards, so it can still be waiting in a
  // batch when the patient changes.
  backend.pumpNetwork();
  // The session switches before the form. Its completion runs inside this call and saves the form,
  // which at that moment still belongs to the first patient; the other order would save under the
  // second.
  session.setPatientId(kOtherPatient);
  form.setPatientId(kOtherPatient);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_FALSE(session.hasSessionSocket());
  // Long enough for a leftover batch to fire. If the pending diagnosis had survived the switch, it
  // would now show up in the empty form.
  run(3s);
  EXPECT_EQ(store.row(kPatient).value("history", ""), ScriptedConsultation::kHistory.toStdString());
  EXPECT_TRUE(form.form().history.isEmpty());
  EXPECT_TRUE(form.form().diagnosis.isEmpty());
  EXPECT_FALSE(form.form().hasContent());
  EXPECT_FALSE(store.row(kOtherPatient).contains("diagnosis"));
}

// Two causes meet here, the backend's completion signal and the patient switch, and together they
// may run the completion callback only once. The clock is not moved between them.
TEST_F(RecordingSessionTest, CompletionPendingAtAPatientSwitchCompletesOnce) {
  startRecording();
  backend.endpoint.sendText(1, json({{"status", "recording_complete"}}));
  backend.pumpNetwork();
  session.setPatientId(kOtherPatient);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(logs.contains(QStringLiteral("[WEBSOCKET] Received recording_complete signal")));
  EXPECT_EQ(session.state().state, RecordingState::idle);
}

// The stop comes before the event loop has turned, so the connection attempt is still open.
// Nothing was recorded, hence no completion and no save, and a cancelled start is not reported as
// an error.
TEST_F(RecordingSessionTest, StopWhileTheSocketOpensLeavesNothingRunning) {
  session.start(kPatient);
  EXPECT_EQ(session.state().state, RecordingState::connecting);
  session.stop();
  EXPECT_EQ(session.state().state, RecordingState::idle);
  // Gives late results of the cancelled start time to arrive; one that was still acted on would
  // leave a socket, a recorder or an open connection behind.
  backend.advance(1s, 100ms);
  EXPECT_FALSE(session.hasSessionSocket());
  EXPECT_FALSE(session.hasAudioHelper());
  EXPECT_EQ(capture.recordersAlive(), 0);
  EXPECT_EQ(backend.endpoint.openConnectionCount(), 0);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RecordingSessionTest, StopDuringTheMicrophoneRetryLeavesNothingRunning) {
  capture.failNextStarts = 1;
  session.start(kPatient);
  // The log line marks the moment when the first attempt has failed and the retry is scheduled, so
  // the stop falls inside the 750 ms pause.
  ASSERT_TRUE(
      backend.settle([this] { return logs.contains(QStringLiteral("retrying once in 750ms")); }));
  session.stop();
  // One second passes the 750 ms mark. A retry that was not cancelled would raise the number of
  // starts from 1 to 2.
  backend.advance(1s, 100ms);
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_FALSE(session.hasSessionSocket());
  EXPECT_EQ(capture.recordersAlive(), 0);
  EXPECT_EQ(capture.starts.size(), 1);
  ASSERT_TRUE(backend.settle([this] { return backend.endpoint.openConnectionCount() == 0; }));
}

TEST_F(RecordingSessionTest, MicrophoneRetriesOnceAfter750Ms) {
  capture.failNextStarts = 1;
  session.start(kPatient);
  ASSERT_TRUE(backend.settle([this] { return capture.starts.size() == 1; }));
  // Checks both sides of the limit: at 749 ms there is still one attempt, and one millisecond
  // later the second follows. The failed attempt counts in starts, so success ends with 2.
  clock.advance(749ms);
  EXPECT_EQ(capture.starts.size(), 1);
  clock.advance(1ms);
  ASSERT_TRUE(
      backend.settle([this] { return session.state().state == RecordingState::recording; }));
  EXPECT_EQ(capture.starts.size(), 2);
}

TEST_F(RecordingSessionTest, MicrophoneFailuresBecomeTheirCodes) {
  struct Case {
    int failures;
    QString error;
    QString code;
  } cases[] = {
      {2, QStringLiteral("device busy"), MicrophoneStartException::kDeviceUnavailable},
      {1, QStringLiteral("HRESULT 0x80070005"),
       MicrophoneStartException::kPermissionPermanentlyDenied},
  };
  for (const Case& c : cases) {
    errors.clear();
    capture.failNextStarts = c.failures;
    capture.startFailure = c.error;
    // This case may only now get its first attempt, so the settle below waits for a start or an
    // error before the clock is moved towards the retry.
    session.start(kPatient);
    ASSERT_TRUE(backend.settle([this] { return !errors.isEmpty() || capture.starts.size() > 0; }));
    backend.advance(1s, 50ms);
    ASSERT_TRUE(backend.settle([this] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{c.code});
    EXPECT_EQ(session.state().state, RecordingState::idle);
    EXPECT_FALSE(session.hasSessionSocket());
    // Without this, the next case's first settle would be satisfied at once by the attempts of
    // this one.
    capture.starts.clear();
  }
}

// The permission is asked for before the socket is opened: a restricted answer ends the start with
// the permanent denial code, and the backend never sees an upgrade request.
TEST_F(RecordingSessionTest, RefusedPermissionOpensNoConnection) {
  permission.answer = MicrophonePermission::restricted;
  session.start(kPatient);
  ASSERT_TRUE(backend.settle([this] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors, QStringList{MicrophoneStartException::kPermissionPermanentlyDenied});
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 0);
}

TEST_F(RecordingSessionTest, FailedHandshakeReportsAndCleansUp) {
  backend.endpoint.scriptNextConnection(ConnectionScript::refuse(403));
  session.start(kPatient);
  ASSERT_TRUE(backend.settle([this] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors,
            QStringList{QStringLiteral("Failed to start: Exception: Connection handshake failed")});
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_FALSE(session.hasSessionSocket());
  // A start that failed has nothing to save, so the completion callback stays out, unlike an error
  // during a running recording.
  EXPECT_EQ(completions, 0);
}

TEST_F(RecordingSessionTest, FailedTestAudioStartCleansUpItsSocket) {
  // The start reads this preference, so it has to be stored first. With it set, playback takes the
  // microphone's place and failures carry their own prefix.
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, true));
  backend.endpoint.scriptNextConnection(ConnectionScript::refuse(403));
  session.start(kPatient);
  ASSERT_TRUE(backend.settle([this] { return !errors.isEmpty(); }));
  EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Test audio playback failed: ")));
  EXPECT_FALSE(session.hasSessionSocket());
  EXPECT_EQ(session.state().state, RecordingState::idle);
}

// An error in mid-recording still completes, because the completion callback is what saves the
// texts received so far.
TEST_F(RecordingSessionTest, ServerErrorEndsTheSessionWithCompletion) {
  ConnectionScript script;
  script.onFirstAudio = {json({{"status", "error"}})};
  backend.endpoint.scriptNextConnection(script);
  startRecording();
  speak();
  ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  EXPECT_EQ(errors, QStringList{QStringLiteral("Transcription service error")});
  EXPECT_EQ(completions, 1);
}

TEST_F(RecordingSessionTest, ElapsedTimeStartsFromTheStoredDuration) {
  // The stored 120 s are the starting value: after 3 s of recording the state shows 123 s. The
  // reader is asked once, for the recording's patient.
  durations.seconds = 120;
  startRecording();
  clock.advance(3s);
  EXPECT_EQ(session.state().elapsed, 123s);
  EXPECT_EQ(durations.reads, QStringList{kPatient});
  session.setPatientId(kOtherPatient);
  EXPECT_EQ(session.state().elapsed, 0s);
  // Staying at zero shows that the switch stopped the counting as well as resetting the value.
  clock.advance(3s);
  EXPECT_EQ(session.state().elapsed, 0s);
}

TEST_F(RecordingSessionTest, StopAndShowSendDialogSetsThePendingAction) {
  startRecording();
  // The task ends while the session is still waiting for the transcript, so the pending action is
  // already set before idle. It stays until clearPendingAction is called.
  runTask(session.stopRecordingAndShowSendDialog());
  EXPECT_EQ(session.state().state, RecordingState::waitingForTranscript);
  EXPECT_EQ(session.state().pendingAction, RecordingAction::shouldShowSendDialog);
  session.clearPendingAction();
  EXPECT_EQ(session.state().pendingAction, RecordingAction::none);
}

TEST_F(RecordingSessionTest, LockChangesReachTheBackendWhileRecording) {
  startRecording();
  form.updateField(QStringLiteral("history"), QStringLiteral("Eigener Text"),
                   FieldUpdateSource::doctorTyping);
  protection.unlock(QStringLiteral("history"));
  // Three text frames are expected: the audio configuration, the lock and the unlock. Reading from
  // the end keeps the checks independent of what was sent before them.
  ASSERT_TRUE(backend.settle([this] { return textFramesOf(1).size() >= 3; }));
  const QStringList texts = textFramesOf(1);
  EXPECT_EQ(texts[texts.size() - 2], fieldOwnershipMessage(true, QStringLiteral("history")));
  EXPECT_EQ(texts.back(), fieldOwnershipMessage(false, QStringLiteral("history")));
}

TEST_F(RecordingSessionTest, DroppedMessagesChangeNothing) {
  startRecording();
  const QString first = json({{"transcript", "Erster Stand"}});
  backend.endpoint.sendText(1, first);
  backend.endpoint.sendText(1, json({{"transcript", "Zweiter Stand"}}));
  // The first text comes again after a different one. Comparing only with the previous message
  // would let it through and put "Erster Stand" back over "Zweiter Stand".
  backend.endpoint.sendText(1, first);
  backend.endpoint.sendText(1, QStringLiteral("{kein json"));
  backend.pumpNetwork();
  run(1s);
  EXPECT_EQ(form.form().transcript, QStringLiteral("Zweiter Stand"));
  EXPECT_TRUE(logs.contains(QStringLiteral("[WEBSOCKET] Skipping duplicate message")));
  EXPECT_TRUE(logs.contains(QStringLiteral("[WEBSOCKET] Error parsing server message")));
  EXPECT_TRUE(form.errorMessage().isEmpty());

  // The form now shows another patient while this recording still runs.
  form.setPatientId(kOtherPatient);
  backend.endpoint.sendText(1, json({{"transcript", "Fremder Text"}}));
  backend.pumpNetwork();
  run(1s);
  EXPECT_TRUE(form.form().transcript.isEmpty());
  EXPECT_TRUE(logs.contains(QStringLiteral("patient mismatch")));
}

// Duplicate detection must not reach across sessions: the second consultation sends a message
// identical to the first one's, and it has to be applied again.
TEST_F(RecordingSessionTest, SameTextInTheNextConsultationIsApplied) {
  const QString finding = json({{"category", "findings"}, {"findings", "Unauffällig"}});
  for (int consultation = 0; consultation < 2; ++consultation) {
    ConnectionScript script;
    script.onFirstAudio = {finding};
    backend.endpoint.scriptNextConnection(script);
    startRecording();
    speak();
    run(1s);
    EXPECT_EQ(form.form().findings, QStringLiteral("Unauffällig")) << consultation;
    // Empties the field so that the second round can pass only through its own message. The source
    // is system because typing by the doctor would lock the field.
    form.updateField(QStringLiteral("findings"), QString(), FieldUpdateSource::system);
    runTask(session.stop(true));
  }
}

}  // namespace
}  // namespace tirva::test
