/*
 * Makes one request for a patient's report mail and returns the password the server answers with.
 * send() checks the inputs and the token before anything goes out, then sorts the outcome: a
 * failed transfer, a refused status and a success without a password each end in a
 * ReportEmailError. Base address and token come from callbacks asked at each call, so the service
 * keeps no copy of either.
 */
#include "app/sendflow/report_email_service.h"

#include "app/platform/base/json.h"
#include "app/platform/base/log.h"
#include "app/platform/http/http_request.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace tirva {

QCoro::Task<QString> ReportEmailService::send(QString patientId, QString email, QString doctorName,
                                              QString language) {
  if (patientId.isEmpty()) throw ReportEmailError(QStringLiteral("Patient ID is required"));
  if (email.isEmpty()) throw ReportEmailError(QStringLiteral("Patient email is required"));
  const std::optional<QString> token = co_await token_();
  if (!token || token->isEmpty()) throw ReportEmailError(QStringLiteral("Not authenticated"));
  Json body{{"patient_email", email}, {"language", language}};
  if (!doctorName.trimmed().isEmpty()) body["doctor_name"] = doctorName.trimmed();
  HttpRequest request;
  request.method = "POST";
  // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb" instead of adding a level
  // to the path.
  request.url = QUrl(httpBase_() + QStringLiteral("/report_sender/") +
                     QString::fromUtf8(QUrl::toPercentEncoding(patientId)));
  request.headers = {{"Authorization", "Bearer " + token->toUtf8()},
                     {"Content-Type", "application/json"}};
  request.body = toJsonBytes(body);
  logInfo(QStringLiteral("[ReportEmailService] POST ") + request.url.toString());
  HttpResponse response;
  std::optional<Json> answer;
  try {
    QNetworkAccessManager network;
    response = co_await sendHttpRequest(network, clock_, kRequestLimit, request,
                                        QStringLiteral("Report e-mail"));
    // The body is parsed only for a 200, and inside the try, so an unreadable answer is reported
    // like a failed connection. For other statuses `answer` stays none, and the checks below throw
    // before it is used.
    if (response.status == 200) {
      answer = parseJson(response.body);
      if (!answer) throw SocketError(QStringLiteral("The answer is not JSON"));
    }
  } catch (...) {
    logWarning(QStringLiteral("[ReportEmailService] Network error: ") +
               errorTypeName(std::current_exception()));
    throw ReportEmailError(QStringLiteral("Network error: Unable to reach server"));
  }
  if (response.status == 401)
    throw ReportEmailError(QStringLiteral("Authentication expired. Please log in again."));
  if (response.status == 404)
    throw ReportEmailError(QStringLiteral("Patient not found or no data available."));
  if (response.status != 200) {
    // The body may echo the request (an address): its length only.
    logWarning(QStringLiteral("[ReportEmailService] Error %1: %2 bytes")
                   .arg(response.status)
                   .arg(response.body.size()));
    throw ReportEmailError(QStringLiteral("Server error: ") + QString::number(response.status));
  }
  // Only a parsed 200 gets this far, so `answer` holds a value. JSON that is no object, such as a
  // list, is treated like an object without a password.
  const Json password = answer->is_object() ? answer->value("password", Json()) : Json();
  if (!password.is_string() || password.get<std::string>().empty())
    throw ReportEmailError(QStringLiteral("Server returned no password"));
  logInfo(QStringLiteral("[ReportEmailService] Success - report sent"));
  co_return QString::fromStdString(password.get<std::string>());
}

}  // namespace tirva
