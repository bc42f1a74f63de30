/*
 * Runs one HostedProject behind an HTTP server on the loopback address. handleRequest() converts
 * the Qt request, logs it, takes a matching fault, gets the answer from that fault or from
 * dispatch(), and writes it at once or from a timer. reset() replaces project_ and its database,
 * so no reference into the project may be kept from one request to the next.
 */
#include "devstack/hosted/hosted_server.h"

#include <QDir>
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
  // The enum key "Get" becomes "GET", the form that the route comparisons use.
  api.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                              static_cast<int>(request.method())))
                   .toUpper();
  api.path = request.url().path(QUrl::FullyDecoded);
  // The query stays encoded until it is split: "name=a%26b" yields one item with the value "a&b",
  // not two items.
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
    // Content-Type already went in through the constructor, so adding it here would send it twice.
    if (name.compare("Content-Type", Qt::CaseInsensitive) != 0) response.addHeader(name, value);
  }
  response.write(std::move(responder));
}

}  // namespace

HostedServer::HostedServer(HostedSettings settings, const QString& conninfo, QObject* parent)
    : QAbstractHttpServer(parent),
      startSettings_(std::move(settings)),
      project_(newProject(conninfo)) {}

HostedServer::~HostedServer() = default;

// Each project gets its own copy of startSettings_, so changes made through /control/settings end
// with the project.
std::unique_ptr<HostedProject> HostedServer::newProject(const QString& conninfo,
                                                        const SchemaCatalog* knownSchema) {
  return std::make_unique<HostedProject>(
      startSettings_, conninfo, [this] { emit stopRequested(); }, knownSchema);
}

// Takes ownership of the database in use, so that reset() can drop it. Without a source,
// /control/reset falls through to ControlApi, which answers 404.
void HostedServer::allowReset(std::unique_ptr<FreshDatabase> current, FreshDatabaseSource source) {
  database_ = std::move(current);
  freshDatabase_ = std::move(source);
}

ApiResponse HostedServer::reset() {
  try {
    // Both replacements are built before anything is swapped, so an exception leaves the running
    // project and database in place.
    std::unique_ptr<FreshDatabase> next = freshDatabase_();
    // Every copy has the first one's schema: reading it again took a third of a reset.
    std::unique_ptr<HostedProject> project = newProject(next->conninfo(), &project_->catalog);
    // The old project goes first, and its connection with it; only then does the next line drop
    // the database it used.
    project_ = std::move(project);
    database_ = std::move(next);
  } catch (const std::exception& error) {
    return ApiResponse::json(500, tirva::Json{{"code", "reset_failed"}, {"message", error.what()}});
  }
  QDir storage(startSettings_.storageFolder);
  if (!storage.removeRecursively() || !storage.mkpath(QStringLiteral(".")))
    return ApiResponse::json(
        500, tirva::Json{{"code", "reset_failed"}, {"message", "storage folder not emptied"}});
  return ApiResponse::empty(204);
}

quint16 HostedServer::listenOnLoopback(quint16 port) {
  return listen(QHostAddress::LocalHost, port);
}

ApiResponse HostedServer::dispatch(const ApiRequest& request) {
  // Handled here and not in ControlApi, because reset() destroys project_ and with it the
  // ControlApi whose method would still be running.
  if (freshDatabase_ && request.method == "POST" && request.path == QLatin1String("/control/reset"))
    return reset();
  if (auto answer = project_->control.handle(request)) return *answer;
  if (auto answer = project_->auth.handle(request)) return *answer;
  if (auto answer = project_->rest.handle(request)) return *answer;
  if (auto answer = project_->storage.handle(request)) return *answer;
  return ApiResponse::json(404, tirva::Json{{"message", "no route"}});
}

bool HostedServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const ApiRequest api = toApiRequest(request);
  const bool isControl = api.path.startsWith(QLatin1String("/control/"));
  if (!isControl) project_->requests.record(api);
  // Control calls are neither logged nor faulted, so a test can still clear a fault that matches
  // every path.
  const std::optional<Fault> fault = isControl ? std::nullopt : project_->faults.take(api);
  // A fault with an answer skips dispatch(), so the request changes nothing. One with only a
  // latency dispatches now, so its effects come before the delay.
  ApiResponse answer = fault && fault->answer ? *fault->answer : dispatch(api);
  auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
  if (!fault || fault->latencyMs <= 0) {
    writeResponse(std::move(*responder), answer);
    // Sent before the next request is answered, as a server of several workers would: a client
    // that asked for several parts at once reads the first while the next is made.
    socket->flush();
    return true;
  }
  // The client may give up meanwhile; its socket is gone then and nothing is written.
  QPointer<QTcpSocket> alive(socket);
  // The event loop serves other requests during the wait. With this as context, the timer does not
  // fire once the server is destroyed.
  QTimer::singleShot(fault->latencyMs, this, [alive, responder, answer] {
    if (alive) writeResponse(std::move(*responder), answer);
  });
  return true;
}

void HostedServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

}  // namespace devstack
