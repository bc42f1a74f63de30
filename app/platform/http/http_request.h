#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

using HttpHeader = QPair<QByteArray, QByteArray>;

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  QList<HttpHeader> headers;
  QByteArray body;
};

struct HttpResponse {
  int status = 0;
  QList<HttpHeader> headers;
  QByteArray body;

  bool isSuccess() const { return status >= 200 && status < 300; }
  QByteArray header(const QByteArray& name) const;
};

// Why a request got no response, in the classes a caller explains to the user.
enum class TransportFailure {
  hostNotFound,
  connectionRefused,
  networkUnreachable,
  connectTimeout,
  socketFailure,
  tlsHandshake,
  protocol,      // malformed answer, redirect loop
  clientFailure  // the HTTP client itself (proxy, unsupported scheme, oversized answer)
};

class TransportError : public SocketError {
public:
  TransportError(TransportFailure failure, QString message)
      : SocketError(std::move(message)), failure_(failure) {}
  TransportFailure failure() const { return failure_; }

private:
  TransportFailure failure_;
};

// A request that carries a secret was answered with a redirect, which it does not follow: the
// secret headers (and for 307/308 the body) would go to the host the answer names.
class RedirectRefused : public TransportError {
public:
  RedirectRefused(QString message, QString targetHost)
      : TransportError(TransportFailure::protocol, std::move(message)),
        targetHost_(std::move(targetHost)) {}
  const QString& targetHost() const { return targetHost_; }

private:
  QString targetHost_;
};

// Time limits of one request: until the response head arrives, then for reading the body;
// and the most body bytes accepted.
struct HttpLimits {
  std::chrono::milliseconds responseHead;
  std::chrono::milliseconds body;
  qint64 maxBodyBytes = -1;  // negative: no cap
};

// Whether the request carries a credential header (Authorization, an API key, a cookie).
bool carriesSecret(const HttpRequest& request);

// Sends one request and answers the peer's response, whatever its status. A request that
// carries a secret follows no redirect: a 301/302/303/307/308 answer throws RedirectRefused,
// whose message names the target host. Throws
// TransportError when no response arrives (refused, reset, host not found, TLS failure, an
// answer over the cap) and TimeoutError ("<operation> timed out after N ms") when a limit
// passes first; the reply is aborted then.
QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager& network, Clock& clock,
                                          HttpLimits limits, HttpRequest request,
                                          QString operation);
// The same with one limit for the whole exchange.
QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager& network, Clock& clock,
                                          std::chrono::milliseconds limit, HttpRequest request,
                                          QString operation);

}  // namespace tirva
