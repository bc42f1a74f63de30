/*
 * Sends one HTTP request through Qt's network manager as a coroutine and turns the outcome into a
 * response or a typed error. Both public entry points only choose the limits; one shared exchange
 * sends, waits under the given clock and then inspects the reply. The waits say nothing about
 * success: the checks after them decide, in the order dropped reply, oversized body, no status,
 * refused redirect. An answer such as 404 passes them all and is returned, not thrown.
 */
#include "app/platform/http/http_request.h"

#include "app/platform/base/async.h"

#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <memory>

#include <qcoro/qcoronetworkreply.h>

namespace tirva {

// The first match wins when a name is repeated. An absent header gives an empty array, just as a
// header with an empty value does.
QByteArray HttpResponse::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

namespace {

// 304 is left out on purpose of the list's use: it answers a conditional request and sends the
// client nowhere else.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Qt sets this attribute once it has a status line, so a finished reply without it never got an
// HTTP answer.
bool hasHead(const QNetworkReply& reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Until the status line and headers are in, or the reply ended without them.
QCoro::Task<> awaitHead(QPointer<QNetworkReply> reply) {
  if (!reply || reply->isFinished() || hasHead(*reply)) co_return;
  // Shared ownership: the connected slots keep it alive as long as the reply's connections exist,
  // independent of this coroutine's frame.
  auto arrived = std::make_shared<Settlement<void>>();
  const auto settle = [arrived] { arrived->setDone(); };
  QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, reply.data(), settle);
  QObject::connect(reply.data(), &QNetworkReply::finished, reply.data(), settle);
  // A reply deleted early may emit neither signal above. This one ends the wait then, and the
  // caller finds its QPointer null.
  QObject::connect(reply.data(), &QObject::destroyed, reply.data(), settle);
  co_await arrived->wait();
}

// A finished reply returns at once, since its finished() signal would not come a second time.
QCoro::Task<> awaitFinished(QPointer<QNetworkReply> reply) {
  if (reply && !reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
}

// Used only for a reply without an HTTP status. Codes not listed, proxy errors among them, count
// as clientFailure.
TransportFailure failureOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::HostNotFoundError:
      return TransportFailure::hostNotFound;
    case QNetworkReply::ConnectionRefusedError:
      return TransportFailure::connectionRefused;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return TransportFailure::networkUnreachable;
    // Qt's own error value, unrelated to the TimeoutError exception that exchange catches when one
    // of its limits passes.
    case QNetworkReply::TimeoutError:
      return TransportFailure::connectTimeout;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::UnknownNetworkError:
      return TransportFailure::socketFailure;
    case QNetworkReply::SslHandshakeFailedError:
      return TransportFailure::tlsHandshake;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownContentError:
      return TransportFailure::protocol;
    default:
      return TransportFailure::clientFailure;
  }
}

// Aborts the reply once its body grows past `maxBytes`; answers whether it did.
std::shared_ptr<bool> capBody(QNetworkReply& reply, qint64 maxBytes) {
  // The slot and exchange share this flag. An aborted reply looks like other failures, so the flag
  // is what identifies the cap.
  auto exceeded = std::make_shared<bool>(false);
  if (maxBytes < 0) return exceeded;
  // Nothing reads the body before the reply has finished, so bytesAvailable() is all that is
  // buffered so far. With a cap of 1000, 1000 bytes pass and 1001 abort. The flag is set before
  // abort(), which emits finished() and may resume the waiting exchange.
  QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [&reply, maxBytes, exceeded] {
    if (!*exceeded && reply.bytesAvailable() > maxBytes) {
      *exceeded = true;
      reply.abort();
    }
  });
  return exceeded;
}

// The limits run one after the other: with 10 s for the head and 60 s for the rest, an exchange
// may take up to 70 s.
struct Phases {
  std::optional<std::chrono::milliseconds> head;  // none: one limit for the whole exchange
  std::chrono::milliseconds rest;
  qint64 maxBodyBytes = -1;
};

