// Dictation into one field against the backend stand-in on loopback: the corrected text, the
// request ids every answer is checked against, the time limits, the connect failures and the
// microphone on every way out.
#include "tests/recording/session_fixture.h"

#include "app/recording/dictation/field_dictation.h"
#include "app/recording/dictation/field_live_transcript_state.h"
#include "app/recording/messages/audio_config.h"

#include <QTcpServer>

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::FieldDictationConnection;
using devstack::FieldDictationScript;

const QString kField = QStringLiteral("findings");
const QString kDoctorsText = QStringLiteral("Rachen gerötet, Tonsillen o.B.");
const QString kCorrected = QStringLiteral("Rachen gerötet, Tonsillen vergrößert.");

// The outcome of a start or stop that runs in the background.
struct Outcome {
  // Set last, after the error, so a waiting test that sees it can read the error; no error means
  // the task succeeded.
  bool done = false;
  std::optional<QString> error;
};

std::shared_ptr<Outcome> launch(QCoro::Task<> task) {
  auto outcome = std::make_shared<Outcome>();
  // The task and the outcome are parameters, not captures: parameters are kept in the coroutine
  // frame, while captures would die with the temporary lambda even though the coroutine is still
  // suspended. The outcome is shared, so it also outlives a test that has returned.
  [](QCoro::Task<> running, std::shared_ptr<Outcome> into) -> QCoro::Task<> {
    try {
      co_await std::move(running);
    } catch (...) {
      // Turned into text here, since no one awaits the background task and an exception would be
      // lost.
      into->error = describeError(std::current_exception());
    }
    into->done = true;
  }(std::move(task), outcome);
  return outcome;
}

// The fixture's patient constants are made public because the case tables below use them from
// outside the class.
class FieldDictationTest : public SessionFixture {
public:
  using SessionFixture::kOtherPatient;
  using SessionFixture::kPatient;

protected:
  // Takes the notifier as an argument, as the connect tests build one with their own WebSocket
  // base.
  std::shared_ptr<Outcome> beginDictation(RecordingStateNotifier& target,
                                          const QString& field = kField) {
    return launch(target.startFieldRecording(field, kDoctorsText, kPatient));
  }
  // Brings a dictation up: the connect, the 500 ms after the init, the microphone.
  void dictate(const QString& field = kField) {
    // Connections of earlier dictations stay in the list, so the wait below needs the count from
    // before to recognise the new one.
    const size_t before = dictation().connections().size();
    const std::shared_ptr<Outcome> started = beginDictation(session, field);
    ASSERT_TRUE(backend.settle([&] {
      // A start that is over early also ends the wait, and its error is then reported below
      // instead of a failed wait.
      return started->done ||
             (dictation().connections().size() > before && dictation().connections().back().init);
    }));
    // The start is waiting on the manual clock here; advanced before the init has arrived, the
    // time would pass unnoticed and the start would hang.
    clock.advance(FieldDictation::kInitSettle);
    ASSERT_TRUE(backend.settle([&] { return started->done; }));
    ASSERT_FALSE(started->error) << started->error->toStdString();
    ASSERT_EQ(session.state().state, RecordingState::recording);
  }
  void stopDictation() {
    session.stopFieldRecording();
    backend.pumpNetwork();
  }
  // Answers on the newest connection as the backend would.
  void answer(Json message) {
    dictation().sendText(newest().id, json(message));
    backend.pumpNetwork();
  }
  // Frames are handled in order: once a live text sent after them shows, every answer before
  // it was handled.
  bool handled() {
    // A new number on each call, so a marker from an earlier call cannot satisfy the wait.
    const QString marker = QStringLiteral("marker %1").arg(++markers_);
    answer({{"type", "live_transcript"}, {"transcript", marker}, {"request_id", requestId()}});
    return backend.settle([&] { return fieldLiveTranscript.text() == marker; });
  }
  bool settleIdle() {
    return backend.settle([this] { return session.state().state == RecordingState::idle; });
  }
  // Nothing of the dictation is left running.
  void expectReleased() {
    // State and connection must be gone by the time this is called; the recorder and the server's
    // side of the close are given time, as they may be let go a little later.
    EXPECT_EQ(session.state().state, RecordingState::idle);
    EXPECT_FALSE(session.state().targetFieldName);
    EXPECT_FALSE(session.state().fieldPatientId);
    EXPECT_FALSE(session.fieldDictation().hasConnection());
    EXPECT_TRUE(backend.settle([this] { return capture.recordersAlive() == 0; }));
    EXPECT_TRUE(backend.settle([this] { return dictation().openConnectionCount() == 0; }));
  }

