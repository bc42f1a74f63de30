/*
 * Drives the reconnecting socket against a scripted endpoint on a manual clock and checks what
 * reaches the endpoint, the owner and the log. Scripts queued on the endpoint decide how the next
 * connections behave, and stepping the clock then brings on drops, countdowns, timeouts and paced
 * flushes at exact times. The fixture sorts the chunks it sends by the connection state at that
 * moment, so a test can work out the exact byte stream to expect. Disposing of the socket at the
 * end shows whether a connection or timer outlives it.
 */
#include "app/platform/base/errors.h"
#include "tests/recording/session_backend.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using devstack::ConnectionScript;
using State = ConnectionState;

}  // namespace

// Has to stand outside the unnamed namespace, because GoogleTest finds it by argument-dependent
// lookup in the namespace of ConnectionState. Without it a failed comparison would not show the
// state by name.
void PrintTo(ConnectionState state, std::ostream* out) {
  *out << toString(state).toStdString();
}

namespace {

// A chunk whose bytes carry its number, so order and loss show in the received stream.
QByteArray numberedChunk(int number, int size) {
  QByteArray chunk(size, '\0');
  // The value steps up every 251 bytes, so a shift inside a chunk shows too. As 31 is odd, the
  // first byte repeats only after 256 chunks. Chunk 1 at 3200 bytes runs from 31 to 43.
  for (int i = 0; i < size; ++i) chunk[i] = static_cast<char>((number * 31 + i / 251) & 0xff);
  return chunk;
}

class ResilientWebSocketTest : public ::testing::Test {
protected:
  // Sends one numbered chunk and records it under `live` or `outage`.
  void sendChunk(int size) {
    // The state is read before the send, because sending can itself change it: a send on an
    // unconnected socket starts a reconnect.
    QByteArray chunk = numberedChunk(next_++, size);
    (backend.socket->connectionState() == State::connected ? live : outage).push_back(chunk);
    backend.socket->send(chunk);
  }
  // Keeps recording at 100 ms per chunk until the socket is connected again.
  void recordThroughOutage(int size) {
    // At most 200 steps, or 20 s on the clock, so a socket that never comes back fails the test's
    // checks instead of hanging it.
    for (int i = 0; i < 200 && backend.socket->connectionState() != State::connected; ++i) {
      backend.advance(100ms, 100ms, [&] {
        // The step just taken may have brought the socket back. Without this second look, that
        // chunk would be sent on the new link and recorded as live.
        if (backend.socket->connectionState() != State::connected) sendChunk(size);
      });
    }
  }
  void expectNothingLeftAfterDispose() {
    test::runTask(backend.socket->dispose());
    backend.pumpNetwork();
    // The endpoint learns of the close through the network, not the clock, so its count needs time
    // to settle. The timer count needs none once the dispose has finished.
    EXPECT_TRUE(backend.settle([&] { return backend.endpoint.openConnectionCount() == 0; }));
    EXPECT_EQ(backend.clock.activeTimerCount(), 0);
  }
  void advanceUntilFailure(std::chrono::milliseconds limit, std::chrono::milliseconds step) {
    // Stops at the first reported failure, so the clock is at most one step past it. Without a
    // failure it returns at the limit and leaves the verdict to the caller.
    for (std::chrono::milliseconds done{0}; done < limit && backend.failures.isEmpty();
         done += step) {
      backend.advance(step, step);
    }
  }

  // Declared ahead of the backend, so it is built first and destroyed last and also covers what is
  // logged while the backend goes down.
  test::LogCapture log;
  test::SessionBackend backend;
  std::vector<QByteArray> live;
  std::vector<QByteArray> outage;
  int next_ = 0;
};

TEST_F(ResilientWebSocketTest, AnOutageUnderTheBufferLimitLosesNoAudio) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  test::runTask(backend.makeSocket().connect());
  backend.advance(1s, 100ms, [&] { sendChunk(3200); });
  recordThroughOutage(3200);
  backend.advance(3s, 100ms);

  QByteArray sent;
  for (const QByteArray& chunk : live) sent += chunk;
  for (const QByteArray& chunk : outage) sent += chunk;
  // The drop falls on the tenth step, before that step's chunk is sent. Chunks at 0.1 to 0.9 s are
  // live; those at 1.0 to 2.9 s, twenty of them, go to the buffer.
  EXPECT_EQ(live.size(), 9u);
  EXPECT_EQ(outage.size(), 20u);
  EXPECT_EQ(backend.endpoint.receivedAudio(), sent);
  EXPECT_EQ(backend.states, (std::vector{State::connected, State::reconnecting, State::connected}));