// `network` and `clock` are references and must outlive the coroutine. The request and the
// operation name are taken by value, so they live in its frame across every suspension.
QCoro::Task<HttpResponse> exchange(QNetworkAccessManager& network, Clock& clock, Phases phases,
                                   HttpRequest request, QString operation) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  // Zero turns Qt's own transfer timeout off, which leaves timing to withTimeout and the given
  // clock.
  networkRequest.setTransferTimeout(0);
  // A redirect would hand the secret headers (and for 307/308 the body) to whatever host the
  // answer names: the request's secret goes to its own address only.
  const bool secret = carriesSecret(request);
  // With the manual policy Qt hands back the 3xx answer itself, which is refused below. Requests
  // without a secret keep the manager's policy.
  if (secret)
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
  QPointer<QNetworkReply> reply =
      network.sendCustomRequest(networkRequest, request.method, request.body);
  // The reply belongs to this call; whoever finishes first lets it go.
  auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  // Connected before the first suspension, so that no readyRead goes by unseen.
  const std::shared_ptr<bool> oversized = capBody(*reply, phases.maxBodyBytes);
  try {
    if (phases.head) co_await withTimeout(clock, *phases.head, awaitHead(reply), operation);
    co_await withTimeout(clock, phases.rest, awaitFinished(reply), operation);
  } catch (const TimeoutError&) {
    // The wait itself never stops the transfer, so it is aborted here. The reply may already be
    // gone by now.
    if (reply) reply->abort();
    throw;
  }
  // The pointer is null when something else deleted the reply during a wait, for example the
  // manager that owns it.
  if (!reply) {
    throw TransportError(TransportFailure::clientFailure,
                         operation + QStringLiteral(" failed: the request was dropped"));
  }
  // Must come before the status check: an oversized answer may already have status 200 and would
  // otherwise pass as a complete response.
  if (*oversized) {
    throw TransportError(
        TransportFailure::clientFailure,
        operation +
            QStringLiteral(" failed: the answer exceeds %1 bytes").arg(phases.maxBodyBytes));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A 404 or 500 also sets an error on the reply, so the missing status, not error(), decides that
  // no answer came.
  if (!status.isValid()) {
    throw TransportError(failureOf(reply->error()),
                         operation + QStringLiteral(" failed: ") + reply->errorString());
  }
  if (secret && isRedirect(status.toInt())) {
    // Location may be relative: "/login" resolves to the request's own host. That redirect is
    // refused too; the host only serves the message and the exception.
    const QUrl target = request.url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
    const QString host = target.host().isEmpty() ? QStringLiteral("(no host)") : target.host();
    throw RedirectRefused(operation + QStringLiteral(" failed: redirected to %1, which is not "
                                                     "followed with the credentials")
                                          .arg(host),
                          host);
  }
  HttpResponse response;
  response.status = status.toInt();
  response.headers = reply->rawHeaderPairs();
  response.body = reply->readAll();
  co_return response;
}

}  // namespace

// Names are lowered first and must then match a whole entry, so "X-Api-Key" is found through
// "x-api-key". A new credential header has to be listed here in lower case, or exchange will not
// hold back redirects for it.
bool carriesSecret(const HttpRequest& request) {
  static const QByteArray kSecretHeaders[] = {"authorization", "proxy-authorization", "x-api-key",
                                              "apikey", "cookie"};
  return std::any_of(request.headers.begin(), request.headers.end(), [](const HttpHeader& header) {
    const QByteArray name = header.first.toLower();
    return std::find(std::begin(kSecretHeaders), std::end(kSecretHeaders), name) !=
           std::end(kSecretHeaders);
  });
}

QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager& network, Clock& clock,
                                          HttpLimits limits, HttpRequest request,
                                          QString operation) {
  // The values follow the field order of Phases. Both durations would convert either way round, so
  // a swap would compile unnoticed.
  return exchange(network, clock, {limits.responseHead, limits.body, limits.maxBodyBytes},
                  std::move(request), std::move(operation));
}

QCoro::Task<HttpResponse> sendHttpRequest(QNetworkAccessManager& network, Clock& clock,
                                          std::chrono::milliseconds limit, HttpRequest request,
                                          QString operation) {
  // nullopt skips the separate wait for the head, and maxBodyBytes keeps its default of -1, so the
  // body has no cap here.
  return exchange(network, clock, {std::nullopt, limit}, std::move(request), std::move(operation));
}

}  // namespace tirva
