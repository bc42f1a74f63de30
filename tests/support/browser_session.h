#pragma once

#include "app/platform/cdp_client.h"
#include "app/platform/manual_clock.h"

#include "tests/support/headless_chromium.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>

#include <memory>

namespace tirva::test {

// Runs `task`, moving `clock` on whenever it waits for time rather than for the browser.
template <typename T>
T runAdvancing(QCoro::Task<T> task, ManualClock& clock, const CdpClient& client) {
  std::optional<T> result;
  bool finished = false;
  auto runner = [&]() -> QCoro::Task<> {
    result = co_await std::move(task);
    finished = true;
  }();
  while (!finished) {
    EXPECT_TRUE(waitUntil(
        [&] {
          return finished || (client.pendingEvaluationCount() == 0 && clock.activeTimerCount());
        },
        std::chrono::seconds(20)));
    if (!finished) clock.advance(std::chrono::milliseconds(100));
  }
  return std::move(*result);
}

// A headless Chromium showing one local page, and a client connected to its tab on the manual
// clock. A missing browser fails the test: scripts/bootstrap installs it.
class BrowserSession {
public:
  // Starts the browser on `page` and connects once the page has loaded; false on failure (with
  // a test failure saying why).
  bool open(const QUrl& page, const QString& urlPart);

  template <typename T>
  T runAdvancing(QCoro::Task<T> task) {
    return test::runAdvancing(std::move(task), clock, *client);
  }

  // The value of `expression` in the page.
  Json evaluate(const QString& expression);

  ManualClock clock;
  QNetworkAccessManager network;
  std::unique_ptr<HeadlessChromium> chromium;
  std::unique_ptr<CdpClient> client;

private:
  bool pageLoaded(const QString& urlPart);
};

}  // namespace tirva::test
