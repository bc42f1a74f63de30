/*
 * Posts usage events as JSON with the session's token and keeps failures away from the code that
 * reports them. The tracking path starts a coroutine that wraps the sending one and turns what it
 * throws into a log line. Awaiting the sending coroutine directly lets those errors through to the
 * caller.
 */
#include "app/consultation/screen/usage_events_service.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/http/http_request.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace tirva {

namespace {

QString eventType(const Json& event) {
  return QString::fromStdString(event.value("event_type", std::string()));
}

}  // namespace

UsageEventsService::UsageEventsService(Clock& clock, HostedClient& client,
                                       std::function<QString()> httpBase)
    : clock_(clock), client_(client), httpBase_(std::move(httpBase)) {}

void UsageEventsService::track(Json event) {
  trackInBackground(std::move(event));
}

QCoro::Task<> UsageEventsService::trackInBackground(Json event) {
  // Read before the event is moved into `send`, because the handler below still needs the type.
  const QString type = eventType(event);
  try {
    co_await send(std::move(event));
  } catch (...) {
    logWarning(QStringLiteral("[UsageEventsService] dropped ") + type + QStringLiteral(": ") +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> UsageEventsService::send(Json event) {
  // The reference is used only up to the first await: the token is copied into the headers before
  // the request suspends.
  const std::optional<HostedSession>& session = client_.auth().currentSession();
  if (!session) co_return;
  // A missing key, a value that is no string and an empty string all end the send silently.
  const Json* patientId = event.contains("patient_id") ? &event.at("patient_id") : nullptr;
  if (!patientId || !patientId->is_string() || patientId->get<std::string>().empty()) co_return;

  const QString type = eventType(event);
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(httpBase_() + QStringLiteral("/events"));
  request.headers = {{"Authorization", "Bearer " + session->accessToken.toUtf8()},
                     {"Content-Type", "application/json"}};
  request.body = toJsonBytes(event);
  // The request owns its network access, so a send runs to its end whatever goes meanwhile.
  QNetworkAccessManager network;
  const HttpResponse response = co_await sendHttpRequest(
      network, clock_, kRequestLimit, std::move(request), QStringLiteral("Usage event"));
  // Only 204 counts as accepted. Another status is logged here and not thrown, so it is not
  // reported as dropped.
  if (response.status != 204) {
    logInfo(QStringLiteral("[UsageEventsService] %1 -> HTTP %2").arg(type).arg(response.status));
  }
}

void sendCopyFieldEvent(UsageEventsService& events, const QString& category, int charCount,
                        const QString& patientId) {
  Json event = Json::object();
  event["event_type"] = "copy_field";
  event["patient_id"] = patientId;
  event["category"] = category;
  event["char_count"] = charCount;
  events.track(std::move(event));
}

}  // namespace tirva
