// How a recording session ends, against the backend stand-in: a drop after the stop, a stop
// racing a completion or a patient switch, disposal, the socket's give-up reasons, and the
// texts that follow a completion in one batch.
#include "tests/recording/session_fixture.h"

#include "app/recording/messages/audio_config.h"
#include "app/recording/messages/session_protocol.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::ConnectionScript;
using devstack::ScriptedConsultation;

class RecordingSessionEndTest : public SessionFixture {
protected:
  // Records every state the session takes from now on.
  void watchStates() {
    // A signal that leaves the state as it was adds no entry, so the list holds changes and not
    // signals. The watcher is the context object, and destroying it removes the connection.
    QObject::connect(&session, &RecordingStateNotifier::stateChanged, &watcher, [this] {
      if (states.empty() || states.back() != session.state().state)
        states.push_back(session.state().state);
    });
  }
  // The session's error and completion callbacks, in the order they ran.
  void recordEvents() {
    // Tests that call this judge the end of the session by the events list, which keeps the order
    // of error and completion, and not by the completions counter.
    session.setCallbacks([this](const QString& text) { handedOn.append(text); },
                         [this](const QString& error) { events.append(error); },
                         [this] { events.append(QStringLiteral("complete")); });
  }
  // Looks only at states seen since watchStates(), so that call has to come after the session has
  // left recording; otherwise the recording before the stop would count.
  bool streamedAgainAfterTheStop() const {
    return std::find(states.begin(), states.end(), RecordingState::recording) != states.end();
  }

  QObject watcher;  // goes before the fixture's session, and with it the connection
  std::vector<RecordingState> states;
  QStringList events;
  QStringList handedOn;
};

// Whether the doctor stops before the connection drops, or while it is already reconnecting.
class StopAndDropTest : public RecordingSessionEndTest,
                        public ::testing::WithParamInterface<bool> {};

// In both orders the session has to reach idle with a single completion, and a reconnect during
// the wait must not bring it back to recording.
TEST_P(StopAndDropTest, TheSessionEndsIdleOnceAndNeverRecordsAgain) {
  const bool stopFirst = GetParam();
  // Answering the stop at once would end the wait before the drop.
  if (!stopFirst) backend.endpoint.setDefaultScript(ConnectionScript::consultation());
  startRecording();
  if (stopFirst) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The settle below waits for the state it leads to.
    session.stop();
    ASSERT_TRUE(backend.settle(
        [this] { return session.state().state == RecordingState::waitingForTranscript; }));
    watchStates();
    // Moves a little way into the wait for the transcript, so the drop falls inside it.
    backend.advance(300ms, 100ms);
    backend.endpoint.dropAll();
  } else {
    backend.endpoint.dropAll();
    ASSERT_TRUE(
        backend.settle([this] { return session.state().state == RecordingState::reconnecting; }));
    speak(3);  // buffered until the reconnect
    backend.advance(1s, 100ms);
    session.stop();
    ASSERT_TRUE(backend.settle(
        [this] { return session.state().state == RecordingState::waitingForTranscript; }));
    watchStates();
  }
  // Long enough for the wait to run out and for a late reconnect to show itself in the recorded
  // states.
  backend.advance(10s, 100ms);

  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(streamedAgainAfterTheStop());
  EXPECT_FALSE(session.hasSessionSocket());
  if (!stopFirst) {
    // The reconnect within the wait carried the buffered stop; the final transcript came back.
    EXPECT_EQ(backend.endpoint.connections().size(), 2u);
    EXPECT_EQ(form.form().transcript, ScriptedConsultation::kFinalTranscript);
  }
}

INSTANTIATE_TEST_SUITE_P(Order, StopAndDropTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           // The names follow the parameter: true is the stop before the drop.
                           return std::string(info.param ? "DropAfterTheStop"
                                                         : "StopWhileReconnecting");
                         });

// What ends the session while a normal stop still waits for its microphone.
class StopRaceTest : public RecordingSessionEndTest, public ::testing::WithParamInterface<bool> {};

// The stop is held at its gate while something else ends the session. When it resumes it must
// notice this and neither complete a second time nor send its stop message.
TEST_P(StopRaceTest, AStopThatResumesAfterTheSessionEndedChangesNothing) {
  const bool byCompletion = GetParam();
  capture.stopGate = std::make_shared<Settlement<void>>();
  startRecording();
  QCoro::Task<> stopping = session.stop();
  // The task has already run up to the gate, because QCoro tasks start eagerly. Not being ready
  // proves that the stop is really suspended there.
  ASSERT_FALSE(stopping.isReady());
  if (byCompletion) {
    backend.endpoint.sendText(1, json({{"status", "transcription_complete"}}));
    ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  } else {
    session.setPatientId(kOtherPatient);
    form.setPatientId(kOtherPatient);
  }
  // The completion has been counted before the gate opens, so the same count at the end shows that
  // the resumed stop added none.
  ASSERT_EQ(completions, 1);

  capture.stopGate->setDone();
  runTask(std::move(stopping));
  backend.advance(3s, 100ms);
  EXPECT_EQ(session.state().state, RecordingState::idle);
  // A completion leaves the session on its patient, while a switch leaves it on the new one; the
  // late stop must not put the old one back.
  EXPECT_EQ(session.state().patientId, byCompletion ? kPatient : kOtherPatient);
  EXPECT_EQ(completions, 1);
  // The stop message would be found among the received audio, so its absence shows that the
  // resumed stop sent nothing.
  EXPECT_FALSE(backend.endpoint.receivedAudio().contains("recording_stopped"));
}