  // The link went at 1 s; the client came back 2 s later and paced the buffer 100 ms apart.
  std::vector<qint64> resentAt;
  for (const devstack::ReceivedFrame& frame : backend.endpoint.frames()) {
    if (frame.connection == 2) resentAt.push_back(frame.clockMs);
  }
  ASSERT_EQ(resentAt.size(), outage.size());
  // Both the count and the times matter here: twenty chunks leave from 3000 ms to 4900 ms, so a
  // burst on reconnect would fail even with the right bytes.
  for (size_t i = 0; i < resentAt.size(); ++i) EXPECT_EQ(resentAt[i], 3000 + 100 * qint64(i));
  EXPECT_TRUE(log.contains(QStringLiteral("[RESILIENCE] Buffer flushed: 0 chunks remaining")));
  expectNothingLeftAfterDispose();
}

TEST_F(ResilientWebSocketTest, AnOutageOverTheBufferLimitLosesExactlyTheOldestAudio) {
  constexpr int kChunk = 65'536;
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  test::runTask(backend.makeSocket().connect());
  backend.advance(1s, 100ms, [&] { sendChunk(kChunk); });
  recordThroughOutage(kChunk);
  backend.advance(3s, 100ms);

  // All chunks have one size, so the whole number that fits under the limit is also the number
  // that survives. Only the newest that many outage chunks may follow the live ones.
  const size_t kept = ResilientWebSocket::kBufferLimitBytes / kChunk;
  ASSERT_GT(outage.size(), kept);
  QByteArray expected;
  for (const QByteArray& chunk : live) expected += chunk;
  for (size_t i = outage.size() - kept; i < outage.size(); ++i) expected += outage[i];
  EXPECT_EQ(backend.endpoint.receivedAudio(), expected);
  EXPECT_TRUE(
      log.contains(QStringLiteral("[RESILIENCE] Buffer overflow: dropped 1 oldest chunks")));
  const qsizetype lost = static_cast<qsizetype>(outage.size() - kept);
  // The overflow line above reports one chunk at a time, while this one sums up the whole outage.
  // Comparing the whole line pins both the byte and the chunk total.
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("[RESILIENCE] Lost to the buffer limit while down: %1 bytes in %2 chunks")
          .arg(lost * kChunk)
          .arg(lost)));
  expectNothingLeftAfterDispose();
}

TEST_F(ResilientWebSocketTest, ChunksSentDuringAFlushFollowTheBufferedAudio) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  test::runTask(backend.makeSocket().connect());
  backend.advance(1s, 100ms, [&] { sendChunk(3200); });
  recordThroughOutage(3200);
  // The flush must still be running while the five chunks below are sent. With ten or fewer
  // buffered, the margin for that would be thin.
  ASSERT_GT(outage.size(), 10u);
  // The microphone goes on while the buffer is flushed, one chunk per 100 ms like the flush.
  std::vector<QByteArray> duringFlush;
  for (int i = 0; i < 5; ++i) {
    backend.advance(100ms, 100ms, [&] {
      duringFlush.push_back(numberedChunk(next_++, 3200));
      // The link is up again, yet send() returns false, since the chunk joins the end of the
      // buffer. Sending it directly would put it ahead of older audio.
      EXPECT_FALSE(backend.socket->send(duringFlush.back()));
    });
  }
  // Enough for 30 more paced sends, which covers the rest of the buffer and the five chunks added
  // behind it.
  backend.advance(3s, 100ms);

  QByteArray sent;
  for (const auto* part : {&live, &outage, &duringFlush})
    for (const QByteArray& chunk : *part) sent += chunk;
  EXPECT_EQ(backend.endpoint.receivedAudio(), sent);
  EXPECT_EQ(backend.socket->bufferedChunkCount(), 0);
  EXPECT_TRUE(log.contains(QStringLiteral("[RESILIENCE] Buffer flushed: 0 chunks remaining")));
  expectNothingLeftAfterDispose();
}

