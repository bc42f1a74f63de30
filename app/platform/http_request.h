#pragma once

#include "app/platform/clock.h"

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

// Sends one request and answers the peer's response, whatever its status. Throws SocketError
// when no response arrives (refused, reset, host not found, TLS failure) and TimeoutError
// ("<operation> timed out after N ms") when `limit` passes first; the reply is aborted then.
QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager& network, Clock& clock,
                                          std::chrono::milliseconds limit, HttpRequest request,
                                          QString operation);

}  // namespace tirva
