#pragma once

#include "devstack/backend/bearer_token.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QString>

#include <deque>
#include <functional>

namespace tirva::devstack {

// The scripts of a WebSocket endpoint's connections, one per connection in order and the
// default for the rest, and the upgrade requests they answer. `Script` has an optional
// `refuseWithStatus`.
template <typename Script>
class ScriptedUpgrades {
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  ScriptedUpgrades(TokenVerifier verifier, QHttpServerResponder::StatusCode tokenRefusal,
                   Script defaultScript = {})
      : verifier_(std::move(verifier)),
        tokenRefusal_(tokenRefusal),
        default_(std::move(defaultScript)) {}

  void scriptNext(Script script) { scripts_.push_back(std::move(script)); }
  void setDefault(Script script) { default_ = std::move(script); }

  // Answers one upgrade request: refused for a token the verifier does not accept, or by the
  // script's status. Otherwise the script waits for the connection that follows and the
  // request stays unanswered, so that the server upgrades it.
  void onRequest(const QHttpServerRequest& request, QHttpServerResponder& responder) {
    ++requests_;
    lastToken_ = bearerToken(request);
    lastAddress_ = request.url().toString();
    Script script = next();
    if (lastToken_.isEmpty() || !verifier_(lastToken_)) {
      responder.write(tokenRefusal_);
      return;
    }
    if (script.refuseWithStatus) {
      responder.write(static_cast<QHttpServerResponder::StatusCode>(*script.refuseWithStatus));
      return;
    }
    accepted_.push_back(std::move(script));
  }

  // The script of the connection that was just upgraded.
  Script takeAccepted() {
    if (accepted_.empty()) return {};
    Script script = std::move(accepted_.front());
    accepted_.pop_front();
    return script;
  }

  // Every upgrade request seen, refused ones included, and the last one's token ("" when
  // none) and address.
  int requestCount() const { return requests_; }
  const QString& lastToken() const { return lastToken_; }
  const QString& lastAddress() const { return lastAddress_; }

private:
  Script next() {
    if (scripts_.empty()) return default_;
    Script script = std::move(scripts_.front());
    scripts_.pop_front();
    return script;
  }

  TokenVerifier verifier_;
  QHttpServerResponder::StatusCode tokenRefusal_;
  Script default_;
  std::deque<Script> scripts_;
  std::deque<Script> accepted_;
  int requests_ = 0;
  QString lastToken_;
  QString lastAddress_;
};

}  // namespace tirva::devstack
