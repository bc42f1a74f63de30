/*
 * Serves a patient search and takes in bundles, both from memory. The routes lead to answer, which
 * checks the API key first and then splits by method: a GET looks up a patient added beforehand, a
 * POST stores its body for the caller to inspect through bundles.
 */
#include "devstack/practice/fhir_service.h"

#include <QUrlQuery>

namespace tirva::devstack {

namespace {

using Method = QHttpServerRequest::Method;

// The base is routed with and without its final slash, so a client may post to either form.
const std::vector<ScriptedHttpService::Route> kFhirRoutes = {
    {QStringLiteral("/fhir/Patient"), Method::Get},
    {QStringLiteral("/fhir"), Method::Post},
    {QStringLiteral("/fhir/"), Method::Post}};

Json operationOutcome(const char* code, const char* text) {
  return Json{
      {"resourceType", "OperationOutcome"},
      {"issue",
       Json::array({Json{{"severity", "error"}, {"code", code}, {"details", {{"text", text}}}}})}};
}

}  // namespace

FhirService::FhirService(Clock& clock, QString apiKey, std::optional<QSslConfiguration> tls)
    : apiKey_(std::move(apiKey)),
      http_(
          clock, kFhirRoutes, [this](const RecordedRequest& request) { return answer(request); },
          std::move(tls)) {}

QString FhirService::baseAddress() const {
  // baseUrl already ends in a slash, so none is added here.
  return http_.baseUrl().toString() + QStringLiteral("fhir");
}

ScriptedAnswer FhirService::answer(const RecordedRequest& request) {
  if (request.headers.value("x-api-key") != apiKey_.toUtf8())
    return ScriptedAnswer::json(403, operationOutcome("security", "API key"));
  if (request.method == "GET") {
    // Decoding turns an escaped "%7C" back into "|", so the value matches the key given to
    // addPatient.
    const QString identifier =
        QUrlQuery(request.query).queryItemValue(QStringLiteral("identifier"), QUrl::FullyDecoded);
    Json entries = Json::array();
    const auto patient = patients_.constFind(identifier);
    // An unknown identifier is no error: the answer is still 200, with an empty entry list.
    if (patient != patients_.cend()) entries.push_back(Json{{"resource", *patient}});
    return ScriptedAnswer::json(
        200, Json{{"resourceType", "Bundle"}, {"type", "searchset"}, {"entry", entries}});
  }
  const std::optional<Json> bundle = parseJson(request.body);
  // Being a JSON object is the one condition on the body; its resourceType is not looked at. A
  // refused body is not stored.
  if (!bundle || !bundle->is_object())
    return ScriptedAnswer::json(400, operationOutcome("structure", "not a bundle"));
  bundles_.push_back(*bundle);
  return ScriptedAnswer::json(200,
                              Json{{"resourceType", "Bundle"}, {"type", "transaction-response"}});
}

}  // namespace tirva::devstack
