/*
 * Records posted events and answers each from a queue of scripted answers, or with a
 * default-constructed answer once the queue is empty. A request without a valid token leaves the
 * events and the queue untouched and emits no signal.
 */
#include "devstack/backend/events_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace tirva::devstack {

EventsEndpoint::EventsEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  server.route(
      QStringLiteral("/events"), QHttpServerRequest::Method::Post,
      [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const std::optional<QString> token = verifiedBearerToken(request, responder, verifier_);
        if (!token) return;
        // A body that is not JSON is stored as null, so it still counts as an event.
        events_.push_back(parseJson(request.body()).value_or(Json(nullptr)));
        EventAnswer answer;
        if (!scripted_.empty()) {
          answer = scripted_.front();
          scripted_.pop_front();
        }
        if (answer.never) {
          // Moving the responder into the list keeps it alive after the handler returns, with
          // nothing written.
          unanswered_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        } else {
          responder.write(static_cast<QHttpServerResponder::StatusCode>(answer.status));
        }
        // Emitted last, also for an unanswered request, so a directly connected slot finds the
        // event already stored.
        emit eventReceived();
      });
}

EventsEndpoint::~EventsEndpoint() = default;

}  // namespace tirva::devstack
