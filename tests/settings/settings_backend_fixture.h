#pragma once

#include "app/platform/base/manual_clock.h"
#include "app/settings/settings_backend.h"

#include "tests/support/open_calls.h"
#include "tests/support/run_task.h"

#include <QHttpServer>

#include <gtest/gtest.h>

namespace tirva::test {

// A backend stand-in on a free port and the token the client hands it (none: signed out).
class SettingsBackendFixture : public ::testing::Test {
protected:
  static inline const QString kToken = QStringLiteral("session-token");

  void SetUp() override {
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    base = QStringLiteral("http://127.0.0.1:%1").arg(port);
  }
  // A call the case did not wait for ends with it, not in the next case.
  void TearDown() override { endOpenCalls(clock); }
  SettingsBackend::TokenProvider tokens() {
    return [this]() -> QCoro::Task<std::optional<QString>> {
      ++tokenReads;
      // A copy: co_return moves from a named value.
      std::optional<QString> current = token;
      co_return current;
    };
  }
  SettingsBackend::BaseProvider bases() {
    return [this] { return base; };
  }
  bool verify(const QString& received) const { return received == kToken; }
  // The message of the error `task` fails with; fails the test when it succeeds.
  template <typename Error, typename T>
  QString failureOf(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
    } catch (const Error& error) {
      return error.message();
    }
    ADD_FAILURE() << "the call succeeded";
    return {};
  }

  ManualClock clock{QDateTime::currentDateTimeUtc()};
  QHttpServer server;
  QString base;
  std::optional<QString> token = kToken;
  int tokenReads = 0;
};

}  // namespace tirva::test
