/*
 * Sends the requests of the settings pages and turns every refusal into an exception with a text
 * to show. send fetches the token, joins base and path and lets only status 200 through; its
 * response can then go to objectBody, and the members of that object to optionalInteger and
 * optionalText. Refusals are made by the page's error factory, while an unreadable answer throws
 * BackendRequestError directly.
 */
#include "app/settings/settings_backend.h"

#include "app/platform/base/clock.h"

#include <QUrl>

namespace tirva {

QString backendErrorDetail(const HttpResponse& response, const QString& fallback) {
  const std::optional<Json> body = parseJson(response.body);
  if (body && body->is_object()) {
    const auto detail = body->find("detail");
    if (detail != body->end() && detail->is_string()) return detail->get<QString>();
  }
  return fallback + QString::number(response.status) + QLatin1Char(')');
}

SettingsBackend::SettingsBackend(Clock& clock, TokenProvider token, BaseProvider base,
                                 ErrorFactory error)
    : clock_(clock), token_(std::move(token)), base_(std::move(base)), error_(std::move(error)) {}

// The factory must not return a null pointer, which std::rethrow_exception does not accept.
void SettingsBackend::fail(const QString& message) const {
  std::rethrow_exception(error_(message));
}

QCoro::Task<HttpResponse> SettingsBackend::send(HttpRequest request, HttpLimits limits,
                                                QString operation, QString fallback) {
  // Read for each request: a seeding may outlast the token of the one before it.
  const std::optional<QString> token = co_await token_();
  if (!token || token->isEmpty()) fail(QStringLiteral("Nicht angemeldet"));
  // Base and path are joined as they are, with no slash added between them. Both count as already
  // encoded, and StrictMode makes a malformed result an invalid URL instead of correcting it.
  request.url = QUrl::fromEncoded(base_().toUtf8() + request.url.toEncoded(), QUrl::StrictMode);
  request.headers.prepend({"Authorization", "Bearer " + token->toUtf8()});
  const HttpResponse response =
      co_await sendHttpRequest(network_, clock_, limits, std::move(request), operation);
  // Other success codes, such as 201 or 204, count as refusals too.
  if (response.status != 200) fail(backendErrorDetail(response, fallback));
  co_return response;
}

Json SettingsBackend::objectBody(const HttpResponse& response) const {
  std::optional<Json> body = parseJson(response.body);
  if (!body || !body->is_object()) malformedAnswer("body");
  return std::move(*body);
}

void malformedAnswer(const char* key) {
  throw BackendRequestError(
      QStringLiteral("Antwort des Servers nicht lesbar (%1)").arg(QLatin1String(key)));
}

namespace {

template <typename Value>
std::optional<Value> optionalMember(const Json& object, const char* key,
                                    bool (Json::*isType)() const noexcept) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  // The type is tested before the conversion, so nothing is coerced: for optionalInteger, 3
  // passes, while 3.0 and "3" are malformed.
  if (!((*found).*isType)()) malformedAnswer(key);
  return found->get<Value>();
}

}  // namespace

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
  return optionalMember<qint64>(object, key, &Json::is_number_integer);
}

std::optional<QString> optionalText(const Json& object, const char* key) {
  return optionalMember<QString>(object, key, &Json::is_string);
}

}  // namespace tirva
