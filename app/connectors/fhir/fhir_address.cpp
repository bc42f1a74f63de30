#include "app/connectors/fhir/fhir_address.h"

#include "app/connectors/shared/host_classes.h"

#include <QDir>

#include <algorithm>

namespace tirva {

namespace {

const QString kSchemeSeparator = QStringLiteral("://");

// The authority of an address as written: between "://" and the first "/", "?" or "#".
QString writtenAuthority(const QString& address) {
  const qsizetype start = address.indexOf(kSchemeSeparator);
  if (start < 0) return {};
  const QString rest = address.mid(start + kSchemeSeparator.size());
  qsizetype end = rest.size();
  for (const QChar stop : {u'/', u'?', u'#'}) {
    const qsizetype at = rest.indexOf(stop);
    if (at >= 0) end = std::min(end, at);
  }
  return rest.left(end);
}

// An http or https address with a host, read strictly.
std::optional<QUrl> webAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
    return std::nullopt;
  return url;
}

// The decoded path without dot segments, "." and ".." resolved and no trailing "/": "/" for none.
// Decoded first, so that an escaped "%2e%2e" or "%2f" walks no differently from a plain one.
QString normalisedPath(const QUrl& url) {
  QString path = QDir::cleanPath(QLatin1Char('/') + url.path(QUrl::FullyDecoded));
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

// Whether `path` is `prefix` or lies below it, segment by segment.
bool isUnderPath(const QString& path, const QString& prefix) {
  if (prefix == QLatin1String("/")) return true;
  return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

}  // namespace

std::optional<QUrl> savedFhirAddress(const QString& stored) {
  const QString text = stored.trimmed();
  if (text.isEmpty()) return std::nullopt;
  return webAddress(text.contains(kSchemeSeparator) ? text : QStringLiteral("https://") + text);
}

bool isSavedFhirOrigin(const QString& base, const std::optional<QString>& stored) {
  if (!stored) return false;
  const std::optional<QUrl> saved = savedFhirAddress(*stored);
  const QString text = base.trimmed();
  const QString authority = writtenAuthority(text);
  if (!saved || authority.contains(u'@') || authority.contains(u'%')) return false;
  const std::optional<QUrl> link = webAddress(text);
  return link && link->scheme().toLower() == saved->scheme().toLower() &&
         link->host().toLower() == saved->host().toLower() &&
         portOrDefault(*link) == portOrDefault(*saved) &&
         isUnderPath(normalisedPath(*link), normalisedPath(*saved));
}

}  // namespace tirva
