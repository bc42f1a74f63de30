/*
 * Filters text down to web addresses and passes addresses on to the desktop.
 */
#include "app/notices/external_link.h"

#include <QDesktopServices>

namespace tirva {

bool DesktopLinkOpener::open(const QUrl& address) {
  return QDesktopServices::openUrl(address);
}

QUrl webAddress(const QString& text) {
  const QUrl address(text.trimmed(), QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  // Text such as "example.org/a" parses as a relative address with an empty scheme and is refused
  // here.
  if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      address.host().isEmpty()) {
    return {};
  }
  return address;
}

}  // namespace tirva
