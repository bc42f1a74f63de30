/*
 * Answers a categorisation request with JSON and keeps what was asked for later inspection. A
 * request that passes the token check is recorded first, then its responder is handed to the
 * scripted answers together with a callback that supplies the body. A rejected request is neither
 * recorded nor passed on to them.
 */
#include "devstack/backend/categorize_endpoint.h"

#include "devstack/backend/bearer_token.h"
#include "devstack/backend/session_endpoint.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QUrlQuery>

namespace tirva::devstack {

CategorizeEndpoint::CategorizeEndpoint(QHttpServer& server, Clock& clock, TokenVerifier verifier,
                                       QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)), answers_(clock) {
  server.route(
      QStringLiteral("/categorize/<arg>"), QHttpServerRequest::Method::Post,
      [this](const QString& patientId, const QHttpServerRequest& request,
             QHttpServerResponder&& responder) {
        const std::optional<QString> token = verifiedBearerToken(request, responder, verifier_);
        if (!token) return;
        const QUrlQuery query = request.query();
        Request received{patientId, query.allQueryItemValues(QStringLiteral("categories")),
                         query.queryItemValue(QStringLiteral("output_mode")),
                         query.queryItemValue(QStringLiteral("output_mode_recommendation"))};
        // Copied before the move below empties the record; the callback needs its own list.
        const QStringList categories = received.categories;
        requests_.push_back(std::move(received));
        // The callback holds copies of the id and categories, so it does not depend on the request
        // reference, which is valid only during the handler.
        answers_.respond(std::move(responder),
                         [patientId, categories](const std::optional<Json>& scripted) {
                           return scripted ? *scripted : defaultAnswer(patientId, categories);
                         });
      });
}

CategorizeEndpoint::~CategorizeEndpoint() = default;

void CategorizeEndpoint::scriptNextAnswer(EndpointAnswer answer) {
  answers_.scriptNext(std::move(answer));
}

// No categories selects all three texts; ["history"] gives "patientID" and "history" alone.
// Unknown names add nothing.
Json CategorizeEndpoint::defaultAnswer(const QString& patientId, const QStringList& categories) {
  const Json texts{{"history", ScriptedConsultation::kHistory},
                   {"findings", ScriptedConsultation::kFindings},
                   {"therapy", ScriptedConsultation::kTherapy}};
  Json answer{{"patientID", patientId}};
  for (const auto& [key, value] : texts.items()) {
    if (categories.isEmpty() || categories.contains(QString::fromStdString(key)))
      answer[key] = value;
  }
  return answer;
}

}  // namespace tirva::devstack
