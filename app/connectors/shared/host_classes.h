#pragma once

#include <QString>
#include <QUrl>

namespace tirva {

// "localhost", "127.0.0.1" or "::1" (brackets allowed).
bool isLoopbackHost(const QString& host);
// The port of `url`, else its scheme's default (443 for https, 80 otherwise).
int portOrDefault(const QUrl& url);

}  // namespace tirva
