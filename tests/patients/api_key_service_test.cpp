/*
 * Checks how the user's API key is found: the first fetch reads it from the user's hosted row and
 * keeps a copy in the account's secure store, and later fetches do without the query. The number
 * of user queries shows whether the server was asked, and the log gives the reason for an empty
 * answer.
 */
#include "app/auth/auth_service.h"
#include "app/patients/api_key_service.h"
#include "app/patients/credential_store.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class ApiKeyServiceTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // The conflict column makes this update an existing row or create a missing one, so it also
  // works after a test has removed the account's row.
  void seedUser(const Json& apiKey) {
    devstack.control(
        "POST", "/rows",
        Json{{"table", "users"},
             {"on_conflict", "user_id"},
             {"rows", Json::array({Json{{"user_id", account.id}, {"api_key", apiKey}}})}});
  }
  int userQueries() { return devstack.countRequests("GET", QStringLiteral("/rest/v1/users")); }

  // Each of the next members is built from ones above it, down to the service, so their order has
  // to stay.
  test::HostedDevstack devstack;
  ManualClock clock;
  test::HostedAccount account{devstack, clock, QStringLiteral("praxis@hno.example")};
  CredentialStore credentials{account.store};
  ApiKeyService apiKeys{account.client, credentials};
  test::LogCapture log;
};

TEST_F(ApiKeyServiceTest, TheUsersKeyIsCopiedIntoTheSecureStoreOnFirstUse) {
  seedUser("praxis-api-key-42");
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), "praxis-api-key-42");
  EXPECT_EQ(runTask(account.store.read(AuthService::kUserApiKeyKey)), "praxis-api-key-42");
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), "praxis-api-key-42");
  // Two fetches and one query: the second answer did not need the server.
  EXPECT_EQ(userQueries(), 1);
  // The key is a secret, so the log must not hold it.
  EXPECT_FALSE(log.contains("praxis-api-key-42"));
}

TEST_F(ApiKeyServiceTest, ConcurrentCallersShareOneQuery) {
  seedUser("praxis-api-key-42");
  // Both calls are made before either result is awaited, and the single query has to serve both.
  auto first = apiKeys.fetchApiKey();
  auto second = apiKeys.fetchApiKey();
  EXPECT_EQ(runTask(std::move(first)), "praxis-api-key-42");
  EXPECT_EQ(runTask(std::move(second)), "praxis-api-key-42");
  EXPECT_EQ(userQueries(), 1);
}

TEST_F(ApiKeyServiceTest, WithoutAKeyTheAnswerIsEmptyAndTheReasonLogged) {
  // The key lives in the profile row; this account's row is gone.
  devstack.removeRows(QStringLiteral("users"), QStringLiteral("user_id"), account.id);
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), QString());
  EXPECT_TRUE(log.contains("API Key Fetch Error: Supabase query failed - "));

  seedUser(nullptr);
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), QString());
  EXPECT_TRUE(
      log.contains("API Key Fetch Error: API key not found or empty for user " + account.id + "."));
  // A null column leaves nothing in the store, not even an empty key.
  EXPECT_EQ(runTask(account.store.read(AuthService::kUserApiKeyKey)), std::nullopt);

  // With an empty stored key and the user query set to fail with 503, the caller still gets an
  // empty text and no exception.
  devstack.failRequests("GET", "/rest/v1/users", 503);
  runTask(account.store.write(AuthService::kUserApiKeyKey, ""));
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), QString());

  runTask(account.client.auth().signOut(std::chrono::seconds(5)));
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), QString());
  EXPECT_TRUE(log.contains("API Key Fetch Error: No user logged in."));
}

}  // namespace
}  // namespace tirva