TEST_F(ResilientWebSocketTest, CloseCode1008GivesUpAtOnce) {
  backend.endpoint.scriptNextConnection(ConnectionScript::closeWith(1008, 1s));
  test::runTask(backend.makeSocket().connect());
  backend.advance(1s, 100ms);
  EXPECT_EQ(backend.failures, QStringList{QStringLiteral("POLICY_VIOLATION")});
  // No reconnecting state may appear in between: this close code skips the retry path altogether.
  EXPECT_EQ(backend.states, (std::vector{State::connected, State::disconnected}));
  EXPECT_TRUE(
      log.contains(QStringLiteral("[RESILIENCE] Server rejected session (1008) - not retrying")));
  // Goes well past the first 2 s countdown, so a retry that was wrongly scheduled would show up as
  // a second upgrade request.
  backend.advance(20s, 1s);
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 1);
  expectNothingLeftAfterDispose();
}

struct CloseCase {
  const char* name;
  std::vector<std::chrono::milliseconds> closeAfterConnect;  // one per connection
  int connectionsUntilGiveUp;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class RapidCloseTest : public ResilientWebSocketTest,
                       public ::testing::WithParamInterface<CloseCase> {};

// Each close is followed by a connection that succeeds, so the limit of three failed attempts does
// not end the run, even with nine reconnects. Only the count of short-lived connections can, and
// it reports the same failure as a 1008 close.
TEST_P(RapidCloseTest, TheFifthRapidCloseInARowGivesUp) {
  for (std::chrono::milliseconds after : GetParam().closeAfterConnect) {
    backend.endpoint.scriptNextConnection(ConnectionScript::closeWith(1000, after));
  }
  test::runTask(backend.makeSocket().connect());
  advanceUntilFailure(120s, 100ms);
  EXPECT_EQ(backend.failures, QStringList{QStringLiteral("POLICY_VIOLATION")});
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), GetParam().connectionsUntilGiveUp);
  EXPECT_EQ(backend.socket->connectionState(), State::disconnected);
  EXPECT_TRUE(log.contains(
      QStringLiteral("[RESILIENCE] 5 consecutive rapid connect->close cycles - giving up")));
  expectNothingLeftAfterDispose();
}

// The window is 5 s and its end is outside it: 4900 ms counts as rapid, 5 s does not. In the last
// case four rapid closes are wiped out by the slow fifth, so it takes five more and the tenth
// connection gives up.
INSTANTIATE_TEST_SUITE_P(
    Cases, RapidCloseTest,
    ::testing::Values(
        CloseCase{"FiveRapid", {1s, 1s, 1s, 1s, 1s}, 5},
        CloseCase{"JustUnderTheWindow", {4900ms, 4900ms, 4900ms, 4900ms, 4900ms}, 5},
        CloseCase{"ASlowCloseResetsTheCount", {1s, 1s, 1s, 1s, 5s, 1s, 1s, 1s, 1s, 1s}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResilientWebSocketTest, ThreeFailedAttemptsReportTheSecondsTheyTook) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  for (int i = 0; i < 3; ++i) backend.endpoint.scriptNextConnection(ConnectionScript::refuse(503));
  test::runTask(backend.makeSocket().connect());
  advanceUntilFailure(30s, 1s);
  // The failure text is the sum of the countdowns, 2 + 4 + 8 = 14 seconds. The four upgrade
  // requests are the first connection and three refused retries.
  EXPECT_EQ(backend.failures, QStringList{QStringLiteral("14")});
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 4);
  EXPECT_EQ(backend.states,
            (std::vector{State::connected, State::reconnecting, State::disconnected}));
  for (const char* line :
       {"[RESILIENCE] Reconnect attempt 1/3 in 2s", "[RESILIENCE] Reconnect attempt 2/3 in 4s",
        "[RESILIENCE] Reconnect attempt 3/3 in 8s", "[RESILIENCE] Connection handshake failed: ",
        "[RESILIENCE] Reconnection failed after 3 attempts"}) {
    EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
  }
  expectNothingLeftAfterDispose();
}

TEST_F(ResilientWebSocketTest, NoTokenBeforeAReconnectEndsWithAuthExpired) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  // One token per connection: the first opens the link, the second request gets none. The
  // reconnect ends there without contacting the endpoint, so the upgrade count stays at 1.
  test::runTask(backend.makeSocket({test::kValidToken, std::nullopt}).connect());
  advanceUntilFailure(10s, 1s);
  EXPECT_EQ(backend.failures, QStringList{QStringLiteral("AUTH_EXPIRED")});
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 1);
  EXPECT_EQ(backend.socket->connectionState(), State::disconnected);
  expectNothingLeftAfterDispose();
}

