#pragma once

#include "app/platform/base/manual_clock.h"
#include "app/recording/socket/resilient_web_socket.h"
#include "devstack/backend/field_dictation_endpoint.h"
#include "devstack/backend/session_endpoint.h"

#include <QHttpServer>
#include <QStringList>

#include <memory>
#include <vector>

namespace tirva::test {

inline const QString kValidToken = QStringLiteral("token-of-dr-weber");

// A session socket against the backend stand-in on a loopback port, on a manual clock,
// with everything the socket reports to its owner recorded. The same port serves the field
// dictation.
class SessionBackend {
public:
  SessionBackend();
  ~SessionBackend();

  QUrl sessionUrl() const;
  // "ws://127.0.0.1:<port>", the WebSocket base of the local server mode.
  QString webSocketBase() const;
  // A socket that asks `tokens` for its tokens in turn (the last one repeats).
  ResilientWebSocket& makeSocket(std::vector<std::optional<QString>> tokens = {kValidToken});
  ResilientWebSocket& makeSocket(TokenProvider provider);

  // Advances the manual clock in steps of `step`, letting the network catch up after each and
  // then calling `afterStep`.
  void advance(std::chrono::milliseconds total, std::chrono::milliseconds step,
               const std::function<void()>& afterStep = {});
  static void pumpNetwork();
  // Lets loopback traffic catch up with the manual clock (see advance).
  void catchUp();
  // Processes events until the condition holds; the generous real-time bound only ends a hang.
  bool settle(const std::function<bool()>& condition);

  ManualClock clock;
  QHttpServer server;
  devstack::SessionEndpoint endpoint;
  devstack::FieldDictationEndpoint dictation;
  std::unique_ptr<ResilientWebSocket> socket;
  std::vector<ConnectionState> states;
  QStringList failures;
  std::vector<SocketMessage> messages;
  int tokenRequests = 0;

private:
  quint16 port_ = 0;
};

}  // namespace tirva::test
