#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"
#include "app/platform/http/http_request.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// One call to the hosted project: a path below its address, query, JSON body, extra headers.
struct HostedCall {
  QByteArray method = "GET";
  QString path;  // e.g. "/auth/v1/token"
  QUrlQuery query;
  std::optional<Json> body;
  QList<HttpHeader> headers;
};

// Sends calls to the hosted project with its public key and a bearer token; shared by the
// auth, table and storage clients.
class HostedTransport {
public:
  HostedTransport(QUrl baseUrl, QString anonKey, Clock& clock);

  QUrl url(const QString& path, const QUrlQuery& query = {}) const;
  const QString& anonKey() const { return anonKey_; }
  Clock& clock() { return clock_; }

  // Throws SocketError and TimeoutError; any HTTP status is answered.
  QCoro::Task<HttpResponse> send(HostedCall call, QString bearerToken,
                                 std::chrono::milliseconds limit, QString operation);

private:
  QUrl baseUrl_;
  QString anonKey_;
  Clock& clock_;
  QNetworkAccessManager network_;
};

// The error of a failed auth API answer (status text, error code, message).
[[noreturn]] void throwAuthError(const HttpResponse& response);
// The error of a failed REST answer (code, message, details, hint).
[[noreturn]] void throwDatabaseError(const HttpResponse& response);
// The JSON of a successful answer; malformed JSON is a failure of `operation`.
Json responseJson(const HttpResponse& response, const QString& operation);

}  // namespace tirva
