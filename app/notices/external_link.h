#pragma once

#include <QString>
#include <QUrl>

namespace tirva {

// Hands an address to the system, which opens it in the application registered for it.
class LinkOpener {
public:
  virtual ~LinkOpener() = default;
  // False when the system could not open it.
  virtual bool open(const QUrl& address) = 0;
};

class DesktopLinkOpener final : public LinkOpener {
public:
  bool open(const QUrl& address) override;
};

// An address from outside that may be opened: a valid http or https address with a host.
// Anything else (files, other schemes, unparsable text) gives an invalid address.
QUrl webAddress(const QString& text);

}  // namespace tirva