// A failed first connect is reported by the exception alone. The owner gets neither a state nor a
// failure, unlike when a link that was once up is lost.
TEST_F(ResilientWebSocketTest, ConnectFailsWithoutATokenOrAnUpgrade) {
  struct Case {
    std::optional<QString> token;
    std::optional<ConnectionScript> script;
    QString error;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, QStringLiteral("No valid auth token")},
      {QStringLiteral("forged"), std::nullopt, QStringLiteral("Connection handshake failed")},
      {test::kValidToken, ConnectionScript::refuse(403),
       QStringLiteral("Connection handshake failed")},
  };
  for (const Case& c : cases) {
    if (c.script) backend.endpoint.scriptNextConnection(*c.script);
    ResilientWebSocket& socket = backend.makeSocket({c.token});
    try {
      test::runTask(socket.connect());
      ADD_FAILURE() << "connect should fail with " << c.error.toStdString();
    } catch (const TirvaError& error) {
      EXPECT_EQ(error.message(), c.error);
    }
    EXPECT_TRUE(backend.states.empty());
    EXPECT_TRUE(backend.failures.isEmpty());
    expectNothingLeftAfterDispose();
  }
  // Without a token no request goes out at all. The forged token and the scripted 403 each cost
  // one.
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 2);
}

TEST_F(ResilientWebSocketTest, AStalledOpenEndsAtTheTenSecondLimit) {
  backend.endpoint.setStalled(true);
  // The task is held and not run to its end, because the clock has to be moved while the opening
  // is still pending.
  QCoro::Task<> connecting = backend.makeSocket().connect();
  backend.advance(9900ms, 100ms);
  // Checked one step short of the limit and again on it, so a timeout that comes early fails as
  // well as one that comes late.
  EXPECT_FALSE(connecting.isReady());
  backend.advance(100ms, 100ms);
  ASSERT_TRUE(connecting.isReady());
  EXPECT_THROW(test::runTask(std::move(connecting)), SocketError);
  EXPECT_TRUE(log.contains(QStringLiteral(
      "[RESILIENCE] Connection error: Opening the connection timed out after 10000 ms")));
  expectNothingLeftAfterDispose();
}

TEST_F(ResilientWebSocketTest, DisposeDuringTheCountdownEndsSilently) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  test::runTask(backend.makeSocket().connect());
  // Half a second into the 2 s countdown that began with the drop at 1 s, so the cancellation is
  // noticed inside the countdown and logged as such.
  backend.advance(1500ms, 100ms);
  ASSERT_EQ(backend.socket->connectionState(), State::reconnecting);
  expectNothingLeftAfterDispose();
  EXPECT_TRUE(log.contains(QStringLiteral("[RESILIENCE] Reconnection cancelled during countdown")));
  backend.advance(20s, 1s);
  EXPECT_TRUE(backend.failures.isEmpty());
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 1);
  // The list ends at reconnecting: the owner asked for the dispose and is not told of a
  // disconnected state.
  EXPECT_EQ(backend.states, (std::vector{State::connected, State::reconnecting}));
}

TEST_F(ResilientWebSocketTest, DisposeInTheLastSecondOfTheCountdownEndsSilently) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  test::runTask(backend.makeSocket().connect());
  backend.advance(2500ms, 100ms);  // the drop came at 1 s: the second of two seconds runs
  ASSERT_EQ(backend.socket->connectionState(), State::reconnecting);
  expectNothingLeftAfterDispose();
  // Needs a whole-line match, because this text is also the beginning of the countdown message
  // that must be absent here.
  EXPECT_TRUE(log.lines().contains(QStringLiteral("[RESILIENCE] Reconnection cancelled")));
  EXPECT_FALSE(
      log.contains(QStringLiteral("[RESILIENCE] Reconnection cancelled during countdown")));
  backend.advance(20s, 1s);
  EXPECT_TRUE(backend.failures.isEmpty());
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 1);
}

TEST_F(ResilientWebSocketTest, ASocketDisposedWhileAwaitingItsTokenNeverOpens) {
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  // Holds back the second token until the test releases it. The provider shares ownership, so the
  // wait has something valid to resume from after the dispose.
  auto pendingToken = std::make_shared<Settlement<std::optional<QString>>>();
  int requests = 0;
  test::runTask(backend
                    .makeSocket([&, pendingToken]() -> QCoro::Task<std::optional<QString>> {
                      if (requests++ == 0) co_return test::kValidToken;
                      co_return co_await pendingToken->wait();
                    })
                    .connect());
  backend.advance(3s, 100ms);
  // Shows that the countdown has run out at 3 s and the reconnect is now waiting for its token,
  // which is the moment this test is about.
  ASSERT_EQ(requests, 2);
  expectNothingLeftAfterDispose();
  // The token arrives after the dispose and is a valid one, so only the socket's own check after
  // the wait can keep it from opening a link.
  pendingToken->setValue(test::kValidToken);
  backend.advance(1s, 100ms);
  EXPECT_EQ(backend.endpoint.upgradeRequestCount(), 1);
  EXPECT_TRUE(backend.failures.isEmpty());
  EXPECT_EQ(backend.states, (std::vector{State::connected, State::reconnecting}));
}

