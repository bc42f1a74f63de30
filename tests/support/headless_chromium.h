#pragma once

#include "tests/support/temp_folder.h"

#include <QProcess>
#include <QString>
#include <QUrl>

namespace tirva::test {

// Debian's headless Chromium with a fresh profile and its DevTools endpoint on a free loopback
// port, showing one page.
class HeadlessChromium {
public:
  // Empty when the program is not installed.
  static QString program();

  explicit HeadlessChromium(const QUrl& page);
  ~HeadlessChromium();

  // The DevTools port once the browser listens; 0 when it did not start (see failure()).
  quint16 port() const { return port_; }
  QString failure() const { return failure_; }

private:
  TempFolder profile_;
  QProcess process_;
  quint16 port_ = 0;
  QString failure_;
};

}  // namespace tirva::test