INSTANTIATE_TEST_SUITE_P(EndedBy, StopRaceTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "Completion" : "PatientSwitch");
                         });

TEST_F(RecordingSessionEndTest, TheSendDialogIsNotAskedForAPatientOpenedDuringTheStop) {
  capture.stopGate = std::make_shared<Settlement<void>>();
  startRecording();
  QCoro::Task<> stopping = session.stopRecordingAndShowSendDialog();
  ASSERT_FALSE(stopping.isReady());
  // The switch happens while the stop is suspended. The dialog was requested for the former
  // patient, so no action may be pending for the new one.
  session.setPatientId(kOtherPatient);
  capture.stopGate->setDone();
  runTask(std::move(stopping));
  EXPECT_EQ(session.state().patientId, kOtherPatient);
  EXPECT_EQ(session.state().pendingAction, RecordingAction::none);
}

// Uses a notifier of its own in each round, since the destructor is what is tested, once while
// recording and once while already waiting for the transcript.
TEST_F(RecordingSessionEndTest, DisposalIsAForcedStopWithCompletion) {
  for (const bool stopFirst : {false, true}) {
    completions = 0;
    auto holder = std::make_unique<RecordingStateNotifier>(sessionServices());
    holder->setPatientId(kPatient);
    holder->setCallbacks({}, {}, [this] { ++completions; });
    holder->start(kPatient);
    ASSERT_TRUE(backend.settle([&] { return holder->state().state == RecordingState::recording; }));
    if (stopFirst) {
      holder->stop();
      ASSERT_TRUE(backend.settle(
          [&] { return holder->state().state == RecordingState::waitingForTranscript; }));
    }
    holder.reset();
    // Checked directly after the reset with no settling in between, so the completion has to run
    // inside the destructor. The closing of the connection is given time to reach the backend.
    EXPECT_EQ(completions, 1) << stopFirst;
    ASSERT_TRUE(backend.settle([this] { return backend.endpoint.openConnectionCount() == 0; }));
    EXPECT_EQ(capture.recordersAlive(), 0);
  }
}

// No recording was started, so there is nothing to complete and the callback must stay silent.
TEST_F(RecordingSessionEndTest, DisposalOfAnIdleSessionCompletesNothing) {
  auto holder = std::make_unique<RecordingStateNotifier>(sessionServices());
  holder->setCallbacks({}, {}, [this] { ++completions; });
  holder.reset();
  EXPECT_EQ(completions, 0);
}

// One way to lose the connection for good, with the error text and the log line it must produce.
struct GiveUpCase {
  const char* name;
  bool serverRejects;  // a close with 1008; otherwise the connection drops
  bool tokenExpires;   // no token for the reconnect
  QString error;
  QString logLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, so it
// has to stay in the namespace of GiveUpCase.
void PrintTo(const GiveUpCase& c, std::ostream* out) {
  *out << c.name;
}

class GiveUpTest : public RecordingSessionEndTest,
                   public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GiveUpTest, TheErrorComesFirstThenTheCompletion) {
  const GiveUpCase& c = GetParam();
  if (c.serverRejects) {
    backend.endpoint.scriptNextConnection(ConnectionScript::closeWith(1008, 500ms));
  } else {
    // The connection drops after 500 ms, and the next three attempts are refused with 503, so no
    // reconnect succeeds.
    backend.endpoint.scriptNextConnection(ConnectionScript::drop(500ms));
    for (int i = 0; i < 3; ++i)
      backend.endpoint.scriptNextConnection(ConnectionScript::refuse(503));
  }
  recordEvents();
  startRecording();
  // Replaced only after the recording has started: the first connection still gets its token, and
  // the reconnect finds none.
  if (c.tokenExpires) tokens = {std::nullopt};
  // Allows up to 300 steps of 100 ms, which is 30 s and well beyond the 14 s of the longest case.
  // The loop stops at the first event, so the error and the completion must both arrive in the
  // same step.
  for (int i = 0; i < 300 && events.isEmpty(); ++i) backend.advance(100ms, 100ms);

  EXPECT_EQ(events, (QStringList{c.error, QStringLiteral("complete")}));
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_FALSE(session.hasSessionSocket());
  EXPECT_TRUE(logs.contains(c.logLine));
}

