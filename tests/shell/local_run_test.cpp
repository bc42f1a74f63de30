#include "app/auth/auth_service.h"

#include "tests/auth/devstack_account.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(LocalRunTest, TheDemoAccountSignsInWithTheCodeTheDevelopmentRouteTells) {
  test::HostedDevstack::Options options;
  options.devRoutes = true;
  test::HostedDevstack devstack(options);
  ASSERT_TRUE(devstack.isRunning());
  const QString email = QStringLiteral("demo@praxis.local");
  const QString userId = devstack.createUser(email, QStringLiteral("Demo-Praxis-2026"));
  const Json factor =
      devstack.control("POST", "/factors", Json{{"user_id", userId}, {"friendly_name", "Demo"}});

  // The manual clock starts at the present time in whole seconds and stays there, because nothing
  // in this test advances it.
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  MemorySecureStore store;
  HostedClient client(devstack.clientOptions(), clock, store);
  LocalDataOwners localData;
  AuthService auth(client, store, localData);
  test::runTask(auth.signIn(email, QStringLiteral("Demo-Praxis-2026")));
  const auto factors = test::runTask(auth.listFactors());
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_TRUE(isVerifiedTotpFactor(factors[0]));

  const auto [status, answer] = devstack.get(QStringLiteral("/dev/totp?email=") + email);
  ASSERT_EQ(status, 200);
  // An answer without the key reaches verifyMfa as an empty string, since value falls back to its
  // default instead of throwing here.
  test::runTask(auth.verifyMfa(factor.value("id", QString()), answer.value("code", QString())));
  EXPECT_EQ(test::runTask(auth.assuranceLevel()).currentLevel, QStringLiteral("aal2"));

  EXPECT_EQ(devstack.get(QStringLiteral("/dev/totp?email=nobody@praxis.local")).first, 404);
}

TEST(LocalRunTest, TheDevelopmentRouteIsOffWithoutItsFlag) {
  test::HostedDevstack devstack;
  ASSERT_TRUE(devstack.isRunning());
  const QString userId = devstack.createUser("demo@praxis.local", "Demo-Praxis-2026");
  devstack.control("POST", "/factors", Json{{"user_id", userId}, {"friendly_name", "Demo"}});
  const auto [status, answer] = devstack.get(QStringLiteral("/dev/totp?email=demo@praxis.local"));
  EXPECT_NE(status, 200);
  EXPECT_FALSE(answer.contains("code"));
}

}  // namespace
}  // namespace tirva
