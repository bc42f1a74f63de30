#pragma once

#include "app/platform/base/manual_clock.h"
#include "app/platform/browser/cdp_client.h"

#include "tests/support/headless_chromium.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>

#include <memory>
#include <type_traits>

namespace tirva::test {

// Runs `task`, moving `clock` on whenever it waits for time rather than for the browser.
template <typename T>
T runAdvancing(QCoro::Task<T> task, ManualClock& clock, const CdpClient& client) {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  bool finished = false;
  // Named: a coroutine lambda reaches its captures through the closure, which must outlive it.
  const auto run = [&]() -> QCoro::Task<> {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      result = co_await std::move(task);
    }
    finished = true;
  };
  QCoro::Task<> runner = run();
  while (!finished) {
    EXPECT_TRUE(waitUntil(
        [&] {
          return finished || (client.pendingEvaluationCount() == 0 && clock.activeTimerCount());
        },
        std::chrono::seconds(20)));
    // Real time for what answers outside the manual clock (the hosted database, the page's
    // own timers) before the next step, so its limits do not run out on a busy machine.
    if (!finished) waitUntil([&] { return finished; }, std::chrono::milliseconds(30));
    if (!finished) clock.advance(std::chrono::milliseconds(100));
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A headless Chromium showing one local page, and a client connected to its tab on a manual
// clock (its own, or the caller's). A missing browser fails the test: scripts/bootstrap installs
// it.
class BrowserSession {
public:
  BrowserSession() = default;
  explicit BrowserSession(ManualClock& clock) : clock(clock) {}

  // Starts the browser on `page` and connects once the page, whose address contains `urlPart`,
  // has loaded; false on failure (with a test failure saying why).
  bool open(const QUrl& page, const QString& urlPart);

  template <typename T>
  T runAdvancing(QCoro::Task<T> task) {
    return test::runAdvancing(std::move(task), clock, *client);
  }

  // The value of `expression` in the page.
  Json evaluate(const QString& expression);

private:
  ManualClock ownClock_;  // declared before `clock`, which may refer to it

public:
  ManualClock& clock = ownClock_;
  QNetworkAccessManager network;
  std::unique_ptr<HeadlessChromium> chromium;
  std::shared_ptr<CdpClient> client;  // shared: the send flow holds the browser this way
  QString pageAddress;                // the shown page's whole address: tabs are found by it

private:
  bool pageLoaded(const QString& urlPart);
};

}  // namespace tirva::test