  devstack::FieldDictationEndpoint& dictation() { return backend.dictation; }
  const FieldDictationConnection& newest() { return dictation().connections().back(); }
  QString requestId() { return QString::fromStdString(newest().init->value("request_id", "")); }
  bool fieldCorrected() { return form.fieldValue(kField) == kCorrected; }

private:
  int markers_ = 0;
};

TEST_F(FieldDictationTest, TheMatchingSuccessReplacesTheFieldAndLocksIt) {
  dictation().scriptNextConnection(FieldDictationScript::correction(kCorrected));
  form.updateField(kField, kDoctorsText, FieldUpdateSource::aiAccept);
  dictate();
  speak(3);
  stopDictation();
  ASSERT_TRUE(settleIdle());

  EXPECT_EQ(form.fieldValue(kField), kCorrected);
  EXPECT_TRUE(protection.isLocked(kField));
  EXPECT_TRUE(session.state().fieldCorrectionSucceeded);
  EXPECT_TRUE(errors.isEmpty());
  expectReleased();

  // What went over the wire: the bearer header, the init, the measured format, the audio,
  // the stop, and a normal close.
  const FieldDictationConnection& connection = newest();
  EXPECT_EQ(dictation().lastToken(), kValidToken);
  EXPECT_FALSE(dictation().lastRequestAddress().contains(kValidToken));
  EXPECT_EQ(connection.patientId, kPatient);
  ASSERT_TRUE(connection.init);
  const QString id = requestId();
  // The id ends in patient and field, which is what the answers with a swapped patient or field
  // further down rely on.
  EXPECT_TRUE(id.endsWith(u'-' + kPatient + u'-' + kField)) << id.toStdString();
  EXPECT_EQ(connection.init->value("field_name", ""), kField.toStdString());
  EXPECT_EQ(connection.init->value("current_text", ""), kDoctorsText.toStdString());
  // Init, measured format and stop, in this order; the audio is not among the texts but kept apart
  // in connection.audio.
  ASSERT_EQ(connection.texts.size(), 3u);
  EXPECT_EQ(QString::fromUtf8(toJsonBytes(connection.texts[1])), measuredAudioConfig(16000, 1, 16));
  EXPECT_EQ(connection.texts[2], Json({{"type", "recording_stopped"}, {"request_id", id}}));
  EXPECT_EQ(connection.audio, QByteArray(3 * 3200, '\x11'));
  // The endpoint for consultations saw no connection: a dictation opens its own socket.
  EXPECT_TRUE(backend.endpoint.connections().empty());
  EXPECT_EQ(connection.clientCloseCode, 1000);
  EXPECT_EQ(connection.clientCloseReason, FieldDictation::kDefaultCloseReason);

  // Neither the texts nor the token reach a log line, nor the patient a dictation line.
  for (const QString& line : logs.lines()) {
    EXPECT_FALSE(line.contains(kDoctorsText)) << line.toStdString();
    EXPECT_FALSE(line.contains(kCorrected)) << line.toStdString();
    EXPECT_FALSE(line.contains(kValidToken)) << line.toStdString();
    if (line.startsWith(QStringLiteral("[FIELD_RECORDING]"))) {
      EXPECT_FALSE(line.contains(kPatient)) << line.toStdString();
    }
  }
}

