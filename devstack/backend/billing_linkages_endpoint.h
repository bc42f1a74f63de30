#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace tirva::devstack {

// One request to the billing linkages, as it arrived.
struct LinkageRequest {
  QByteArray method;
  QString triggerCode;  // decoded; "" for the list
  Json body;            // null when none or no JSON
};

// A status and body that the next request gets instead of the normal answer.
struct ScriptedBackendAnswer {
  int status = 200;
  QByteArray body;
};

// "/billing/linkages" of the maker's backend: global rules for a few EBM codes, and per trigger
// code the user's own rules (PUT) or their removal (DELETE). A saved single disabled rule lists
// the code as "disabled". 401 without a token the verifier accepts.
class BillingLinkagesEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  BillingLinkagesEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);

  // The next request gets this answer and changes nothing.
  void scriptNextAnswer(ScriptedBackendAnswer answer) { scripted_ = std::move(answer); }
  // Replaces the global rules of `code` (a list of rule objects).
  void setGlobalRules(const QString& code, Json rules);
  const std::vector<LinkageRequest>& requests() const { return requests_; }

  // The list answer as it stands.
  Json listing() const;

private:
  void answer(const QByteArray& method, const QByteArray& encodedPath,
              const QHttpServerRequest& request, QHttpServerResponder& responder);

  TokenVerifier verifier_;
  std::optional<ScriptedBackendAnswer> scripted_;
  std::map<QString, Json> globalRules_;
  std::map<QString, Json> userRules_;
  std::vector<LinkageRequest> requests_;
};

}  // namespace tirva::devstack