// Only the spent attempts carry a number: the 14 in the error is the same 14 seconds as in the log
// line.
INSTANTIATE_TEST_SUITE_P(
    Reasons, GiveUpTest,
    ::testing::Values(
        GiveUpCase{"AuthExpired", false, true, QStringLiteral("AUTH_EXPIRED"),
                   QStringLiteral("[WEBSOCKET] Reconnection failed: authentication expired")},
        GiveUpCase{"PolicyViolation", true, false, QStringLiteral("SESSION_REJECTED"),
                   QStringLiteral("[WEBSOCKET] Session rejected by server (policy violation)")},
        GiveUpCase{"AttemptsSpent", false, false, QStringLiteral("CONNECTION_LOST:14"),
                   QStringLiteral("[WEBSOCKET] Reconnection failed after 14 seconds")}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop while the connection is down ends the session within its wait for the final
// transcript; the audio the socket still holds goes out once a reconnect gets through, unless
// the application is left first.
class StopDuringADropTest : public RecordingSessionEndTest,
                            public ::testing::WithParamInterface<bool> {};

// Two chunks go out before the drop and five are buffered after it. The session itself ends
// without waiting for them, and what becomes of them depends on whether dispose() is called before
// a reconnect.
TEST_P(StopDuringADropTest, TheSessionEndsInTimeAndItsBufferedAudioStillGoesOut) {
  const bool leaveTheApplication = GetParam();
  backend.endpoint.setDefaultScript(ConnectionScript::consultation());
  startRecording();
  speak(2);
  backend.endpoint.dropAll();
  ASSERT_TRUE(
      backend.settle([this] { return session.state().state == RecordingState::reconnecting; }));
  speak(5);  // buffered
  session.stop();
  ASSERT_TRUE(backend.settle(
      [this] { return session.state().state == RecordingState::waitingForTranscript; }));
  // The wait for the transcript must be over within these 1.5 s, with the connection still down.
  backend.advance(1500ms, 100ms);
  ASSERT_EQ(session.state().state, RecordingState::idle);
  EXPECT_EQ(completions, 1);
  // Must come before the clock moves on, or the reconnect could empty the buffer first.
  if (leaveTheApplication) session.dispose();
  backend.advance(5s, 100ms);

  // The expected form of one spoken chunk: 3200 bytes of 0x11.
  const QByteArray chunk(3200, '\x11');
  if (leaveTheApplication) {
    EXPECT_EQ(backend.endpoint.receivedAudio(), chunk.repeated(2));
    // The six unsent chunks are the five of audio, 5 * 3200 = 16000 bytes, and the stop message,
    // which was queued behind them.
    EXPECT_TRUE(logs.lines().contains(
        QStringLiteral("[RESILIENCE] Disposed with unsent data: %1 bytes in 6 chunks")
            .arg(5 * chunk.size() + recordingStoppedMessage().size())));
  } else {
    // The two chunks sent before the drop and the five buffered ones make seven, in order and
    // without repeats, and the stop message follows the last of them.
    EXPECT_EQ(backend.endpoint.receivedAudio(), chunk.repeated(7) + recordingStoppedMessage());
    // The new connection has to start with the audio configuration again. value(0) gives an empty
    // string when there is no frame, so a missing one fails the comparison without an index error.
    EXPECT_EQ(textFramesOf(2).value(0), requestedAudioConfig());
  }
  // Holds in both cases: a socket that outlives its session to deliver the buffer closes once that
  // is done.
  EXPECT_EQ(backend.endpoint.openConnectionCount(), 0);
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_EQ(completions, 1);
  // The backend's final answer came for a session that had ended.
  EXPECT_NE(form.form().transcript, ScriptedConsultation::kFinalTranscript);
}

INSTANTIATE_TEST_SUITE_P(Then, StopDuringADropTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "TheApplicationIsLeft"
                                                         : "TheConnectionComesBack");
                         });

TEST_F(RecordingSessionEndTest, TextsAfterACompletionInTheSameBatchAreDropped) {
  const QString before = json({{"transcript", "A"}});
  const QString completion = json({{"status", "recording_complete"}});
  ConnectionScript script;
  // All three texts are sent on the first audio, so they arrive together and the completion sits
  // in the middle of the batch.
  script.onFirstAudio = {before, completion, json({{"transcript", "B"}})};
  backend.endpoint.scriptNextConnection(script);
  recordEvents();
  startRecording();
  speak();
  ASSERT_TRUE(backend.settle([this] { return backend.endpoint.frames().size() > 1; }));
  backend.advance(1s, 10ms);  // the batch waits 100 ms for more texts
  EXPECT_EQ(session.state().state, RecordingState::idle);
  // The completion text is itself handed on, and only "B" behind it is dropped. The single event
  // shows that the session ended without an error.
  EXPECT_EQ(handedOn, (QStringList{before, completion}));
  EXPECT_EQ(events, QStringList{QStringLiteral("complete")});
}

}  // namespace
}  // namespace tirva::test
