// Deleting an account: the hosted procedure removes the caller and only the caller, and the
// service then forgets everything local of the account.
#include "app/auth/auth_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"

#include "tests/auth/devstack_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kProcedurePath = QStringLiteral("/rest/v1/rpc/delete_current_user");

class AccountDeletionTest : public ::testing::Test {
protected:
  // The tests talk to a local server, so a failed start stops each of them before its body runs.
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // A profile row, a patient and a version row of the account.
  void seedRowsOf(const QString& userId) {
    devstack.control("POST", "/rows",
                     Json{{"table", "users"},
                          {"on_conflict", "user_id"},
                          {"rows", Json::array({{{"user_id", userId}}})}});
    devstack.control("POST", "/rows",
                     Json{{"table", "patients"},
                          {"rows", Json::array({{{"user_id", userId}, {"patientnumber", "x"}}})}});
    devstack.control("POST", "/rows",
                     Json{{"table", "app_version"},
                          {"rows", Json::array({{{"user_id", userId}, {"build_number", 25}}})}});
  }
  // The owners of the rows of `table`, over every account.
  QStringList ownersIn(const QString& table) {
    // An owner is listed once per row, so comparing with a one-element list also proves that
    // exactly one row is left.
    QStringList owners;
    for (const Json& row : devstack.control("GET", QStringLiteral("/rows?table=") + table))
      owners << row.at("user_id").get<QString>();
    return owners;
  }

  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
};

// Two accounts get the same kinds of rows, and only one of them deletes itself. The second account
// shows that the deletion is bound to the caller and does not empty whole tables.
TEST_F(AccountDeletionTest, TheCallersAccountAndRowsGoAndNobodyElses) {
  test::DevstackAccount leaving(devstack, clock, QStringLiteral("geht@praxis.example"));
  test::DevstackAccount staying(devstack, clock, QStringLiteral("bleibt@praxis.example"));
  // Deletion is refused below the second factor, as the next test shows, so the leaving account
  // has to be raised first.
  leaving.reachAal2();
  seedRowsOf(leaving.userId);
  seedRowsOf(staying.userId);
  // Puts local secrets in place, so that the empty store checked after the deletion means
  // something was cleared.
  test::runTask(leaving.store.write(AuthService::kUserPasswordKey, QStringLiteral("hash")));
  test::runTask(leaving.store.write(AuthService::kUserApiKeyKey, QStringLiteral("key")));
  test::LogCapture log;

  test::runTask(leaving.auth.deleteAccount());

  // The stream at the end names the table in a failure message, as the loop would otherwise hide
  // which one failed.
  for (const char* table : {"users", "patients", "app_version"})
    EXPECT_EQ(ownersIn(QString::fromLatin1(table)), QStringList{staying.userId}) << table;
  EXPECT_FALSE(leaving.auth.currentSession());
  EXPECT_TRUE(leaving.store.keys().isEmpty()) << leaving.store.keys().join(", ").toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Account deletion successful.")));
  // The right password no longer works, so the account itself is gone and not only its rows. The
  // other account's sign-in below rules out a server that refuses everybody.
  EXPECT_THROW(
      test::runTask(leaving.auth.signIn(QStringLiteral("geht@praxis.example"), leaving.password)),
      AuthError);
  EXPECT_NO_THROW(test::runTask(
      staying.auth.signIn(QStringLiteral("bleibt@praxis.example"), staying.password)));
}

// The account has a session but never calls reachAal2, so the server side refuses the procedure.
// The local secrets must survive this: clearing them before the server has agreed would leave an
// existing account without its stored data.
TEST_F(AccountDeletionTest, BelowTheSecondFactorNothingIsDeletedAndNothingLocalIsTouched) {
  test::DevstackAccount account(devstack, clock, QStringLiteral("aal1@praxis.example"));
  seedRowsOf(account.userId);
  test::runTask(account.store.write(AuthService::kUserPasswordKey, QStringLiteral("hash")));
  test::LogCapture log;

  EXPECT_THROW(test::runTask(account.auth.deleteAccount()), DatabaseError);

  // The row, the session and the stored hash are checked separately, because each could be lost
  // without the others.
  EXPECT_EQ(ownersIn(QStringLiteral("patients")), QStringList{account.userId});
  EXPECT_TRUE(account.auth.currentSession());
  EXPECT_EQ(test::runTask(account.store.read(AuthService::kUserPasswordKey)),
            QStringLiteral("hash"));
  EXPECT_TRUE(log.contains(QStringLiteral("Error during account deletion: ")));
}

TEST_F(AccountDeletionTest, WithoutAUserNothingIsAsked) {
  // The service is put together by hand because a DevstackAccount comes with a session. The empty
  // store leaves this client without a user.
  MemorySecureStore store;
  HostedClient client{devstack.clientOptions(), clock, store};
  LocalDataOwners localData;
  AuthService auth{client, store, localData};
  try {
    test::runTask(auth.deleteAccount());
    // Reached only when deleteAccount does not throw. The try block is used instead of
    // EXPECT_THROW so that the message can be compared too.
    ADD_FAILURE() << "deleted without a user";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("No user logged in"));
  }
  // No request went out, so the missing user was noticed before the network was used.
  EXPECT_EQ(devstack.countRequests("POST", kProcedurePath), 0);
}

}  // namespace
}  // namespace tirva
