/*
 * Gives handlers a plain view of a request and short ways to build an answer or a refusal. Lookups
 * return an empty value when nothing is found, so a missing entry and an empty one look alike to
 * the caller.
 */
#include "devstack/hosted/api_exchange.h"

namespace devstack {

QByteArray ApiRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    // Header names ignore case, as HTTP asks; the first match wins when a name is repeated.
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

QString ApiRequest::queryValue(const QString& key) const {
  for (const auto& [name, value] : query) {
    // Unlike header names, query keys must match in case.
    if (name == key) return value;
  }
  return {};
}

QByteArray ApiRequest::bearerToken() const {
  const QByteArray authorization = header("Authorization");
  // The scheme must be spelled exactly so, with one space; its seven characters are cut off below.
  if (!authorization.startsWith("Bearer ")) return {};
  return authorization.mid(7).trimmed();
}

ApiResponse ApiResponse::json(int status, const tirva::Json& body) {
  return ApiResponse{status, {{"Content-Type", "application/json"}}, tirva::toJsonBytes(body)};
}

ApiResponse ApiResponse::empty(int status) {
  return ApiResponse{status, {}, {}};
}

// The base class is initialized first, so it copies the text before message takes it by move.
ApiFailure::ApiFailure(int statusCode, QString errorCode, QString text, QString detailText,
                       QString hintText)
    : std::runtime_error(text.toStdString()),
      status(statusCode),
      code(std::move(errorCode)),
      message(std::move(text)),
      details(std::move(detailText)),
      hint(std::move(hintText)) {}

}  // namespace devstack
