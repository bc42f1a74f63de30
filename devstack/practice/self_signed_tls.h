#pragma once

#include <QSslConfiguration>
#include <QString>

namespace tirva::devstack {

// A fresh self-signed certificate for 127.0.0.1 and localhost, made with the openssl command
// line in `folder`, as the server side of a TLS stand-in. Throws std::runtime_error when openssl
// fails.
QSslConfiguration makeSelfSignedTls(const QString& folder);

}  // namespace tirva::devstack
