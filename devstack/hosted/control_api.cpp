/*
 * Serves test calls under /control/ by acting straight on the auth, REST and storage objects, the
 * settings, the fault table and the request log. These are held by reference, so they must outlive
 * this object. handle() decides whether a request belongs here, parses the body and turns
 * exceptions into JSON error answers, while route() matches method and path and does the work.
 */
#include "devstack/hosted/control_api.h"

#include "devstack/hosted/pg_connection.h"

namespace devstack {

using tirva::Json;

ControlApi::ControlApi(HostedSettings& settings, AuthApi& auth, RestApi& rest, StorageApi& storage,
                       FaultTable& faults, RequestLog& requests, std::function<void()> stop)
    : settings_(settings),
      auth_(auth),
      rest_(rest),
      storage_(storage),
      faults_(faults),
      requests_(requests),
      stop_(std::move(stop)) {}

// Answers nullopt for a path that is not its own, which lets HostedServer::dispatch() go on to the
// auth, REST and storage APIs.
std::optional<ApiResponse> ControlApi::handle(const ApiRequest& request) {
  // This route lies outside /control/, so it has to be tested before the prefix check below. With
  // devRoutes off the request falls through to that check and gets nullopt.
  if (settings_.devRoutes && request.method == "GET" &&
      request.path == QLatin1String("/dev/totp")) {
    const auto code = auth_.currentTotpCode(request.queryValue(QStringLiteral("email")));
    if (!code)
      return ApiResponse::json(
          404, Json{{"code", "not_found"}, {"message", "No verified factor for this account"}});
    return ApiResponse::json(200, Json{{"code", *code}});
  }
  if (!request.path.startsWith(QLatin1String("/control/"))) return std::nullopt;
  try {
    // A blank body counts as {}, so calls without one still give route() an object to read
    // optional fields from.
    auto body = request.body.trimmed().isEmpty() ? std::optional<Json>(Json::object())
                                                 : tirva::parseJson(request.body);
    if (!body)
      throw ApiFailure(400, QStringLiteral("bad_json"), QStringLiteral("Request body is not JSON"));
    return route(request, *body);
  } catch (const ApiFailure& failure) {
    return ApiResponse::json(failure.status,
                             Json{{"code", failure.code}, {"message", failure.message}});
  } catch (const PgError& error) {
    // The SQLSTATE becomes the code, so a caller can tell database errors apart, for example 23505
    // for a unique violation.
    return ApiResponse::json(400, Json{{"code", error.sqlState}, {"message", error.message}});
  } catch (const Json::exception& error) {
    // A required field that is missing or has the wrong type makes at() or get() throw, and ends
    // here as a 400.
    return ApiResponse::json(400, Json{{"code", "bad_request"}, {"message", error.what()}});
  }
}

ApiResponse ControlApi::route(const ApiRequest& request, const Json& body) {
  // handle() has already checked the prefix, so "/control/users" becomes "/users".
  const QString path = request.path.mid(QStringLiteral("/control").size());
  const QByteArray& method = request.method;
  if (method == "POST" && path == QLatin1String("/users")) {
    const QString id =
        auth_.createUser(body.at("email").get<QString>(), body.at("password").get<QString>(),
                         body.value("confirmed", true), body.value("metadata", Json::object()));
    return ApiResponse::json(201, Json{{"id", id}});
  }
  if (method == "POST" && path == QLatin1String("/factors")) {
    const QString id = auth_.addVerifiedTotpFactor(body.at("user_id").get<QString>(),
                                                   body.at("friendly_name").get<QString>());
    return ApiResponse::json(201, Json{{"id", id}});
  }
  if (method == "POST" && path == QLatin1String("/confirm")) {
    const auto authCode = auth_.confirmEmail(body.at("email").get<QString>());
    return ApiResponse::json(200, Json{{"auth_code", authCode ? Json(*authCode) : Json(nullptr)}});
  }
  if (method == "POST" && path == QLatin1String("/rows")) {
    // "on_conflict" (columns separated by ","): rows that exist already are updated. Every
    // account gets its profile row when it is created, so a seeded "users" row updates it.
    const QString table = body.at("table").get<QString>();
    // Without "on_conflict", table "users" gives "user_id" and other tables give an empty string.
    // The latter must become an empty list, because split() would turn it into a list holding one
    // empty column name.
    const QString onConflict = QString::fromStdString(body.value(
        "on_conflict", table == QLatin1String("users") ? std::string("user_id") : std::string()));
    return ApiResponse::json(
        201, rest_.seed(table, body.at("rows"),
                        onConflict.isEmpty() ? QStringList() : onConflict.split(QLatin1Char(','))));
  }
  if (method == "GET" && path == QLatin1String("/rows")) {
    return ApiResponse::json(200, rest_.allRows(request.queryValue(QStringLiteral("table"))));
  }
  if (method == "POST" && path == QLatin1String("/storage")) {
    storage_.put(body.at("bucket").get<QString>(), body.at("path").get<QString>(),
                 QByteArray::fromBase64(body.at("content_base64").get<QString>().toLatin1()));
    return ApiResponse::empty(204);
  }
  if (method == "POST" && path == QLatin1String("/settings")) {
    // A field left out keeps its current value, as that value is passed as the default.
    settings_.emailConfirmationRequired =
        body.value("email_confirmation_required", settings_.emailConfirmationRequired);
    settings_.accessTokenLifetimeSeconds =
        body.value("access_token_lifetime_seconds", settings_.accessTokenLifetimeSeconds);
    return ApiResponse::empty(204);
  }
  if (path == QLatin1String("/faults")) {
    if (method == "DELETE") {
      faults_.clear();
      return ApiResponse::empty(204);
    }
    Fault fault;
    fault.method = body.value("method", QString()).toLatin1();
    fault.pathPrefix = body.at("path").get<QString>();
    fault.latencyMs = body.value("latency_ms", 0);
    fault.remaining = body.value("times", -1);
    // Without "status" the fault has no answer of its own: the request is still dispatched and
    // only its response is delayed by latency_ms.
    if (body.contains("status"))
      fault.answer =
          ApiResponse::json(body.at("status").get<int>(), body.value("body", Json::object()));
    faults_.add(fault);
    return ApiResponse::empty(204);
  }
  if (path == QLatin1String("/requests")) {
    if (method == "DELETE") {
      requests_.clear();
      return ApiResponse::empty(204);
    }
    return ApiResponse::json(200, requests_.entries());
  }
  if (method == "GET" && path == QLatin1String("/recoveries")) {
    Json list = Json::array();
    for (const Json& entry : auth_.recoveryRequests()) list.push_back(entry);
    return ApiResponse::json(200, list);
  }
  if (method == "POST" && path == QLatin1String("/stop")) {
    // The callback runs before the answer exists, so it must not destroy this object or the
    // server.
    stop_();
    return ApiResponse::empty(204);
  }
  // Throwing, rather than answering nullopt, keeps unknown control paths from reaching the other
  // APIs.
  throw ApiFailure(404, QStringLiteral("not_found"), QStringLiteral("Unknown control call"));
}

}  // namespace devstack
