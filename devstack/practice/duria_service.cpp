/*
 * Answers the requests of a REST practice system from values held in memory. DuriaService gives
 * its routes and its answer method to a ScriptedHttpService, which records a request and calls
 * answer unless a scripted reply replaces it. Login and refresh add a token pair to two sets, and
 * the other paths are served only while the request's bearer token is in the access set.
 */
#include "devstack/practice/duria_service.h"

#include <QRegularExpression>

namespace tirva::devstack {

namespace {

using Method = QHttpServerRequest::Method;

// The table fixes the method of each path, so answer compares paths alone. A path added here needs
// its own branch there, or it ends up in the medical record lookup.
const std::vector<ScriptedHttpService::Route> kDuriaRoutes = {
    {QStringLiteral("/login"), Method::Post},
    {QStringLiteral("/refresh"), Method::Post},
    {QStringLiteral("/write-casefile"), Method::Post},
    {QStringLiteral("/get-practitioner"), Method::Get},
    {QStringLiteral("/possible-topics"), Method::Get},
    {QStringLiteral("/structured-search-patients"), Method::Get},
    {QStringLiteral("/get-medical-record/<arg>"), Method::Get}};

const Json kUnauthorized{{"error", "unauthorized"}};

// The topic of a casefile body, read from its bytes: the text around it may be in any of the
// client's encodings, which a JSON reader would not all take.
QString casefileTopic(const QByteArray& body) {
  static const QRegularExpression topic(QStringLiteral(R"re("topic"\s*:\s*"([^"]*)")re"));
  // Latin-1 turns each byte into one character, so no byte sequence is rejected. Without a match
  // the topic is empty.
  return topic.match(QString::fromLatin1(body)).captured(1);
}

}  // namespace

DuriaService::DuriaService(Clock& clock, QString username, QString password)
    : username_(std::move(username)),
      password_(std::move(password)),
      http_(clock, kDuriaRoutes,
            [this](const RecordedRequest& request) { return answer(request); }) {}

ScriptedAnswer DuriaService::issueTokens() {
  // The first pair is access-1 and refresh-1. Expiry does not reset the counter, so a new token
  // never equals an expired one.
  ++issued_;
  const QString access = QStringLiteral("access-%1").arg(issued_);
  const QString refresh = QStringLiteral("refresh-%1").arg(issued_);
  accessTokens_.insert(access);
  refreshTokens_.insert(refresh);
  return ScriptedAnswer::json(200, Json{{"access_token", access}, {"refresh_token", refresh}});
}

bool DuriaService::authorized(const RecordedRequest& request) const {
  const QByteArray header = request.headers.value("authorization");
  return header.startsWith("Bearer ") && accessTokens_.contains(QString::fromUtf8(header.mid(7)));
}

ScriptedAnswer DuriaService::answer(const RecordedRequest& request) {
  if (request.path == QLatin1String("/login")) {
    // For user "a" with password "b" this is "Basic YTpi", the Base64 form of "a:b".
    const QByteArray expected =
        "Basic " + (username_ + QLatin1Char(':') + password_).toUtf8().toBase64();
    return request.headers.value("authorization") == expected
               ? issueTokens()
               : ScriptedAnswer::json(401, kUnauthorized);
  }
  if (request.path == QLatin1String("/refresh")) {
    const std::optional<Json> body = parseJson(request.body);
    // The checks run from left to right, so the value is read as a string only once it is known to
    // be one.
    const bool known = body && body->is_object() && body->contains("refresh_token") &&
                       body->at("refresh_token").is_string() &&
                       refreshTokens_.contains(body->at("refresh_token").get<QString>());
    return known ? issueTokens() : ScriptedAnswer::json(401, kUnauthorized);
  }
  // Login and refresh come before this check, since their callers may hold no valid access token.
  if (!authorized(request)) return ScriptedAnswer::json(401, kUnauthorized);
  if (request.path == QLatin1String("/write-casefile")) {
    const QString topic = casefileTopic(request.body);
    // remove is true only if the topic was in the set, and takes it out, so the same casefile sent
    // again is taken.
    if (refusedOnce_.remove(topic))
      return ScriptedAnswer::htmlPage(500, QStringLiteral("Internal Server Error"));
    if (casefileTaken_) casefileTaken_(topic, request.body.size());
    return ScriptedAnswer::json(200, Json{{"output", true}});
  }
  if (request.path == QLatin1String("/get-practitioner"))
    return ScriptedAnswer::json(200, practitioners_);
  if (request.path == QLatin1String("/possible-topics")) return ScriptedAnswer::json(200, topics_);
  if (request.path == QLatin1String("/structured-search-patients"))
    return ScriptedAnswer::json(200, patients_);
  // "/get-medical-record/42" splits at the slashes into "", "get-medical-record" and "42", and
  // section 2 is the id.
  const QString id = request.path.section(QLatin1Char('/'), 2);
  const auto record = records_.constFind(id);
  if (record == records_.cend()) return ScriptedAnswer::json(404, Json{{"error", "not found"}});
  return ScriptedAnswer::json(200, *record);
}

}  // namespace tirva::devstack