TEST_F(FieldDictationTest, TheSucceededFlagLastsUntilTheNextDictationStarts) {
  dictation().setDefaultScript(FieldDictationScript::correction(kCorrected));
  dictate();
  stopDictation();
  ASSERT_TRUE(settleIdle());
  ASSERT_TRUE(session.state().fieldCorrectionSucceeded);
  // Only started, not stopped: the flag has to be down before any answer to the second dictation.
  dictate(QStringLiteral("history"));
  EXPECT_FALSE(session.state().fieldCorrectionSucceeded);
}

// A "success" that arrives while the dictation waits for its answer.
struct SuccessCase {
  friend void PrintTo(const SuccessCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // The message, from the current request id and that of the dictation before it.
  std::function<Json(const QString& current, const QString& earlier)> message;
  // Whether the answer ends the dictation; if not, it must leave state, field and lock as they
  // were.
  bool applied;
};

class FieldDictationSuccessTest : public FieldDictationTest,
                                  public ::testing::WithParamInterface<SuccessCase> {};

Json success(std::optional<QString> requestId, std::optional<QString> field = std::nullopt) {
  Json message{{"status", "success"}, {"corrected_text", kCorrected}};
  // A part without a value is left out of the message altogether, which differs from sending it
  // empty.
  if (requestId) message["request_id"] = *requestId;
  if (field) message["field_name"] = *field;
  return message;
}

TEST_P(FieldDictationSuccessTest, OnlyTheCurrentDictationsAnswerCounts) {
  // An earlier dictation of the same field, answered and done.
  dictation().scriptNextConnection(FieldDictationScript::correction(QStringLiteral("früher")));
  dictate();
  stopDictation();
  ASSERT_TRUE(settleIdle());
  // Read now, because requestId() looks at the newest connection and the next dictation replaces
  // it.
  const QString earlier = requestId();
  // The first round corrected and locked the field; both are undone so that the checks below speak
  // for the second round alone.
  form.updateField(kField, kDoctorsText, FieldUpdateSource::aiAccept);
  protection.unlock(kField);

  dictation().scriptNextConnection(FieldDictationScript{});  // acknowledges, never corrects
  dictate();
  stopDictation();
  ASSERT_EQ(session.state().state, RecordingState::processing);
  answer(GetParam().message(requestId(), earlier));

  if (GetParam().applied) {
    ASSERT_TRUE(settleIdle());
    EXPECT_TRUE(fieldCorrected());
    EXPECT_TRUE(protection.isLocked(kField));
    EXPECT_TRUE(session.state().fieldCorrectionSucceeded);
    expectReleased();
    return;
  }
  // Waits until the ignored answer has surely been handled. Without this the checks would pass
  // because the answer had not arrived yet.
  ASSERT_TRUE(handled());
  EXPECT_EQ(session.state().state, RecordingState::processing);
  EXPECT_EQ(form.fieldValue(kField), kDoctorsText);
  EXPECT_FALSE(protection.isLocked(kField));
  EXPECT_FALSE(session.state().fieldCorrectionSucceeded);
  // The dictation still waits for its own answer, and takes it.
  answer(success(requestId()));
  ASSERT_TRUE(settleIdle());
  EXPECT_TRUE(fieldCorrected());
}

// A request id that is present has to match, and a field name that is present and not empty has to
// be the dictated one. Leaving both out is accepted, so such an answer goes to the dictation that
// is waiting.
INSTANTIATE_TEST_SUITE_P(
    Answers, FieldDictationSuccessTest,
    ::testing::Values(
        SuccessCase{"matching_request_id",
                    [](const QString& current, const QString&) { return success(current); }, true},
        SuccessCase{"without_request_id",
                    [](const QString&, const QString&) { return success(std::nullopt); }, true},
        SuccessCase{
            "empty_field_name",
            [](const QString& current, const QString&) { return success(current, QString()); },
            true},
        SuccessCase{"earlier_dictation",
                    [](const QString&, const QString& earlier) { return success(earlier); }, false},
        SuccessCase{"another_patient",
                    [](const QString& current, const QString&) {
                      // Alters one part of a current id, so everything but the patient still
                      // matches.
                      return success(QString(current).replace(FieldDictationTest::kPatient,
                                                              FieldDictationTest::kOtherPatient));
                    },
                    false},
        SuccessCase{"another_field_in_the_id",
                    [](const QString& current, const QString&) {
                      // The field is the end of the id, so -findings becomes -history and the rest
                      // stays.
                      return success(
                          QString(current).replace(u'-' + kField, QStringLiteral("-history")));
                    },
                    false},
        SuccessCase{"another_field_named",
                    [](const QString& current, const QString&) {
                      return success(current, QStringLiteral("history"));
                    },
                    false},
        SuccessCase{"without_corrected_text",
                    [](const QString& current, const QString&) {
                      // Matches in its id but has nothing to put into the field, so the dictation
                      // goes on waiting.
                      return Json{{"status", "success"}, {"request_id", current}};
                    },
                    false}),
    [](const ::testing::TestParamInfo<SuccessCase>& info) { return info.param.name; });

TEST_F(FieldDictationTest, NoAnswerTimesOutOnceAfterTenSecondsAndReleasesTheMicrophone) {
  dictation().scriptNextConnection(FieldDictationScript::silence());
  dictate();
  speak();
  stopDictation();
  ASSERT_EQ(session.state().state, RecordingState::processing);
  // One millisecond short of the limit, to pin down the moment; the next step crosses it.
  clock.advance(FieldDictation::kProcessingLimit - 1ms);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(session.state().state, RecordingState::processing);
  clock.advance(1ms);
  EXPECT_EQ(errors, QStringList{QStringLiteral("FIELD_RECORDING_TIMEOUT")});
  expectReleased();
  EXPECT_EQ(newest().clientCloseCode, 1000);
  // A timer left running would report a second time here.
  clock.advance(30s);
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(form.fieldValue(kField), QString());
}

TEST_F(FieldDictationTest, AnIgnoredSuccessLeavesTheTimeLimitRunning) {
  dictation().scriptNextConnection(FieldDictationScript{});
  dictate();
  stopDictation();
  // The id is right and the field is wrong, so the answer is dropped. It must not switch off the
  // limit, or a backend that sends nothing more would leave the dictation in processing for good.
  answer(success(requestId(), QStringLiteral("history")));
  ASSERT_TRUE(handled());
  clock.advance(FieldDictation::kProcessingLimit);
  EXPECT_EQ(errors, QStringList{QStringLiteral("FIELD_RECORDING_TIMEOUT")});
  expectReleased();
}

TEST_F(FieldDictationTest, ABackendErrorIsReportedAndTheFieldKeepsItsText) {
  FieldDictationScript script;
  script.errorText = QStringLiteral("Transkription fehlgeschlagen");
  dictation().scriptNextConnection(script);
  form.updateField(kField, kDoctorsText, FieldUpdateSource::aiAccept);
  dictate();
  stopDictation();
  ASSERT_TRUE(settleIdle());
  EXPECT_EQ(errors, QStringList{QStringLiteral("Transkription fehlgeschlagen")});
  EXPECT_EQ(form.fieldValue(kField), kDoctorsText);
  EXPECT_FALSE(session.state().fieldCorrectionSucceeded);
  expectReleased();
}

TEST_F(FieldDictationTest, TheLiveTextBelongsToTheDictatedFieldUntilTheEnd) {
  FieldDictationScript script = FieldDictationScript::correction(kCorrected);
  script.liveTranscripts = {QStringLiteral("Rachen"), QStringLiteral("Rachen gerötet")};
  dictation().scriptNextConnection(script);
  dictate();
  speak();
  ASSERT_TRUE(backend.settle([this] { return fieldLiveTranscript.hasText(); }));
  // Each live text replaces the one before; the two are not joined, or this would read the first
  // word twice.
  ASSERT_TRUE(backend.settle(
      [this] { return fieldLiveTranscript.text() == QStringLiteral("Rachen gerötet"); }));
  EXPECT_EQ(fieldLiveTranscript.textFor(kField), QStringLiteral("Rachen gerötet"));
  // A field that is not being dictated gets no value, not an empty text.
  EXPECT_FALSE(fieldLiveTranscript.textFor(QStringLiteral("history")));
  stopDictation();
  ASSERT_TRUE(settleIdle());
  EXPECT_FALSE(fieldLiveTranscript.hasText());
}

// Every way a dictation can end before its answer releases the microphone and the socket.
class FieldDictationWayOutTest;
// The class is declared ahead because take refers to it before its definition. take ends the
// running dictation in one particular way.
struct WayOut {
  friend void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::function<void(FieldDictationWayOutTest&)> take;
  bool reportsError;
};

class FieldDictationWayOutTest : public FieldDictationTest,
                                 public ::testing::WithParamInterface<WayOut> {
public:
  // These are public because the lambdas in the table are not members and cannot reach the
  // protected fixture.
  RecordingStateNotifier& notifier() { return session; }
  void closeFromTheBackend() { dictation().close(newest().id); }
  void answerError() { answer({{"status", "error"}, {"message", "kaputt"}}); }
};

TEST_P(FieldDictationWayOutTest, ReleasesTheMicrophone) {
  // Sends no correction, so the dictation ends by the chosen way out and not by an answer.
  dictation().scriptNextConnection(FieldDictationScript{});
  dictate();
  speak();
  // One live recorder first, or the release check at the end would prove nothing.
  ASSERT_EQ(capture.recordersAlive(), 1);
  GetParam().take(*this);
  ASSERT_TRUE(settleIdle());
  expectReleased();
  // Both sides are compared as booleans: a way out that reports must leave an error, the others
  // none.
  EXPECT_EQ(errors.isEmpty(), !GetParam().reportsError) << errors.join(u'|').toStdString();
  EXPECT_FALSE(fieldCorrected());
}

// Ways chosen by the user or by a closing connection stay silent; a reported backend error is the
// one that is shown.
INSTANTIATE_TEST_SUITE_P(
    Endings, FieldDictationWayOutTest,
    ::testing::Values(
        WayOut{"cancel",
               [](FieldDictationWayOutTest& t) { t.notifier().forceResetFieldRecording(); }, false},
        WayOut{"forced_stop", [](FieldDictationWayOutTest& t) { t.notifier().stop(true); }, false},
        WayOut{"patient_switch",
               [](FieldDictationWayOutTest& t) {
                 t.notifier().setPatientId(FieldDictationTest::kOtherPatient);
               },
               false},
        WayOut{"backend_closes", [](FieldDictationWayOutTest& t) { t.closeFromTheBackend(); },
               false},
        WayOut{"backend_error", [](FieldDictationWayOutTest& t) { t.answerError(); }, true},
        WayOut{"leaving_the_application",
               [](FieldDictationWayOutTest& t) { t.notifier().dispose(); }, false}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

// A failed connect: the code the field card gets, and nothing left behind.
struct ConnectFailure {
  friend void PrintTo(const ConnectFailure& c, std::ostream* os) { *os << c.name; }
  const char* name;
  QString code;
  // Prepares the backend and answers the WebSocket base to use.
  std::function<QString(SessionBackend&, std::vector<std::optional<QString>>& tokens)> prepare;
  // Set where nothing fails by itself, so the test has to run the clock up to the open limit.
  bool needsTheTimeLimit = false;
};

class FieldDictationConnectTest : public FieldDictationTest,
                                  public ::testing::WithParamInterface<ConnectFailure> {};

QString closedPort() {
  QTcpServer probe;
  // Port 0 lets the system pick a free port. It is closed again before use, so the address is
  // valid but nobody listens there.
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("ws://127.0.0.1:%1").arg(port);
}

TEST_P(FieldDictationConnectTest, FailsWithItsCodeAndCleansUp) {
  const QString base = GetParam().prepare(backend, tokens);
  RecordingSessionServices services = sessionServices();
  services.webSocketBase = [base] { return base; };
  // A notifier of its own, because the WebSocket base is part of the services it is built from.
  RecordingStateNotifier dictating(services);
  dictating.setPatientId(kPatient);

  const std::shared_ptr<Outcome> started = beginDictation(dictating);
  if (GetParam().needsTheTimeLimit) {
    ASSERT_TRUE(backend.settle([&] { return dictating.fieldDictation().hasConnection(); }));
    // Advances in steps of 100 ms to 100 ms before the limit, where the start must still be
    // connecting; one more step reaches the limit.
    backend.advance(FieldDictation::kOpenLimit - 100ms, 100ms);
    EXPECT_FALSE(started->done);
    EXPECT_EQ(dictating.state().state, RecordingState::connecting);
    backend.advance(100ms, 100ms);
  }
  ASSERT_TRUE(backend.settle([&] { return started->done; }));
  EXPECT_EQ(started->error, GetParam().code);
  EXPECT_EQ(dictating.state().state, RecordingState::idle);
  EXPECT_FALSE(dictating.state().targetFieldName);
  EXPECT_FALSE(dictating.fieldDictation().hasConnection());
  // The microphone comes after the connection, so a failed connect creates no recorder at all.
  EXPECT_EQ(capture.recordersCreated(), 0);
  EXPECT_TRUE(logs.contains(QStringLiteral("[FIELD_RECORDING] Failed to connect to WebSocket: ")));
  // Undoes the stall of the last case; for the others it changes nothing.
  backend.endpoint.setStalled(false);
}

// A refused login, by status 403 or by the token, gives the auth code. No peer to talk to gives
// the no-connection code. A peer that answers 500 or not at all gives the general connection
// failure.
INSTANTIATE_TEST_SUITE_P(
    Failures, FieldDictationConnectTest,
    ::testing::Values(
        ConnectFailure{"refused_with_403", QStringLiteral("FIELD_RECORDING_AUTH_FAILED"),
                       [](SessionBackend& backend, auto&) {
                         backend.dictation.scriptNextConnection(FieldDictationScript::refuse(403));
                         return backend.webSocketBase();
                       }},
        ConnectFailure{"token_not_accepted", QStringLiteral("FIELD_RECORDING_AUTH_FAILED"),
                       [](SessionBackend& backend, auto& tokens) {
                         tokens = {QStringLiteral("expired-token")};
                         return backend.webSocketBase();
                       }},
        ConnectFailure{"refused_with_500", QStringLiteral("FIELD_RECORDING_CONNECTION_FAILED"),
                       [](SessionBackend& backend, auto&) {
                         backend.dictation.scriptNextConnection(FieldDictationScript::refuse(500));
                         return backend.webSocketBase();
                       }},
        ConnectFailure{"connection_refused", QStringLiteral("FIELD_RECORDING_NO_CONNECTION"),
                       [](SessionBackend&, auto&) { return closedPort(); }},
        ConnectFailure{
            "unknown_host", QStringLiteral("FIELD_RECORDING_NO_CONNECTION"),
            [](SessionBackend&, auto&) { return QStringLiteral("ws://no-such-host.invalid"); }},
        ConnectFailure{"upgrade_never_answered",
                       QStringLiteral("FIELD_RECORDING_CONNECTION_FAILED"),
                       [](SessionBackend& backend, auto&) {
                         // The backend holds back its answer to the upgrade, so the open limit
                         // alone ends this case.
                         backend.endpoint.setStalled(true);
                         return backend.webSocketBase();
                       },
                       true}),
    [](const ::testing::TestParamInfo<ConnectFailure>& info) { return info.param.name; });

TEST_F(FieldDictationTest, WithoutATokenNothingIsOpened) {
  // The one token is missing: the failure comes before the network, which the upgrade count of 0
  // shows.
  tokens = {std::nullopt};
  const std::shared_ptr<Outcome> started = beginDictation(session);
  ASSERT_TRUE(backend.settle([&] { return started->done; }));
  EXPECT_EQ(started->error, FieldDictation::kNoTokenText);
  EXPECT_EQ(dictation().upgradeRequestCount(), 0);
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_FALSE(session.state().targetFieldName);
}

TEST_F(FieldDictationTest, WithoutMicrophonePermissionTheSocketClosesAgain) {
  // The permission is checked after the socket is up, so this failure has a connection to close
  // and gives its own close reason.
  permission.answer = MicrophonePermission::denied;
  const std::shared_ptr<Outcome> started = beginDictation(session);
  // The init shows that the client, too, saw the open and now waits on the clock.
  ASSERT_TRUE(backend.settle([this] {
    return !dictation().connections().empty() && dictation().connections().back().init;
  }));
  clock.advance(FieldDictation::kInitSettle);
  ASSERT_TRUE(backend.settle([&] { return started->done; }));
  EXPECT_EQ(started->error, FieldDictation::kPermissionRequiredText);
  EXPECT_EQ(capture.recordersCreated(), 0);
  expectReleased();
  EXPECT_EQ(newest().clientCloseReason, QStringLiteral("Start failed"));
}

TEST_F(FieldDictationTest, ARunningConsultationIsStoppedAndEndsFirst) {
  startRecording();
  speak();
  // The start first ends the consultation and waits for it, so the dictation socket must not
  // appear before that wait is over.
  const std::shared_ptr<Outcome> started = beginDictation(session);
  // The consultation's stop went out; its final transcript wait still runs.
  ASSERT_TRUE(backend.settle(
      [this] { return backend.endpoint.receivedAudio().contains("recording_stopped"); }));
  EXPECT_TRUE(dictation().connections().empty());
  // Completes the consultation, and its completion is reported before the dictation connects.
  clock.advance(RecordingStateNotifier::kFinalTranscriptWait);
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(backend.settle([this] {
    return !dictation().connections().empty() && dictation().connections().back().init;
  }));
  clock.advance(FieldDictation::kInitSettle);
  ASSERT_TRUE(backend.settle([&] { return started->done; }));
  EXPECT_FALSE(started->error);
  EXPECT_EQ(session.state().state, RecordingState::recording);
  EXPECT_EQ(session.state().targetFieldName, kField);
  EXPECT_FALSE(session.hasSessionSocket());
}

TEST_F(FieldDictationTest, ASecondDictationWhileOneRunsIsRejected) {
  dictate();
  // Returns without an error; the refusal shows in the log alone and the running dictation keeps
  // its field and connection.
  const std::shared_ptr<Outcome> second = beginDictation(session, QStringLiteral("history"));
  ASSERT_TRUE(backend.settle([&] { return second->done; }));
  EXPECT_FALSE(second->error);
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[FIELD_RECORDING] Rejected: field recording already active for findings")));
  EXPECT_EQ(dictation().connections().size(), 1u);
  EXPECT_EQ(session.state().targetFieldName, kField);
}

TEST_F(FieldDictationTest, ACancelDuringTheConnectLeavesNothingBehind) {
  // Holds the upgrade back, so the cancel reaches the dictation while it is still connecting.
  backend.endpoint.setStalled(true);
  const std::shared_ptr<Outcome> started = beginDictation(session);
  ASSERT_TRUE(backend.settle([this] { return session.fieldDictation().hasConnection(); }));
  session.stop();
  ASSERT_TRUE(backend.settle([&] { return started->done; }));
  // A cancel is no failure: the waiting start ends normally.
  EXPECT_FALSE(started->error);
  // The end of the stall and the open limit both come after the cancel and must find nothing to
  // act on.
  backend.endpoint.setStalled(false);
  clock.advance(FieldDictation::kOpenLimit);
  expectReleased();
  EXPECT_EQ(capture.recordersCreated(), 0);
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace tirva::test
