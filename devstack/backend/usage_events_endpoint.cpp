/*
 * Takes usage events by POST, checks the bearer token, stores the parsed body and signals its
 * arrival. The answer is then the set status, or none while stalled, when the responder is put
 * aside in unanswered_.
 */
#include "devstack/backend/usage_events_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace tirva::devstack {

UsageEventsEndpoint::UsageEventsEndpoint(QHttpServer& server, TokenVerifier verifier,
                                         QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  server.route(
      QStringLiteral("/events"), QHttpServerRequest::Method::Post,
      [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Counted before the token check, so requestCount() includes refused requests and can
        // exceed the number of events.
        ++requests_;
        const QString token = bearerToken(request);
        if (token.isEmpty() || !verifier_(token)) {
          responder.write(QHttpServerResponder::StatusCode::Unauthorized);
          return;
        }
        // Stored before the answer is chosen, so an event counts as arrived even when the client
        // sees an error status or no answer.
        events_.push_back(parseJson(request.body()).value_or(Json()));
        emit eventReceived();
        if (stalled_) {
          // Ending the stall does not answer the requests held here; it affects later ones.
          unanswered_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
          return;
        }
        responder.write(static_cast<QHttpServerResponder::StatusCode>(answerStatus_));
      });
}

// Defined here because the header just forward-declares QHttpServerResponder, and the unique_ptr
// needs the full type to delete it.
UsageEventsEndpoint::~UsageEventsEndpoint() = default;

}  // namespace tirva::devstack
