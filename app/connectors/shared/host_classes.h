#pragma once

#include <QString>
#include <QUrl>

namespace tirva {

// "localhost", "127.0.0.1" or "::1" (brackets allowed).
bool isLoopbackHost(const QString& host);
// A host of the practice's own network: the trimmed, lower-cased name ends in ".local", or it
// is a dotted quad of four decimal parts 0 to 255 in 10/8, 172.16/12, 192.168/16 or 169.254/16.
bool isLanHost(const QString& host);
// Whether `url` goes in plain HTTP ("http", any case) to a host other than this computer.
bool sendsPlainHttpToAnotherComputer(const QUrl& url);
// The port of `url`, else its scheme's default (443 for https, 80 otherwise).
int portOrDefault(const QUrl& url);

}  // namespace tirva
