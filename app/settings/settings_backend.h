#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/http/http_request.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// A failed request of a settings page to the maker's backend; its message is what the page
// shows.
class BackendRequestError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The message of a refused request: the answer's "detail" when the body is a JSON object
// whose "detail" is a text, else `fallback` followed by the status and ")" ("Speichern
// fehlgeschlagen (" and 500 give "Speichern fehlgeschlagen (500)").
QString backendErrorDetail(const HttpResponse& response, const QString& fallback);

// Requests of the settings pages to the backend base of the server mode selected at the
// moment of the call, each with the session's token read right before it is sent. `Error` is
// the page's failure type (a BackendRequestError).
class SettingsBackend {
public:
  using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;
  using BaseProvider = std::function<QString()>;
  using ErrorFactory = std::function<std::exception_ptr(const QString& message)>;

  SettingsBackend(Clock& clock, TokenProvider token, BaseProvider base, ErrorFactory error);

  // Sends `request` (its url the path after the base, already encoded) and answers the
  // response of status 200; throws the page's error with "Nicht angemeldet" before sending
  // without a session, and with `backendErrorDetail(fallback)` for any other status.
  QCoro::Task<HttpResponse> send(HttpRequest request, HttpLimits limits, QString operation,
                                 QString fallback);
  // The answer as a JSON object; the page's error when the body is no JSON object.
  Json objectBody(const HttpResponse& response) const;
  [[noreturn]] void fail(const QString& message) const;

private:
  Clock& clock_;
  TokenProvider token_;
  BaseProvider base_;
  ErrorFactory error_;
  QNetworkAccessManager network_;
};

// Members of a backend answer: none when absent or null; BackendRequestError naming the key
// when present with another type.
[[noreturn]] void malformedAnswer(const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);

}  // namespace tirva
