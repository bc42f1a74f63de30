/*
 * Builds Duria request addresses, decides whether an address may carry credentials, and words
 * addresses and endpoints for logs. Building and checking are separate steps: a built address has
 * not had its scheme judged, so the check must run before anything is sent to it. The log texts
 * leave out what follows the host and port or the operation's name, where a patient id may stand.
 */
#include "app/connectors/rest/duria_address.h"

#include "app/connectors/rest/duria_exception.h"
#include "app/connectors/shared/host_classes.h"

#include <QStringList>

namespace tirva {

QUrl duriaEndpointUri(const QString& baseUrl, const QString& endpoint) {
  QUrl uri(baseUrl, QUrl::StrictMode);
  if (!uri.isValid() || uri.scheme().isEmpty() || uri.host().isEmpty())
    throw DuriaException(QStringLiteral("Duria base URL is invalid."));
  // Encoded form on both sides: a percent-encoded id in the endpoint stays one path component.
  QString path = uri.path(QUrl::FullyEncoded);
  // A base path of "/api" or "/api/" gives "/api/login", and an empty one "/login".
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  uri.setPath(path + QLatin1Char('/') + endpoint, QUrl::TolerantMode);
  return uri;
}

void checkDuriaTransport(const QUrl& uri, bool allowInsecureTransport) {
  // Starts as refused, so a relative address, an empty host or another scheme such as ftp throws
  // even with the opt-in, which matters for http alone.
  bool trusted = false;
  if (!uri.isRelative() && !uri.host().isEmpty()) {
    const QString scheme = uri.scheme().toLower();
    if (scheme == QLatin1String("https")) {
      trusted = true;
    } else if (scheme == QLatin1String("http")) {
      // Plain HTTP carries the login and every casefile readable on the wire, the practice's
      // own network included: only after the practice said so, or without leaving this computer.
      trusted = isLoopbackHost(uri.host()) || allowInsecureTransport;
    }
  }
  if (!trusted) {
    throw DuriaException(QStringLiteral(
        "Refusing to send the Duria token over an untrusted endpoint (plain HTTP to another "
        "computer). Enable the insecure-transport opt-in only for a practice server without "
        "HTTPS or a known vendor test system."));
  }
}

QString duriaOperationLabel(const QString& endpoint) {
  static const QStringList known = {QStringLiteral("login"),
                                    QStringLiteral("refresh"),
                                    QStringLiteral("logout"),
                                    QStringLiteral("revoke"),
                                    QStringLiteral("service/diagnostic"),
                                    QStringLiteral("write-casefile"),
                                    QStringLiteral("upload-document"),
                                    QStringLiteral("possible-topics"),
                                    QStringLiteral("get-practitioner"),
                                    QStringLiteral("structured-search-patients")};
  const QString record = QStringLiteral("get-medical-record");
  // The slash in the prefix test keeps a longer word from matching: "get-medical-record/17" is cut
  // to its label, "get-medical-records" becomes "unknown".
  if (endpoint == record || endpoint.startsWith(record + QLatin1Char('/'))) return record;
  return known.contains(endpoint) ? endpoint : QStringLiteral("unknown");
}

QString duriaEndpointText(const QUrl& uri) {
  const QString host = uri.host();
  const QString shownHost =
      host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
  return uri.scheme() + QStringLiteral("://") + shownHost + QLatin1Char(':') +
         QString::number(portOrDefault(uri));
}

}  // namespace tirva
