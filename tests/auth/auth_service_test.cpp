/*
 * Runs AuthService against a devstack: password sign-in, TOTP enrolment, token refresh near
 * expiry, and the clearing of local data at sign-out. The fixture joins a manual clock, a memory
 * store and a hosted client to the service, and runTask drives its coroutines to their end. Tests
 * sign in first, move the clock to a chosen distance from the session's own expiry, and then
 * compare tokens, log lines and the devstack's request counts. Faults are switched on after the
 * sign-in, so that they hit the later call and not the set-up.
 */
#include "app/auth/auth_service.h"
#include "app/core/error_messages.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"

#include "tests/auth/devstack_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

const QString kServiceEmail = QStringLiteral("aerztin@praxis.example");
const QString kPassword = QStringLiteral("Sprechstunde-9");

// Appends its name to a list that several owners share, so one list shows both which owners were
// cleared and in what order. A failing owner throws before it appends and so leaves no entry.
class RecordingOwner : public LocalDataOwner {
public:
  // The list is kept by reference and must outlive the owner; the tests declare it before their
  // owners.
  RecordingOwner(QStringList& order, QString name, bool fails = false)
      : order_(order), name_(std::move(name)), fails_(fails) {}
  void clearLocalData() override {
    if (fails_) throw StorageError(name_ + QStringLiteral(" unavailable"));
    order_.append(name_);
  }

private:
  QStringList& order_;
  QString name_;
  bool fails_;
};

class AuthServiceTest : public ::testing::Test {
protected:
  // The two seeded values give the clearing tests something to remove. Without them the checks
  // that both keys are gone would pass on a store that was empty from the start.
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    test::runTask(store.write(AuthService::kUserPasswordKey, QStringLiteral("hash")));
    test::runTask(store.write(AuthService::kUserApiKeyKey, QStringLiteral("key")));
  }

  void signIn() {
    devstack.createUser(kServiceEmail, kPassword);
    test::runTask(auth.signIn(kServiceEmail, kPassword));
  }

  // Needs a signed-in session, because it reads the expiry from there. With an expiry 3600 s
  // ahead, a call with 59s advances the clock by 3541 s; a negative value goes past the expiry.
  void leaveUntilExpiry(std::chrono::milliseconds left) {
    test::leaveUntilExpiry(clock, *auth.currentSession(), left);
  }
  int refreshRequests() { return test::refreshRequests(devstack); }

  // The members below are built in this order: the client takes the devstack's options, the clock
  // and the store, and the service takes the client, the store and the owners. Reordering them
  // would pass on objects that do not exist yet.
  test::HostedDevstack devstack;
  // Starts at the real time cut to a whole second, the unit in which a session's expiresAt is
  // given.
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  MemorySecureStore store;
  // Shares its store with the service, so the sign-out test can look for the session entry and the
  // seeded keys in one place.
  HostedClient client{devstack.clientOptions(), clock, store};
  LocalDataOwners localData;
  AuthService auth{client, store, localData};
};

TEST_F(AuthServiceTest, AWrongPasswordMapsToInvalidCredentials) {
  devstack.createUser(kServiceEmail, kPassword);
  // Kept as an exception_ptr because localizedErrorMessage takes one. An error of another type
  // passes the catch below and fails the test.
  std::exception_ptr failure;
  try {
    test::runTask(auth.signIn(kServiceEmail, QStringLiteral("falsch")));
  } catch (const AuthError&) {
    failure = std::current_exception();
  }
  ASSERT_TRUE(failure);
  const AppStrings strings(QStringLiteral("de"));
  EXPECT_EQ(localizedErrorMessage(strings, failure), strings.tr("auth.invalidCredentials"));
}

TEST_F(AuthServiceTest, SignInGivesAnAal1Session) {
  signIn();
  ASSERT_TRUE(auth.currentSession());
  EXPECT_EQ(auth.currentUser()->email, kServiceEmail);
  EXPECT_EQ(test::runTask(auth.assuranceLevel()).currentLevel, QStringLiteral("aal1"));
}

TEST_F(AuthServiceTest, ANewUserEnrolsTotpAndReachesAal2) {
  signIn();
  const TotpEnrollment enrollment =
      test::runTask(auth.enrollTotp(QStringLiteral("My Authenticator")));
  // The refused code must leave the enrolment usable, since the same factor is verified right
  // after it.
  EXPECT_THROW(test::runTask(auth.verifyEnrollment(enrollment.factorId, QStringLiteral("123456"))),
               AuthError);

  const AuthResponse verified = test::runTask(
      auth.verifyEnrollment(enrollment.factorId, test::currentTotpCode(enrollment.secret)));
  ASSERT_TRUE(verified.session);
  EXPECT_EQ(test::runTask(auth.assuranceLevel()).currentLevel, QStringLiteral("aal2"));
  const auto factors = test::runTask(auth.listFactors());
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_TRUE(isVerifiedTotpFactor(factors[0]));
}

