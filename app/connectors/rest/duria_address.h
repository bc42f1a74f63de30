#pragma once

#include <QString>
#include <QUrl>

namespace tirva {

// The address of `endpoint` below the service's base: the base's path (one trailing "/"
// dropped), "/" and the endpoint; scheme, host, port and query of the base stay. Throws
// DuriaException "Duria base URL is invalid." without a scheme or host.
QUrl duriaEndpointUri(const QString& baseUrl, const QString& endpoint);

// Whether credentials and tokens may go to `uri`: https always, plain http to this computer, or
// to any other host only with the insecure-transport opt-in. Throws DuriaException otherwise.
void checkDuriaTransport(const QUrl& uri, bool allowInsecureTransport);

// The label of an endpoint in log lines; never a patient id from a path.
QString duriaOperationLabel(const QString& endpoint);
// "scheme://host:port" of `uri` for log lines and messages; never its path or query.
QString duriaEndpointText(const QUrl& uri);

}  // namespace tirva
