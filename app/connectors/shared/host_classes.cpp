#include "app/connectors/shared/host_classes.h"

namespace tirva {

bool isLoopbackHost(const QString& host) {
  QString name = host.trimmed().toLower();
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    name = name.mid(1, name.size() - 2);
  return name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") ||
         name == QLatin1String("::1");
}

bool sendsPlainHttpToAnotherComputer(const QUrl& url) {
  return url.scheme().toLower() == QLatin1String("http") && !url.host().isEmpty() &&
         !isLoopbackHost(url.host());
}

int portOrDefault(const QUrl& url) {
  return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

}  // namespace tirva
