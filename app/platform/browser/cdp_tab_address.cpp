/*
 * Decides whether a tab's address belongs to a stored record address: both are parsed as strict
 * URLs and compared by scheme, host and port, then by the text that follows them.
 */
#include "app/platform/browser/cdp_tab_address.h"

#include <QUrl>

namespace tirva {

namespace {

int defaultPort(const QString& scheme) {
  if (scheme == QLatin1String("http")) return 80;
  if (scheme == QLatin1String("https")) return 443;
  return -1;
}

// The path with query and fragment, as the address writes them.
QString location(const QUrl& url) {
  return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
}

bool matches(const QUrl& record, const QUrl& tab) {
  if (!record.isValid() || !tab.isValid() || record.scheme().isEmpty()) return false;
  if (record.scheme() != tab.scheme() || record.host() != tab.host()) return false;
  // A port left out counts as the scheme's default, so http without a port equals http with port
  // 80.
  const int fallback = defaultPort(record.scheme());
  if (record.port(fallback) != tab.port(fallback)) return false;
  // "/patients" accepts "/patients/7" and "/patients?id=7", but not "/home/patients".
  return location(tab).startsWith(location(record));
}

}  // namespace

bool tabShowsRecord(const QString& recordAddress, const QString& tabAddress) {
  const QString record = recordAddress.trimmed();
  if (record.isEmpty()) return false;
  const QUrl tab(tabAddress, QUrl::StrictMode);
  if (record.contains(QLatin1String("://"))) return matches(QUrl(record, QUrl::StrictMode), tab);
  // Without a prefix, QUrl would read "localhost" in "localhost:8085/patients" as the scheme.
  return matches(QUrl(QStringLiteral("http://") + record, QUrl::StrictMode), tab) ||
         matches(QUrl(QStringLiteral("https://") + record, QUrl::StrictMode), tab);
}

}  // namespace tirva
