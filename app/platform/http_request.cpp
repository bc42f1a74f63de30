/*
 * Sends one HTTP request as a coroutine under a single time limit and returns the answer whatever
 * its status. The wait only ends when the reply finishes, disappears or runs out of time; the
 * checks after it tell a dropped request and a missing HTTP status from a real answer.
 */
#include "app/platform/http_request.h"

#include "app/platform/async.h"
#include "app/platform/errors.h"

#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <qcoro/qcoronetworkreply.h>

namespace tirva {

QByteArray HttpResponse::header(const QByteArray& name) const {
  // With repeated headers the first one is returned.
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

namespace {

QCoro::Task<> awaitFinished(QPointer<QNetworkReply> reply) {
  if (reply && !reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
}

}  // namespace

QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager& network, Clock& clock,
                                          std::chrono::milliseconds limit, HttpRequest request,
                                          QString operation) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  // Switches off Qt's own transfer timeout, so that `limit` on the given clock is the one that
  // counts.
  networkRequest.setTransferTimeout(0);
  QPointer<QNetworkReply> reply =
      network.sendCustomRequest(networkRequest, request.method, request.body);
  // The reply belongs to this call; whoever finishes first lets it go.
  auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  try {
    co_await withTimeout(clock, limit, awaitFinished(reply), operation);
  } catch (const TimeoutError&) {
    // The wait does not stop the transfer, so it is aborted before the error goes on.
    if (reply) reply->abort();
    throw;
  }
  if (!reply) throw SocketError(operation + QStringLiteral(" failed: the request was dropped"));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Error statuses such as 404 are valid here and reach the caller as responses.
  if (!status.isValid()) {
    throw SocketError(operation + QStringLiteral(" failed: ") + reply->errorString());
  }
  HttpResponse response;
  response.status = status.toInt();
  response.headers = reply->rawHeaderPairs();
  response.body = reply->readAll();
  co_return response;
}

}  // namespace tirva
