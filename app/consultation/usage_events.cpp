/*
 * Posts usage events to the backend without making the caller wait. sendCopyFieldEvent builds an
 * event and hands it to track, which starts sendLogged; that coroutine awaits send and turns an
 * exception into a warning. send asks for the session and the base address anew for each event.
 */
#include "app/consultation/usage_events.h"

#include "app/platform/errors.h"
#include "app/platform/hosted_client.h"
#include "app/platform/http_request.h"
#include "app/platform/log.h"

#include <QNetworkAccessManager>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[UsageEventsService] ");

QString eventType(const Json& event) {
  return event.is_object() && event.contains("event_type") && event["event_type"].is_string()
             ? event["event_type"].get<QString>()
             : QString();
}

// Takes the event by value, because track returns at the first suspension while this coroutine
// still needs the data. Nobody awaits it, so a failure has to end in the catch here.
QCoro::Task<> sendLogged(UsageEventsService& events, Json event) {
  // Read before the move below, so that the catch block can still name the event.
  const QString type = eventType(event);
  try {
    co_await events.send(std::move(event));
  } catch (...) {
    logWarning(kTag + QStringLiteral("dropped ") + type + QStringLiteral(": ") +
               describeError(std::current_exception()));
  }
}

}  // namespace

UsageEventsService::UsageEventsService(Clock& clock, HostedClient& client,
                                       std::function<QString()> apiBase)
    : clock_(clock),
      client_(client),
      apiBase_(std::move(apiBase)),
      network_(std::make_shared<QNetworkAccessManager>()) {}

UsageEventsService::~UsageEventsService() = default;

void UsageEventsService::track(Json event) {
  sendLogged(*this, std::move(event));
}

QCoro::Task<> UsageEventsService::send(Json event) {
  // The token is copied into the header before the co_await, so this reference is not used once
  // the session may have changed.
  const std::optional<HostedSession>& session = client_.auth().currentSession();
  if (!session) co_return;
  const bool hasPatient = event.is_object() && event.contains("patient_id") &&
                          event["patient_id"].is_string() &&
                          !event["patient_id"].get<QString>().isEmpty();
  if (!hasPatient) co_return;
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(apiBase_() + QStringLiteral("/events"));
  request.headers = {{"Authorization", "Bearer " + session->accessToken.toUtf8()},
                     {"Content-Type", "application/json"}};
  request.body = toJsonBytes(event);
  // The manager lives on while a send runs, whatever happens to the service meanwhile.
  const std::shared_ptr<QNetworkAccessManager> network = network_;
  const QString type = eventType(event);
  const HttpResponse response =
      co_await sendHttpRequest(*network, clock_, kRequestLimit, std::move(request), kTag + type);
  // An answer with another status, say 500, only logs "copy_field -> HTTP 500"; it does not throw,
  // so sendLogged reports no dropped event.
  if (response.status != 204)
    logInfo(kTag + type + QStringLiteral(" -> HTTP ") + QString::number(response.status));
}

void sendCopyFieldEvent(UsageEventsService& events, const QString& category, qsizetype charCount,
                        const QString& patientId) {
  events.track(Json{{"event_type", "copy_field"},
                    {"patient_id", patientId},
                    {"category", category},
                    {"char_count", charCount}});
}

}  // namespace tirva
