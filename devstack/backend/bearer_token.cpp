#include "devstack/backend/bearer_token.h"

namespace tirva::devstack {

QString bearerToken(const QHttpServerRequest& request) {
  const QByteArray header = request.value(QByteArrayLiteral("authorization"));
  const QByteArray prefix = QByteArrayLiteral("Bearer ");
  if (!header.startsWith(prefix)) return {};
  return QString::fromUtf8(header.mid(prefix.size()));
}

}  // namespace tirva::devstack
