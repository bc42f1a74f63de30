/*
 * Turns a HostedCall into an HTTP request with the project's key, a bearer token and a time limit,
 * and turns answers into JSON or exceptions. Sending does not judge the status: the caller checks
 * it and then calls either one of the throw functions or responseJson.
 */
#include "app/platform/hosted/hosted_transport.h"

#include "app/platform/base/errors.h"

namespace tirva {

HostedTransport::HostedTransport(QUrl baseUrl, QString anonKey, Clock& clock)
    : baseUrl_(std::move(baseUrl)), anonKey_(std::move(anonKey)), clock_(clock) {}

QUrl HostedTransport::url(const QString& path, const QUrlQuery& query) const {
  QUrl target = baseUrl_;
  QString basePath = target.path();
  // Paths begin with a slash, so the base must not end with one: "/api/" and "/rest/v1/t" give
  // "/api/rest/v1/t".
  if (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
  // Callers percent-encode what they put into the path.
  target.setPath(basePath + path, QUrl::TolerantMode);
  if (!query.isEmpty()) target.setQuery(query);
  return target;
}

QCoro::Task<HttpResponse> HostedTransport::send(HostedCall call, QString bearerToken,
                                                std::chrono::milliseconds limit,
                                                QString operation) {
  HttpRequest request;
  request.method = call.method;
  request.url = url(call.path, call.query);
  request.headers = {{"apikey", anonKey_.toUtf8()},
                     {"Authorization", "Bearer " + bearerToken.toUtf8()},
                     {"Accept", "application/json"}};
  // Tests whether a body was set, not its value: a JSON null still counts as a body.
  if (call.body) {
    request.headers.append(HttpHeader("Content-Type", "application/json"));
    request.body = toJsonBytes(*call.body);
  }
  // Added after the standard headers; the list keeps both when a call brings a name that is
  // already there, such as Accept.
  request.headers.append(call.headers);
  co_return co_await sendHttpRequest(network_, clock_, limit, std::move(request), operation);
}

namespace {

Json errorBody(const HttpResponse& response) {
  auto json = parseJson(response.body);
  // Anything but a JSON object becomes an empty one, so the lookups find nothing and the fallbacks
  // below apply.
  return json && json->is_object() ? *json : Json::object();
}

QString firstText(const Json& json, std::initializer_list<const char*> keys) {
  // The order of the keys is their priority; empty or non-string values are passed over.
  for (const char* key : keys) {
    const auto it = json.find(key);
    if (it != json.end() && it->is_string() && !it->get<std::string>().empty()) {
      return it->get<QString>();
    }
  }
  return {};
}

}  // namespace

void throwAuthError(const HttpResponse& response) {
  const Json body = errorBody(response);
  // "error" comes last because it can hold a code: with error "invalid_grant" and
  // error_description "Bad login", the message is "Bad login" and the code "invalid_grant".
  QString message = firstText(body, {"msg", "message", "error_description", "error"});
  if (message.isEmpty())
    message = QStringLiteral("Auth request failed with status %1").arg(response.status);
  throw AuthError(QString::number(response.status),
                  firstText(body, {"error_code", "code", "error"}), message);
}

void throwDatabaseError(const HttpResponse& response) {
  const Json body = errorBody(response);
  QString message = firstText(body, {"message"});
  if (message.isEmpty())
    message = QStringLiteral("Request failed with status %1").arg(response.status);
  QString code = firstText(body, {"code"});
  // A 502 with an HTML page gives code "502" and message "Request failed with status 502".
  if (code.isEmpty()) code = QString::number(response.status);
  throw DatabaseError(code, message, firstText(body, {"details"}), firstText(body, {"hint"}));
}

Json responseJson(const HttpResponse& response, const QString& operation) {
  // A successful answer may have no body; that is null, not malformed JSON.
  if (response.body.isEmpty()) return nullptr;
  std::optional<Json> json = parseJson(response.body);
  if (!json)
    throw HttpStatusError(response.status, operation + QStringLiteral(": malformed answer"));
  return std::move(*json);
}

}  // namespace tirva
