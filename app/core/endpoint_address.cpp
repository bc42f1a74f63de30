#include "app/core/endpoint_address.h"

#include <QStringList>

namespace tirva {

QUrl patientEndpointAddress(const QString& base, const QString& endpoint,
                            const QString& patientId) {
  QUrl url(base);
  QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
  segments.append(endpoint);
  segments.append(QString::fromLatin1(QUrl::toPercentEncoding(patientId)));
  url.setQuery(QString());
  url.setFragment(QString());
  // TolerantMode keeps "%2F" as it is; DecodedMode would encode its percent sign again.
  url.setPath(u'/' + segments.join(u'/'), QUrl::TolerantMode);
  return url;
}

}  // namespace tirva
