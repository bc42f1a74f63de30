#pragma once

#include "tests/settings/settings_fixture.h"
#include "tests/support/qt_printers.h"

#include <QHttpServer>

namespace tirva::test {

// The settings' window with the maker's backend stand-in on a free port, accepting the
// account's current access token.
class SettingsBackendScreenFixture : public SettingsFixture {
protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    backendBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
  }
  std::function<bool(const QString&)> sessionTokens() {
    return [this](const QString& token) {
      return account.client.auth().currentSession() &&
             token == account.client.auth().currentSession()->accessToken;
    };
  }

  QHttpServer server;
};

}  // namespace tirva::test