TEST_F(ResilientWebSocketTest, ASocketDisposedOrDestroyedWhileOpeningNeverOpensLate) {
  for (bool destroy : {false, true}) {
    backend.states.clear();
    backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
    test::runTask(backend.makeSocket().connect());
    // Set only after the first connect, so that one succeeds and the reconnect due at 3 s is the
    // one left hanging in its opening.
    backend.endpoint.setStalled(true);
    backend.advance(3s, 100ms);
    if (destroy) {
      // Destroys the socket without a dispose first, so the destructor alone has to end the
      // pending opening.
      backend.socket.reset();
    } else {
      expectNothingLeftAfterDispose();
    }
    backend.endpoint.setStalled(false);
    // Runs past the 10 s opening limit, so a timeout left behind by the old attempt would fire
    // here and be seen.
    backend.advance(15s, 1s);
    EXPECT_EQ(backend.clock.activeTimerCount(), 0);
    EXPECT_EQ(backend.endpoint.openConnectionCount(), 0);
    EXPECT_TRUE(backend.failures.isEmpty());
    EXPECT_EQ(backend.states, (std::vector{State::connected, State::reconnecting}));
  }
}

TEST_F(ResilientWebSocketTest, IncomingFramesReachTheOwnerInOrder) {
  backend.endpoint.scriptNextConnection(
      ConnectionScript::sendBurst({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  test::runTask(backend.makeSocket().connect());
  ASSERT_TRUE(backend.settle([&] { return backend.messages.size() == 3; }));
  EXPECT_EQ(backend.messages, (std::vector<SocketMessage>{QStringLiteral("a"), QStringLiteral("b"),
                                                          QStringLiteral("c")}));
  EXPECT_TRUE(backend.socket->sendText(QStringLiteral("{\"type\":\"audio_config\"}")));
  ASSERT_TRUE(backend.settle([&] { return backend.endpoint.frames().size() == 1; }));
  EXPECT_FALSE(backend.endpoint.frames()[0].binary);
  expectNothingLeftAfterDispose();
  // After the dispose both kinds of send refuse; the audio is not buffered either, as no reconnect
  // will come to deliver it.
  EXPECT_FALSE(backend.socket->sendText(QStringLiteral("late")));
  EXPECT_FALSE(backend.socket->send(QByteArray(4, 'x')));
}

TEST_F(ResilientWebSocketTest, WhileDownChunksAreBufferedAndTextIsNot) {
  ResilientWebSocket& socket = backend.makeSocket();
  // The socket was never connected. The first chunk is buffered and itself starts the reconnect,
  // hence the state checked next.
  EXPECT_FALSE(socket.send(QByteArray(10, 'x')));
  EXPECT_EQ(socket.connectionState(), State::reconnecting);
  EXPECT_FALSE(socket.sendText(QStringLiteral("{}")));
  EXPECT_FALSE(socket.send(QByteArray(20, 'y')));
  // 10 + 20 bytes: the refused text between the two chunks is not held for later.
  EXPECT_EQ(socket.bufferedBytes(), 30);
  EXPECT_EQ(socket.bufferedChunkCount(), 2);
  expectNothingLeftAfterDispose();
  // The dispose empties the buffer but leaves the object usable, and the log keeps the totals as
  // they were before.
  EXPECT_EQ(socket.bufferedBytes(), 0);
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("[RESILIENCE] Disposed with unsent data: 30 bytes in 2 chunks")));
}

// An owner that has finished with a socket that is down: the buffered audio still goes out
// when a reconnect gets through, and is counted when none does.
class RetireTest : public ResilientWebSocketTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RetireTest, ARetiredSocketDeliversWhatItHoldsOrLogsWhatItCouldNot) {
  const bool reconnects = GetParam();
  const QString greeting = QStringLiteral("{\"type\":\"audio_config\"}");
  backend.endpoint.scriptNextConnection(ConnectionScript::drop(1s));
  // The burst answers the retry with a message that the owner must no longer receive. In the other
  // case this refusal and the two below use up all three attempts.
  backend.endpoint.scriptNextConnection(
      reconnects ? ConnectionScript::sendBurst({QStringLiteral("for nobody")})
                 : ConnectionScript::refuse(503));
  for (int i = 0; i < 2; ++i) backend.endpoint.scriptNextConnection(ConnectionScript::refuse(503));
  test::runTask(backend.makeSocket().connect());
  backend.advance(1500ms, 100ms);
  ASSERT_EQ(backend.socket->connectionState(), State::reconnecting);
  // All four are sent during the countdown and go to the outage list, 4 x 3200 = 12800 bytes.
  for (int i = 0; i < 4; ++i) sendChunk(3200);

