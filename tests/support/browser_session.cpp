/*
 * Opens a local page in headless Chromium and attaches a DevTools client to its tab, so that a
 * test can evaluate expressions in it. A successful open() has to come first, because it creates
 * the client evaluate() goes through.
 */
#include "tests/support/browser_session.h"

#include "app/platform/base/errors.h"

#include <QElapsedTimer>

namespace tirva::test {

bool BrowserSession::open(const QUrl& page, const QString& urlPart) {
  if (HeadlessChromium::program().isEmpty()) {
    ADD_FAILURE() << "chromium is not installed: run scripts/bootstrap";
    return false;
  }
  pageAddress = page.toString();
  chromium = std::make_unique<HeadlessChromium>(page);
  if (chromium->port() == 0) {
    ADD_FAILURE() << chromium->failure().toStdString();
    return false;
  }
  client = std::make_shared<CdpClient>(clock, network,
                                       CdpEndpoint{QStringLiteral("127.0.0.1"), chromium->port()});
  // The tab lists the page's address before the page replaces its first blank document.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20'000) {
    if (runTask(client->connectToTab(pageAddress)) && pageLoaded(urlPart)) return true;
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
  }
  ADD_FAILURE() << "the page did not load in the browser";
  return false;
}

bool BrowserSession::pageLoaded(const QString& urlPart) {
  try {
    // As JSON text, urlPart becomes a quoted and escaped string literal, so a quote inside it
    // cannot end the expression early.
    return evaluate("document.readyState === 'complete' && location.href.includes(" +
                    toJsonText(Json(urlPart)) + ")") == Json(true);
  } catch (const TirvaError&) {
    return false;
  }
}

Json BrowserSession::evaluate(const QString& expression) {
  // Without a value the result is a null Json, which pageLoaded() reads as not loaded.
  return runTask(client->evaluate(expression)).value_or(Json());
}

}  // namespace tirva::test
