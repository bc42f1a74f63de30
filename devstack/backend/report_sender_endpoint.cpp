/*
 * Serves one POST route that checks the token, records the request and then answers from a queue
 * of scripts or with a newly drawn password. Requests refused for their token are not recorded and
 * use up no script. Scripts are served in the order they were added, one per request.
 */
#include "devstack/backend/report_sender_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRandomGenerator>

namespace tirva::devstack {

ReportSenderEndpoint::ReportSenderEndpoint(QHttpServer& server, TokenVerifier verifier,
                                           QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  server.route(
      QStringLiteral("/report_sender/<arg>"), QHttpServerRequest::Method::Post,
      [this](const QString& patientId, const QHttpServerRequest& request,
             QHttpServerResponder&& responder) {
        const std::optional<QString> token = verifiedBearerToken(request, responder, verifier_);
        if (!token) return;
        const std::optional<Json> body = parseJson(request.body());
        // Valid JSON that is no object, such as a list, is stored as null too.
        requests_.push_back({patientId, body && body->is_object() ? *body : Json(nullptr)});
        if (!scripted_.empty()) {
          const Scripted next = scripted_.front();
          scripted_.pop_front();
          responder.write(next.body, "application/json",
                          static_cast<QHttpServerResponder::StatusCode>(next.status));
          return;
        }
        const QString password =
            QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        // Only passwords drawn here are kept; one inside a scripted body does not appear in
        // passwords().
        passwords_.push_back(password);
        responder.write(toJsonBytes(Json{{"password", password}}), "application/json",
                        QHttpServerResponder::StatusCode::Ok);
      });
}

void ReportSenderEndpoint::scriptNextAnswer(int status, QByteArray body) {
  scripted_.push_back({status, std::move(body)});
}

}  // namespace tirva::devstack
