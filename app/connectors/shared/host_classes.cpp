/*
 * Sorts hosts and URLs by where they lead: this computer, the local network or elsewhere. The
 * tests look only at the text of the name or address and resolve nothing.
 */
#include "app/connectors/shared/host_classes.h"

#include <QStringList>

namespace tirva {

bool isLoopbackHost(const QString& host) {
  QString name = host.trimmed().toLower();
  // An IPv6 address may come in its URL form, so "[::1]" is reduced to "::1" before comparing.
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    name = name.mid(1, name.size() - 2);
  return name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") ||
         name == QLatin1String("::1");
}

bool isLanHost(const QString& host) {
  const QString name = host.trimmed().toLower();
  if (name.endsWith(QLatin1String(".local"))) return true;
  const QStringList parts = name.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  int octets[4] = {};
  for (int i = 0; i < 4; ++i) {
    const QString& part = parts[i];
    // Three digits at most keep toInt from overflowing, and the digit test below refuses signs and
    // blanks.
    if (part.isEmpty() || part.size() > 3) return false;
    for (const QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    octets[i] = part.toInt();
    if (octets[i] > 255) return false;
  }
  return octets[0] == 10 || (octets[0] == 172 && octets[1] >= 16 && octets[1] <= 31) ||
         (octets[0] == 192 && octets[1] == 168) || (octets[0] == 169 && octets[1] == 254);
}

bool sendsPlainHttpToAnotherComputer(const QUrl& url) {
  return url.scheme().toLower() == QLatin1String("http") && !url.host().isEmpty() &&
         !isLoopbackHost(url.host());
}

int portOrDefault(const QUrl& url) {
  return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

}  // namespace tirva
