/*
 * Registers one POST route whose handler stores each request before it looks at the token, so a
 * refused one shows up in received() too. An accepted request is then either held, answered with a
 * bare 204, or answered with a small JSON body under the set status. The handler captures the
 * endpoint itself, so the endpoint must live as long as the server can deliver requests.
 */
#include "devstack/backend/feedback_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>

namespace tirva::devstack {

FeedbackEndpoint::FeedbackEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  server.route(QStringLiteral("/give-feedback"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 const QString token = bearerToken(request);
                 received_.push_back({token, parseJson(request.body()).value_or(Json(nullptr))});
                 if (token.isEmpty() || !verifier_(token)) {
                   responder.write(QHttpServerResponder::StatusCode::Unauthorized);
                   return;
                 }
                 if (holdAnswers_) {
                   // Moving the responder out keeps the request pending; switching holding off
                   // later does not answer those already held.
                   held_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                   return;
                 }
                 const auto status = static_cast<QHttpServerResponder::StatusCode>(answerStatus_);
                 // HTTP allows no body with 204, so the status goes out alone.
                 if (answerStatus_ == 204) {
                   responder.write(status);
                   return;
                 }
                 responder.write(QByteArrayLiteral(R"({"status":"received"})"), "application/json",
                                 status);
               });
}

FeedbackEndpoint::~FeedbackEndpoint() = default;

}  // namespace tirva::devstack
