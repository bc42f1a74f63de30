/*
 * Couples real loopback traffic to a manual clock, so that timing tests stay repeatable. The
 * constructor starts the server, makeSocket builds a client whose messages, states and failures
 * are collected in lists, and advance moves the clock step by step. After each step catchUp lets
 * the network run and holds the clock while an open or a drop is still in flight. Without a socket
 * made here it only pumps events once.
 */
#include "tests/recording/session_backend.h"

#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tirva::test {

SessionBackend::SessionBackend()
    : endpoint(server, clock, [](const QString& token) { return token == kValidToken; }),
      dictation(server, [](const QString& token) { return token == kValidToken; }) {
  // Port 0 lets the system pick a free port, which the URLs then use.
  port_ = server.listen(QHostAddress::LocalHost, 0);
}

SessionBackend::~SessionBackend() {
  // The socket goes first, and its remaining events run while the server and endpoints still
  // exist.
  socket.reset();
  QCoreApplication::processEvents();
}

QString SessionBackend::webSocketBase() const {
  return QStringLiteral("ws://127.0.0.1:%1").arg(port_);
}

QUrl SessionBackend::sessionUrl() const {
  return QUrl(QStringLiteral("ws://127.0.0.1:%1/stream-ambient/patient-4711").arg(port_));
}

ResilientWebSocket& SessionBackend::makeSocket(std::vector<std::optional<QString>> tokens) {
  auto provider = [this, tokens]() -> QCoro::Task<std::optional<QString>> {
    // Stops at the last token: with two tokens, requests 0, 1 and 2 get the first, second and
    // second. The list must not be empty, and the count carries over to a later socket.
    const size_t index = std::min(static_cast<size_t>(tokenRequests), tokens.size() - 1);
    ++tokenRequests;
    std::optional<QString> token = tokens[index];
    co_return token;
  };
  return makeSocket(provider);
}

ResilientWebSocket& SessionBackend::makeSocket(TokenProvider provider) {
  ResilientWebSocket::Handlers handlers{
      [this](const SocketMessage& message) { messages.push_back(message); },
      [this](ConnectionState state) { states.push_back(state); },
      [this](const QString& reason) { failures.append(reason); }};
  // Replaces any earlier socket, so references returned before become invalid.
  socket = std::make_unique<ResilientWebSocket>(clock, sessionUrl(), provider, handlers);
  return *socket;
}

void SessionBackend::advance(std::chrono::milliseconds total, std::chrono::milliseconds step,
                             const std::function<void()>& afterStep) {
  // Whole steps only: 1 s in steps of 300 ms moves the clock 1.2 s. The step must be positive.
  for (std::chrono::milliseconds done{0}; done < total; done += step) {
    clock.advance(step);
    catchUp();
    if (!afterStep) continue;
    afterStep();
    catchUp();
  }
}

void SessionBackend::catchUp() {
  pumpNetwork();
  // While the endpoint is stalled, an open might not finish, so waiting for it could hang.
  if (!socket || endpoint.isStalled()) return;
  // The test's timeline assumes loopback is instant next to the manual clock: an open still
  // in flight, or a drop the socket has not seen yet, holds the clock until it has landed.
  const auto landed = [this] {
    const auto& connections = endpoint.connections();
    // The server ended the link if none is open and the last one has no close code from the
    // client.
    const bool serverEnded = !connections.empty() && endpoint.openConnectionCount() == 0 &&
                             !connections.back().clientCloseCode;
    const bool dropUnseen = serverEnded && socket->connectionState() == ConnectionState::connected;
    return !socket->isOpening() && !dropUnseen;
  };
  settle(landed);
}

void SessionBackend::pumpNetwork() {
  // Loopback traffic needs real turns of the event loop; this is no product delay.
  QEventLoop loop;
  QTimer::singleShot(10, &loop, &QEventLoop::quit);
  loop.exec();
}

bool SessionBackend::settle(const std::function<bool()>& condition) {
  return waitUntil(condition, std::chrono::seconds(30));
}

}  // namespace tirva::test
