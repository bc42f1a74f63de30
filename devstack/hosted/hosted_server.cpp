#include "devstack/hosted/hosted_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace devstack {

namespace {

ApiRequest toApiRequest(const QHttpServerRequest& request) {
  ApiRequest api;
  api.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                              static_cast<int>(request.method())))
                   .toUpper();
  api.path = request.url().path(QUrl::FullyDecoded);
  const QUrlQuery query(request.url().query(QUrl::FullyEncoded));
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
    api.query.append({key, value});
  api.headers = request.headers();
  api.body = request.body();
  return api;
}

void writeResponse(QHttpServerResponder&& responder, const ApiResponse& answer) {
  QByteArray mimeType = "application/json";
  for (const auto& [name, value] : answer.headers) {
    if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) mimeType = value;
  }
  QHttpServerResponse response(mimeType, answer.body,
                               static_cast<QHttpServerResponse::StatusCode>(answer.status));
  for (const auto& [name, value] : answer.headers) {
    if (name.compare("Content-Type", Qt::CaseInsensitive) != 0) response.addHeader(name, value);
  }
  response.write(std::move(responder));
}

}  // namespace

HostedServer::HostedServer(HostedSettings settings, const QString& conninfo, QObject* parent)
    : QAbstractHttpServer(parent),
      settings_(std::move(settings)),
      database_(conninfo),
      auth_(settings_, database_),
      rest_(auth_, database_, catalog_),
      storage_(settings_),
      control_(settings_, auth_, rest_, storage_, faults_, requests_,
               [this] { emit stopRequested(); }) {
  catalog_.load(database_);
}

HostedServer::~HostedServer() = default;

quint16 HostedServer::listenOnLoopback(quint16 port) {
  return listen(QHostAddress::LocalHost, port);
}

ApiResponse HostedServer::dispatch(const ApiRequest& request) {
  if (auto answer = control_.handle(request)) return *answer;
  if (auto answer = auth_.handle(request)) return *answer;
  if (auto answer = rest_.handle(request)) return *answer;
  if (auto answer = storage_.handle(request)) return *answer;
  return ApiResponse::json(404, tirva::Json{{"message", "no route"}});
}

bool HostedServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const ApiRequest api = toApiRequest(request);
  const bool isControl = api.path.startsWith(QLatin1String("/control/"));
  if (!isControl) requests_.record(api);
  const std::optional<Fault> fault = isControl ? std::nullopt : faults_.take(api);
  ApiResponse answer = fault && fault->answer ? *fault->answer : dispatch(api);
  auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
  if (!fault || fault->latencyMs <= 0) {
    writeResponse(std::move(*responder), answer);
    return true;
  }
  // The client may give up meanwhile; its socket is gone then and nothing is written.
  QPointer<QTcpSocket> alive(socket);
  QTimer::singleShot(fault->latencyMs, this, [alive, responder, answer] {
    if (alive) writeResponse(std::move(*responder), answer);
  });
  return true;
}

void HostedServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

}  // namespace devstack
