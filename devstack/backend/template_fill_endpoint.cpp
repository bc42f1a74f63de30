#include "devstack/backend/template_fill_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>

namespace tirva::devstack {

TemplateFillEndpoint::TemplateFillEndpoint(QHttpServer& server, Clock& clock,
                                           TokenVerifier verifier, QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)), answers_(clock) {
  // The route stays with the server, which a test may end after the endpoint (and answer a
  // request on its way out): a request for an endpoint that is gone gets no answer.
  server.route(QStringLiteral("/template-fill/<arg>"), QHttpServerRequest::Method::Post,
               [this, self = QPointer<TemplateFillEndpoint>(this)](
                   const QString& patientId, const QHttpServerRequest& request,
                   QHttpServerResponder&& responder) {
                 if (!self) return;
                 const QString token = bearerToken(request);
                 if (token.isEmpty() || !verifier_(token)) {
                   responder.write(QHttpServerResponder::StatusCode::Unauthorized);
                   return;
                 }
                 const std::optional<Json> body = parseJson(request.body());
                 const Json data = body && body->is_object() && body->contains("data") &&
                                           body->at("data").is_object()
                                       ? body->at("data")
                                       : Json(nullptr);
                 requests_.push_back({patientId, token, data});
                 answers_.respond(std::move(responder), [data](const std::optional<Json>& fills) {
                   if (fills) return *fills;
                   Json filled = Json::object();
                   if (!data.is_object()) return filled;
                   for (const auto& [key, value] : data.items()) {
                     if (value.is_string())
                       filled[key] = filledText(QString::fromStdString(value.get<std::string>()));
                   }
                   return filled;
                 });
               });
}

TemplateFillEndpoint::~TemplateFillEndpoint() = default;

void TemplateFillEndpoint::scriptNextAnswer(FillAnswer answer) {
  answers_.scriptNext(std::move(answer));
}

QString TemplateFillEndpoint::filledText(const QString& text) {
  static const QRegularExpression openGap(QStringLiteral(R"(\[\[(?!=|\s*g:)([^\[\]]*)\]\])"));
  QString filled = text;
  filled.replace(openGap, QStringLiteral("[[=\\1]]"));
  return filled;
}

}  // namespace tirva::devstack