  QCoro::Task<> retiring = backend.socket->retire({greeting});
  // Covers the longest case: three failed attempts take 14 s from the drop at 1 s, so retiring
  // ends at about 15 s.
  backend.advance(30s, 100ms);
  ASSERT_TRUE(retiring.isReady());
  test::runTask(std::move(retiring));

  QByteArray buffered;
  for (const QByteArray& chunk : outage) buffered += chunk;
  EXPECT_EQ(backend.endpoint.receivedAudio(), reconnects ? buffered : QByteArray());
  if (reconnects) {
    // The greeting comes first and the four buffered chunks after it, so the endpoint has the
    // configuration before any audio of this connection.
    ASSERT_EQ(backend.endpoint.frames().size(), 5u);
    EXPECT_EQ(backend.endpoint.frames()[0].data, greeting.toUtf8());
  } else {
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("[RESILIENCE] Disposed with unsent data: 12800 bytes in 4 chunks")));
  }
  // The owner hears nothing after it let go.
  EXPECT_EQ(backend.states, (std::vector{State::connected, State::reconnecting}));
  EXPECT_TRUE(backend.failures.isEmpty());
  EXPECT_TRUE(backend.messages.empty());
  EXPECT_EQ(backend.endpoint.openConnectionCount(), 0);
  EXPECT_EQ(backend.clock.activeTimerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Reconnect, RetireTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "GetsThrough" : "NeverGetsThrough");
                         });

struct BufferCase {
  const char* name;
  std::vector<int> chunkSizes;
  std::vector<int> remainingSizes;  // empty: not checked
  std::vector<int> loggedAtChunkCounts;
};

void PrintTo(const BufferCase& c, std::ostream* out) {
  *out << c.name;
}

class BufferTest : public ResilientWebSocketTest,
                   public ::testing::WithParamInterface<BufferCase> {};

TEST_P(BufferTest, KeepsTheNewestAudioWithinTheLimit) {
  ResilientWebSocket& socket = backend.makeSocket();
  qint64 expectedBytes = 0;
  // The clock stands still and the socket is never connected, so each chunk stays in the buffer
  // unless the limit pushes it out.
  for (int size : GetParam().chunkSizes) socket.send(QByteArray(size, 'a'));
  if (!GetParam().remainingSizes.empty()) {
    for (int size : GetParam().remainingSizes) expectedBytes += size;
    EXPECT_EQ(socket.bufferedBytes(), expectedBytes);
    EXPECT_EQ(socket.bufferedChunkCount(), static_cast<int>(GetParam().remainingSizes.size()));
  }
  std::vector<int> logged;
  for (const QString& line : log.lines()) {
    if (!line.startsWith(QStringLiteral("[RESILIENCE] Buffer: "))) continue;
    // Counting space-separated fields from 0, the tag is field 0 and "Buffer:" field 1; field 4
    // holds the number of chunks.
    logged.push_back(line.section(QLatin1Char(' '), 4, 4).toInt());
  }
  EXPECT_EQ(logged, GetParam().loggedAtChunkCounts);
  expectNothingLeftAfterDispose();
}

// Eleven chunks of 100'000 bytes lose one, leaving 1'000'000. A chunk of 2'000'000 pushes out
// everything before it but is itself kept, so the count is 1 for both of its log lines. The 250
// small chunks total only 2500 bytes, so their log lines come from the chunk count.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferTest,
    ::testing::Values(
        BufferCase{"OldestGoFirst",
                   {100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 100'000,
                    100'000, 100'000},
                   {100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 100'000,
                    100'000},
                   {1, 9}},
        BufferCase{"AnOversizedChunkStaysAlone", {500'000, 2'000'000}, {2'000'000}, {1, 1}},
        BufferCase{"EveryHundredthChunkIsLogged", std::vector<int>(250, 10), {}, {1, 100, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva
