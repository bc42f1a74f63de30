#pragma once

#include <QString>
#include <QUrl>

namespace tirva::test {

// A tab of Debian's headless Chromium showing one page, the only page tab of the browser while
// it lives. The tabs of a test process share one browser (a fresh profile, its DevTools endpoint
// on a free loopback port), started with the first tab: starting a browser costs seconds, a
// tab a fraction of one. Every page tab is closed with the object, so the next one finds the
// browser as a new one shows it, and a browser that stopped answering is started anew.
class HeadlessChromium {
public:
  // Empty when the program is not installed.
  static QString program();

  explicit HeadlessChromium(const QUrl& page);
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // The browser's DevTools port once the tab is open; 0 when it is not (see failure()).
  quint16 port() const { return port_; }
  QString failure() const { return failure_; }

private:
  quint16 port_ = 0;
  QString failure_;
};

}  // namespace tirva::test
