/*
 * Reads the token from a request's authorization header and admits or rejects the request by it.
 * On nullopt the 401 is already written, so the caller must return without using the responder
 * again.
 */
#include "devstack/backend/bearer_token.h"

namespace tirva::devstack {

QString bearerToken(const QHttpServerRequest& request) {
  const QByteArray header = request.value(QByteArrayLiteral("authorization"));
  const QByteArray prefix = QByteArrayLiteral("Bearer ");
  if (!header.startsWith(prefix)) return {};
  return QString::fromUtf8(header.mid(prefix.size()));
}

std::optional<QString> verifiedBearerToken(const QHttpServerRequest& request,
                                           QHttpServerResponder& responder,
                                           const std::function<bool(const QString&)>& verifier) {
  QString token = bearerToken(request);
  // A missing or empty token fails here, without a call to the verifier.
  if (!token.isEmpty() && verifier(token)) return token;
  responder.write(QHttpServerResponder::StatusCode::Unauthorized);
  return std::nullopt;
}

}  // namespace tirva::devstack
