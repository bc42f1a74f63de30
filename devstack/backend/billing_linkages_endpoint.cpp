/*
 * Serves a list of billing rules in which a user's own rules override the global ones per code.
 * The three routes feed one handler, which records the request, checks the token, then either
 * plays a scripted answer or works on the two rule maps. PUT and DELETE touch only the user's map,
 * so a removal brings the global rules back into effect. The list is computed from both maps on
 * each call, so a change shows in the next GET.
 */
#include "devstack/backend/billing_linkages_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouter>
#include <QUrl>

namespace tirva::devstack {

namespace {

// Splits the comma-separated prefixes into a JSON array: "J32,J01" becomes ["J32","J01"]. Empty
// parts are dropped, so a stray comma adds no empty prefix.
Json rule(const char* prefixes, const char* icd, const char* description) {
  Json list = Json::array();
  for (const QString& prefix : QString::fromUtf8(prefixes).split(u',', Qt::SkipEmptyParts))
    list.push_back(prefix);
  return Json{{"satisfying_prefixes", list},
              {"default_icd", icd},
              {"default_description", description},
              {"context_pattern", nullptr},
              {"enabled", true}};
}

// Holds for exactly one rule whose "enabled" is false; a rule without that key counts as enabled.
// An empty list or two disabled rules do not match, and listing() then reports "user".
bool disables(const Json& rules) {
  return rules.size() == 1 && rules[0].value("enabled", true) == false;
}

const QByteArray kPrefix = QByteArrayLiteral("/billing/linkages/");

}  // namespace

BillingLinkagesEndpoint::BillingLinkagesEndpoint(QHttpServer& server, TokenVerifier verifier,
                                                 QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  // Codes of the practice's service list with the diagnoses an ear, nose and throat practice
  // bills them with.
  globalRules_[QStringLiteral("09313")] =
      Json::array({rule("J32,J01", "J32.9", "Chronische Sinusitis, nicht näher bezeichnet")});
  globalRules_[QStringLiteral("09314")] =
      Json::array({rule("J38", "J38.3", "Sonstige Krankheiten der Stimmlippen")});
  globalRules_[QStringLiteral("09320")] =
      Json::array({rule("H90,H91", "H91.9", "Hörverlust, nicht näher bezeichnet")});
  server.route(QStringLiteral("/billing/linkages"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 // The empty path gives the recorded request an empty code.
                 answer("GET", {}, request, responder);
               });
  // The code is one encoded path segment, which may hold an encoded "/"; the routes match the
  // decoded path, so the segment takes the rest of it and the raw path is read instead. No other
  // route of a backend takes a QByteArray.
  server.router()->addConverter(QMetaType::fromType<QByteArray>(), u".+");
  for (const auto& [method, verb] : {std::pair{QHttpServerRequest::Method::Put, "PUT"},
                                     std::pair{QHttpServerRequest::Method::Delete, "DELETE"}}) {
    server.route(
        QStringLiteral("/billing/linkages/<arg>"), method,
        [this, verb = QByteArray(verb)](const QByteArray&, const QHttpServerRequest& request,
                                        QHttpServerResponder&& responder) {
          // The decoded argument is ignored. The fully encoded path keeps "%2F" as it is, so
          // answer() can cut the fixed prefix first and decode the rest once:
          // "/billing/linkages/1%2F2" gives the code "1/2".
          answer(verb, request.url().path(QUrl::FullyEncoded).toUtf8(), request, responder);
        });
  }
}

void BillingLinkagesEndpoint::setGlobalRules(const QString& code, Json rules) {
  globalRules_[code] = std::move(rules);
}

// Walks the global rules, so the codes come out in the map's key order and each has a global
// entry. Whether a user entry exists decides the source, not its content: a saved empty list
// counts as "user" and leaves the code with no effective rules.
Json BillingLinkagesEndpoint::listing() const {
  Json linkages = Json::array();
  for (const auto& [code, global] : globalRules_) {
    const auto own = userRules_.find(code);
    const bool customised = own != userRules_.end();
    const QString source = !customised             ? QStringLiteral("global")
                           : disables(own->second) ? QStringLiteral("disabled")
                                                   : QStringLiteral("user");
    linkages.push_back(Json{{"trigger_code", code},
                            {"source", source},
                            {"effective_rules", customised ? own->second : global},
                            {"global_rules", global},
                            {"user_rules", customised ? own->second : Json::array()}});
  }
  return Json{{"linkages", linkages}};
}

void BillingLinkagesEndpoint::answer(const QByteArray& method, const QByteArray& encodedPath,
                                     const QHttpServerRequest& request,
                                     QHttpServerResponder& responder) {
  const QString code = encodedPath.isEmpty()
                           ? QString()
                           : QUrl::fromPercentEncoding(encodedPath.mid(kPrefix.size()));
  const std::optional<Json> body = parseJson(request.body());
  // Recorded before the token check, so requests() also holds the calls that end in 401, 404 or
  // 422.
  requests_.push_back({method, code, body.value_or(Json(nullptr))});
  const std::optional<QString> token = verifiedBearerToken(request, responder, verifier_);
  if (!token) return;
  if (scripted_) {
    // The exchange empties scripted_, so the answer serves one request. A request rejected with
    // 401 returns earlier and leaves it in place for the next.
    const ScriptedBackendAnswer scripted = *std::exchange(scripted_, std::nullopt);
    responder.write(scripted.body, "application/json",
                    static_cast<QHttpServerResponder::StatusCode>(scripted.status));
    return;
  }
  if (method == "GET") {
    responder.write(toJsonBytes(listing()), "application/json");
    return;
  }
  // Checked before either change, so userRules_ only gets codes that globalRules_ has, and
  // listing() can show every saved entry.
  if (!globalRules_.contains(code)) {
    responder.write(QByteArrayLiteral(R"({"detail":"Unbekannte Leistungsziffer"})"),
                    "application/json", QHttpServerResponder::StatusCode::NotFound);
    return;
  }
  if (method == "DELETE") {
    // Erasing a code without user rules does nothing and still answers ok.
    userRules_.erase(code);
  } else {
    // The order matters: the body must be known to exist and be an object before the key is looked
    // up, and the key must be present before the const object is indexed. The single rules are
    // stored unchecked.
    if (!body || !body->is_object() || !body->contains("rules") || !(*body)["rules"].is_array()) {
      responder.write(QByteArrayLiteral(R"({"detail":"rules fehlt"})"), "application/json",
                      QHttpServerResponder::StatusCode::UnprocessableEntity);
      return;
    }
    userRules_[code] = (*body)["rules"];
  }
  responder.write(QByteArrayLiteral(R"({"status":"ok"})"), "application/json");
}

}  // namespace tirva::devstack
