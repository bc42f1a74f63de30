/*
 * Cuts addresses of record pages down to what may be kept or shown, by plain text operations in
 * `normalizeEmrUrl` and by URL parsing in `hostLabel`.
 */
#include "app/backup/emr_url.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace tirva {

QString normalizeEmrUrl(const QString& url) {
  if (url.isEmpty()) return url;
  QString text = url.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
  // The search for the path starts behind "://", or the slashes of the scheme would count as its
  // start.
  const qsizetype scheme = text.indexOf(QLatin1String("://"));
  const qsizetype pathStart =
      text.indexOf(QLatin1Char('/'), scheme < 0 ? 0 : scheme + QLatin1String("://").size());
  if (pathStart < 0) return text;
  // "12" and "abcdef12" match; "7" is too short and "abcdefab" has no digit, so both stay.
  static const QRegularExpression kIdentifyingSegment(
      QStringLiteral("^(?:\\d{2,}|(?=[^/]*\\d)[0-9a-fA-F-]{8,})$"));
  QStringList segments = text.mid(pathStart).split(QLatin1Char('/'));
  for (QString& segment : segments) {
    if (kIdentifyingSegment.match(segment).hasMatch()) segment = QStringLiteral("000000");
  }
  return text.left(pathStart) + segments.join(QLatin1Char('/'));
}

QString hostLabel(const QString& url) {
  // Without a scheme, QUrl would take the "localhost" of "localhost:8080" for one and find no
  // host.
  const QString withScheme =
      url.contains(QLatin1String("://")) ? url : QStringLiteral("http://") + url;
  const QString host = QUrl(withScheme).host();
  return host.isEmpty() ? url : host;
}

}  // namespace tirva
