#pragma once

#include <QHttpServerRequest>
#include <QString>

namespace tirva::devstack {

// The token of the request's "Authorization: Bearer ..." header; "" when there is none.
inline QString bearerToken(const QHttpServerRequest& request) {
  const QByteArray header = request.value(QByteArrayLiteral("authorization"));
  const QByteArray prefix = QByteArrayLiteral("Bearer ");
  if (!header.startsWith(prefix)) return {};
  return QString::fromUtf8(header.mid(prefix.size()));
}

}  // namespace tirva::devstack
