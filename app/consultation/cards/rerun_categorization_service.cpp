/*
 * Sends one categorisation request and hands back its JSON object. Missing input is refused before
 * anything is sent, and each failure afterwards ends as a RerunCategorizationException with a
 * short message, while details go to the log. Since the method is a coroutine, its exceptions
 * reach the caller when the task is awaited.
 */
#include "app/consultation/cards/rerun_categorization_service.h"

#include "app/core/endpoint_address.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/http/http_request.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace tirva {

namespace {

// Any mode other than "prosaic", the empty one included, is sent as "short".
QString styleParameter(const QString& mode) {
  return mode == QLatin1String("prosaic") ? mode : QStringLiteral("short");
}

}  // namespace

RerunCategorizationService::RerunCategorizationService(Clock& clock, HostedClient& client,
                                                       std::function<QString()> httpBase)
    : clock_(clock), client_(client), httpBase_(std::move(httpBase)) {}

// The parameters are taken by value because the coroutine outlives the call expression; references
// to temporaries would dangle after the first suspension.
QCoro::Task<Json> RerunCategorizationService::rerun(QString patientId, QString outputMode,
                                                    QString recommendationMode,
                                                    QStringList categories) {
  if (patientId.isEmpty())
    throw RerunCategorizationException(QStringLiteral("Patient ID is required"));
  const std::optional<HostedSession>& session = client_.auth().currentSession();
  if (!session || session->accessToken.isEmpty())
    throw RerunCategorizationException(QStringLiteral("Not authenticated"));

  // The base is asked for at each call, so a change of it applies to the next re-run.
  const QString base = httpBase_ ? httpBase_() : QString();
  QUrl url = patientEndpointAddress(base, QStringLiteral("categorize"), patientId);
  QUrlQuery query;
  // Each category becomes its own query item: a and b give "categories=a&categories=b". An empty
  // list adds none.
  for (const QString& category : categories)
    query.addQueryItem(QStringLiteral("categories"), category);
  query.addQueryItem(QStringLiteral("output_mode"), styleParameter(outputMode));
  query.addQueryItem(QStringLiteral("output_mode_recommendation"),
                     styleParameter(recommendationMode));
  url.setQuery(query);
  logInfo(QStringLiteral("[RerunCategorizationService] POST ") + url.toString());

  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Authorization", "Bearer " + session->accessToken.toUtf8()},
                     {"Content-Type", "application/json"}};
  HttpResponse response;
  try {
    // The manager lives in the coroutine frame across the wait and must outlast the request it
    // carries.
    QNetworkAccessManager network;
    response = co_await sendHttpRequest(network, clock_, kRequestLimit, request,
                                        QStringLiteral("Categorization"));
  } catch (...) {
    logWarning(QStringLiteral("[RerunCategorizationService] Network error: ") +
               describeError(std::current_exception()));
    // Whatever was thrown, the screen gets this one message; the cause is only in the log.
    throw RerunCategorizationException(QStringLiteral("Network error: Unable to reach server"));
  }
  if (response.status == 401)
    throw RerunCategorizationException(
        QStringLiteral("Authentication expired. Please log in again."));
  if (response.status == 404)
    throw RerunCategorizationException(
        QStringLiteral("Patient not found or no transcript available."));
  // Only 200 counts as success, so even a 204 ends here. The statuses with a message of their own
  // must be tested before this.
  if (response.status != 200) {
    // The body may echo documentation: only its size is logged.
    logWarning(QStringLiteral("[RerunCategorizationService] Error %1: %2 bytes")
                   .arg(response.status)
                   .arg(response.body.size()));
    throw RerunCategorizationException(QStringLiteral("Server error: %1").arg(response.status));
  }
  const std::optional<Json> answer = parseJson(response.body);
  // A 200 with an unreadable body, or with an array or plain value, is reported like a lost
  // connection.
  if (!answer || !answer->is_object()) {
    logWarning(
        QStringLiteral("[RerunCategorizationService] Network error: the answer is no JSON object"));
    throw RerunCategorizationException(QStringLiteral("Network error: Unable to reach server"));
  }
  logInfo(QStringLiteral("[RerunCategorizationService] Success - received %1 fields")
              .arg(answer->size()));
  co_return *answer;
}

}  // namespace tirva