TEST_F(AuthServiceTest, VerifyMfaOnALaterSignInAnswersSessionAndUserAtAal2) {
  signIn();
  const TotpEnrollment enrollment = test::runTask(auth.enrollTotp(QStringLiteral("Praxis")));
  test::runTask(
      auth.verifyEnrollment(enrollment.factorId, test::currentTotpCode(enrollment.secret)));
  // The new sign-in starts again at aal1: the level belongs to the session, not to the account
  // that has a verified factor.
  test::runTask(auth.signOut());
  test::runTask(auth.signIn(kServiceEmail, kPassword));
  EXPECT_EQ(test::runTask(auth.assuranceLevel()).currentLevel, QStringLiteral("aal1"));

  // Taken here so that the check at the end counts just the one refresh that verifyMfa causes.
  const int refreshesBefore = refreshRequests();
  const AuthResponse answer =
      test::runTask(auth.verifyMfa(enrollment.factorId, test::currentTotpCode(enrollment.secret)));
  ASSERT_TRUE(answer.session && answer.user);
  EXPECT_EQ(answer.user->email, kServiceEmail);
  // Reads the level from the token itself. The empty default turns a missing claim into a failed
  // comparison.
  EXPECT_EQ(accessTokenClaims(answer.session->accessToken)->value("aal", std::string()), "aal2");
  EXPECT_EQ(refreshRequests(), refreshesBefore + 1);
}

TEST_F(AuthServiceTest, ListFactorsIncludesUnverifiedOnes) {
  signIn();
  test::runTask(auth.enrollTotp(QStringLiteral("Abgebrochen")));
  const auto factors = test::runTask(auth.listFactors());
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_EQ(factors[0].status, QStringLiteral("unverified"));
  EXPECT_FALSE(isVerifiedTotpFactor(factors[0]));
}

TEST_F(AuthServiceTest, WithoutASessionNoTokenAndNoRequest) {
  // Empties the devstack's request log, so any entry found afterwards comes from getValidToken.
  devstack.control("DELETE", QStringLiteral("/requests"));
  EXPECT_FALSE(test::runTask(auth.getValidToken()));
  EXPECT_TRUE(devstack.control("GET", QStringLiteral("/requests")).empty());
}

TEST_F(AuthServiceTest, SixtySecondsLeftNeedNoRefresh) {
  signIn();
  const QString token = auth.currentSession()->accessToken;
  // Exactly 60 s is the edge that still keeps the token; the next test shows that 59 s does not.
  leaveUntilExpiry(60s);
  EXPECT_EQ(test::runTask(auth.getValidToken()), token);
  EXPECT_EQ(refreshRequests(), 0);
}

TEST_F(AuthServiceTest, TwoCallersWithFiftyNineSecondsLeftShareOneRefresh) {
  signIn();
  const QString oldRefreshToken = auth.currentSession()->refreshToken;
  leaveUntilExpiry(59s);
  test::LogCapture log;
  // QCoro tasks start when they are called, so both calls are under way before the first is
  // awaited, and the second has to join the running refresh. One request and equal tokens prove
  // it.
  auto first = auth.getValidToken();
  auto second = auth.getValidToken();
  const auto a = test::runTask(std::move(first));
  const auto b = test::runTask(std::move(second));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, auth.currentSession()->accessToken);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(auth.currentSession()->refreshToken, oldRefreshToken);
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("[AUTH] Token expires in 59s, refreshing...")));
  EXPECT_TRUE(log.contains(QStringLiteral("[AUTH] Token refreshed successfully")));
  // The session survived: the new token works and the new refresh token is the live one.
  EXPECT_EQ(test::runTask(client.auth().getUser(5s)).email, kServiceEmail);
  EXPECT_NO_THROW(test::runTask(client.auth().refreshSession(5s)));
}

TEST_F(AuthServiceTest, AFailedRefreshWithThirtySecondsLeftKeepsTheOldToken) {
  signIn();
  const QString oldToken = auth.currentSession()->accessToken;
  devstack.failRequests("POST", QStringLiteral("/auth/v1/token"), 503);
  leaveUntilExpiry(30s);
  test::LogCapture log;
  // With 30 s left a refresh is due but the old token is still valid, so a failed refresh falls
  // back to it instead of giving nothing.
  EXPECT_EQ(test::runTask(auth.getValidToken()), oldToken);
  EXPECT_TRUE(log.contains(QStringLiteral("[AUTH] Token refresh failed: ")));
  EXPECT_EQ(auth.currentSession()->accessToken, oldToken);
}

TEST_F(AuthServiceTest, AFailedRefreshAfterExpiryGivesNone) {
  signIn();
  devstack.failRequests("POST", QStringLiteral("/auth/v1/token"), 503);
  // A token with 400 ms left already counts as expired. The second round moves the clock on by
  // 5400 ms, to 5 s past the expiry.
  for (const auto left : {400ms, -5000ms}) {
    leaveUntilExpiry(left);
    test::LogCapture log;
    EXPECT_FALSE(test::runTask(auth.getValidToken())) << left.count();
    EXPECT_TRUE(log.contains(
        QStringLiteral("[AUTH] Token already expired and refresh failed, returning null")));
  }
}

TEST_F(AuthServiceTest, AssuranceLevelRefreshesOnlyWithinFiveMinutesOfExpiry) {
  signIn();
  // Here the limit is 300 s, not the 60 s of getValidToken, and again the exact value needs no
  // refresh.
  leaveUntilExpiry(300s);
  test::runTask(auth.assuranceLevel());
  EXPECT_EQ(refreshRequests(), 0);
  clock.advance(1s);  // 4 minutes 59 seconds left
  test::runTask(auth.assuranceLevel());
  EXPECT_EQ(refreshRequests(), 1);

  devstack.failRequests("POST", QStringLiteral("/auth/v1/token"), 503);
  // Measured from the refreshed session's new expiry. Unlike getValidToken, assuranceLevel passes
  // the failure on, although the old token would last another 10 s.
  leaveUntilExpiry(10s);
  EXPECT_THROW(test::runTask(auth.assuranceLevel()), AuthError);
}

TEST_F(AuthServiceTest, SignOutWithTheBackendStoppedStillClearsEverythingLocal) {
  signIn();
  QStringList cleared;
  RecordingOwner cache(cleared, QStringLiteral("patient cache"));
  RecordingOwner nameKey(cleared, QStringLiteral("patient-name key"));
  RecordingOwner contexts(cleared, QStringLiteral("T2Med contexts"));
  localData.add(cache);
  localData.add(nameKey);
  localData.add(contexts);
  // Stopped after the sign-in, so that the sign-out request is the one that fails.
  devstack.stop();

  test::LogCapture log;
  test::runTask(auth.signOut());
  EXPECT_FALSE(auth.currentSession());
  EXPECT_FALSE(test::runTask(store.read(AuthService::kUserPasswordKey)));
  EXPECT_FALSE(test::runTask(store.read(AuthService::kUserApiKeyKey)));
  EXPECT_FALSE(test::runTask(store.read(QStringLiteral("hosted_auth_session"))));
  // The owners are cleared in the order in which they were added.
  EXPECT_EQ(cleared, (QStringList{"patient cache", "patient-name key", "T2Med contexts"}));
  // Local clearing and the remote sign-out are logged apart: the first succeeds even though the
  // second fails.
  EXPECT_TRUE(log.contains(QStringLiteral("Local data cleared.")));
  EXPECT_TRUE(log.contains(QStringLiteral("Error during Supabase sign out: ")));
}

TEST_F(AuthServiceTest, SignOutWithoutASessionClearsAndReturns) {
  test::LogCapture log;
  test::runTask(auth.signOut());
  EXPECT_FALSE(test::runTask(store.read(AuthService::kUserPasswordKey)));
  EXPECT_TRUE(log.contains(QStringLiteral("Supabase sign out successful.")));
}

// One owner that cannot be cleared must not keep the others' data: each goes on its own.
TEST_F(AuthServiceTest, AFailingOwnerIsLoggedAndTheLaterOnesAreStillCleared) {
  QStringList cleared;
  RecordingOwner broken(cleared, QStringLiteral("patient cache"), true);
  RecordingOwner later(cleared, QStringLiteral("T2Med contexts"));
  // The failing owner goes first. If its exception ended the clearing, the later owner would be
  // missing from the list and the two keys would still be stored.
  localData.add(broken);
  localData.add(later);
  test::LogCapture log;
  test::runTask(auth.clearLocalData());
  EXPECT_EQ(cleared, QStringList{QStringLiteral("T2Med contexts")});
  EXPECT_FALSE(test::runTask(store.read(AuthService::kUserPasswordKey)));
  EXPECT_FALSE(test::runTask(store.read(AuthService::kUserApiKeyKey)));
  EXPECT_TRUE(log.contains(QStringLiteral("Error clearing local data: patient cache unavailable")));
  // The success line must stay away as soon as one owner has failed.
  EXPECT_FALSE(log.contains(QStringLiteral("Local data cleared.")));
}

}  // namespace
}  // namespace tirva
