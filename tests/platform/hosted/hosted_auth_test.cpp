/*
 * Drives the auth part of HostedClient against a running HostedDevstack and checks the answer a
 * call gives, the session left in the client and, where it matters, the secure store or the
 * backend's request log. The fixture holds one account's client; tests sign it in, then enrol a
 * second factor, refresh, sign out or open further clients on the same or another store. Client
 * time comes from a ManualClock, so a time limit or the refresh timer fires when a test advances
 * it. Event lists hold only what is emitted after recording starts, so the place of that call
 * matters.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/hosted/hosted_client.h"

#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

const QString kEmail = QStringLiteral("arzt@praxis.example");
const QString kPassword = QStringLiteral("Geheim-2026");
// Counted on the fixture's ManualClock, as the time-out test below shows, and not on the time a
// request really takes.
constexpr auto kAuthLimit = 5s;

class HostedAuthTest : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so a backend that did not start is
  // reported once instead of as a string of socket errors.
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // Two clients given the same store stand for two runs on one device, two stores for two devices.
  // The refresh timer is off by default, so that no request of its own disturbs the request counts
  // or event lists.
  std::unique_ptr<HostedClient> newClient(SecureStore& store, bool autoRefresh = false) {
    return std::make_unique<HostedClient>(devstack.clientOptions(autoRefresh), clock, store);
  }

  // Records the auth-state events of `client` from now on.
  std::shared_ptr<std::vector<AuthChangeEvent>> recordEvents() {
    // Owned by both the slot and the test, so the list stays valid whichever goes first.
    auto events = std::make_shared<std::vector<AuthChangeEvent>>();
    // The connection belongs to the object `client` points to at this moment. A test that replaces
    // `client` must do so before recording, or the list stays bound to the old one.
    QObject::connect(&client->auth(), &HostedAuth::authStateChanged, &client->auth(),
                     [events](AuthChangeEvent event) { events->push_back(event); });
    return events;
  }

  // Leaves `client` at aal1 with its session in the store. A second client signs in directly
  // instead, because the account exists by then.
  void signIn() {
    devstack.createUser(kEmail, kPassword);
    test::runTask(client->auth().signInWithPassword(kEmail, kPassword, kAuthLimit));
  }

  // Enrols and verifies a TOTP factor; answers the enrolment.
  TotpEnrollment enrolVerified() {
    // Needs a signed-in client. The factor id ties the three calls together, and the code is
    // computed from the secret that only the enrolment hands out; afterwards `client` is at aal2.
    const TotpEnrollment enrollment =
        test::runTask(client->auth().enrollTotp(QStringLiteral("Praxis-PC"), kAuthLimit));
    const QString challenge =
        test::runTask(client->auth().challenge(enrollment.factorId, kAuthLimit));
    test::runTask(client->auth().verify(enrollment.factorId, challenge,
                                        test::currentTotpCode(enrollment.secret), kAuthLimit));
    return enrollment;
  }

  test::HostedDevstack devstack;
  // Starts at the real time, cut to whole seconds, because the expiry times the backend issues are
  // compared with it.
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  MemorySecureStore store;
  // Declared last: its initializer calls newClient, which uses the backend, the clock and the
  // store, so these must be built before it and destroyed after it.
  std::unique_ptr<HostedClient> client = newClient(store);
};

TEST_F(HostedAuthTest, WrongPasswordIsRefusedWithInvalidCredentials) {
  devstack.createUser(kEmail, kPassword);
  try {
    test::runTask(client->auth().signInWithPassword(kEmail, QStringLiteral("falsch"), kAuthLimit));
    FAIL() << "expected an auth error";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.status(), QStringLiteral("400"));
    EXPECT_EQ(error.errorCode(), QStringLiteral("invalid_credentials"));
  }
  // A refused sign-in must not leave a half-made session behind.
  EXPECT_FALSE(client->auth().currentSession());
}

TEST_F(HostedAuthTest, SignInGivesAnAal1SessionKeptInTheSecureStore) {
  const auto events = recordEvents();
  signIn();
  const auto session = client->auth().currentSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->user.email, kEmail);
  EXPECT_EQ(client->auth().assuranceLevel().currentLevel, QStringLiteral("aal1"));
  // The next level is the highest the account could reach; without a verified factor it stays at
  // aal1.
  EXPECT_EQ(client->auth().assuranceLevel().nextLevel, QStringLiteral("aal1"));
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ(events->front(), AuthChangeEvent::signedIn);

  // A later run restores the session from the secure store.
  auto nextRun = newClient(store);
  // A new client has to load the stored session through initialize; the comparison then covers the
  // whole session, not just its tokens.
  test::runTask(nextRun->auth().initialize());
  EXPECT_EQ(nextRun->auth().currentSession(), session);
}

TEST_F(HostedAuthTest, AccessTokenCarriesTheClaimsTheServicesRelyOn) {
  signIn();
  const auto claims = accessTokenClaims(client->auth().currentSession()->accessToken);
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["sub"].get<QString>(), client->auth().currentUser()->id);
  EXPECT_EQ((*claims)["aal"].get<QString>(), QStringLiteral("aal1"));
  EXPECT_EQ((*claims)["amr"][0]["method"].get<QString>(), QStringLiteral("password"));
  EXPECT_FALSE((*claims)["session_id"].get<QString>().isEmpty());
  // expiresAt is optional, and an empty one compares unequal to a number, so this also checks that
  // it is set.
  EXPECT_EQ((*claims)["exp"].get<qint64>(), client->auth().currentSession()->expiresAt);
}

TEST_F(HostedAuthTest, TotpEnrolmentAndVerificationRaiseTheLevelToAal2) {
  signIn();
  const TotpEnrollment enrollment =
      test::runTask(client->auth().enrollTotp(QStringLiteral("Praxis-PC"), kAuthLimit));
  EXPECT_TRUE(enrollment.qrCode.startsWith(QStringLiteral("data:image/svg+xml;utf-8,<svg")));
  EXPECT_TRUE(enrollment.uri.startsWith(QStringLiteral("otpauth://totp/")));
  EXPECT_TRUE(enrollment.uri.contains(enrollment.secret));

  const QString challenge =
      test::runTask(client->auth().challenge(enrollment.factorId, kAuthLimit));
  // The refused code must leave the level at aal1. The test then asks for a new challenge instead
  // of using this one again.
  EXPECT_THROW(test::runTask(client->auth().verify(enrollment.factorId, challenge,
                                                   QStringLiteral("000000"), kAuthLimit)),
               AuthError);
  EXPECT_EQ(client->auth().assuranceLevel().currentLevel, QStringLiteral("aal1"));

  // Recording starts after the sign-in and the refused code, so the single event expected below
  // can only come from the successful verification.
  const auto events = recordEvents();
  const QString second = test::runTask(client->auth().challenge(enrollment.factorId, kAuthLimit));
  test::runTask(client->auth().verify(enrollment.factorId, second,
                                      test::currentTotpCode(enrollment.secret), kAuthLimit));
  EXPECT_EQ(client->auth().assuranceLevel().currentLevel, QStringLiteral("aal2"));
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ(events->front(), AuthChangeEvent::mfaVerified);

  const auto factors = test::runTask(client->auth().listFactors(kAuthLimit));
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_EQ(factors[0].id, enrollment.factorId);
  EXPECT_EQ(factors[0].friendlyName, QStringLiteral("Praxis-PC"));
  EXPECT_TRUE(isVerifiedTotpFactor(factors[0]));
}

TEST_F(HostedAuthTest, UnenrollingAVerifiedFactorNeedsAal2) {
  signIn();
  const TotpEnrollment enrollment = enrolVerified();
  // A second device signs in with the password only: aal1.
  MemorySecureStore otherStore;
  // With a store of its own, the second device cannot overwrite the session `client` keeps. Both
  // sessions belong to the same account and name the same factor, so only their level explains why
  // one is refused and the other succeeds.
  auto other = newClient(otherStore);
  test::runTask(other->auth().signInWithPassword(kEmail, kPassword, kAuthLimit));
  try {
    test::runTask(other->auth().unenroll(enrollment.factorId, kAuthLimit));
    FAIL() << "expected an auth error";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.errorCode(), QStringLiteral("insufficient_aal"));
  }
  test::runTask(client->auth().unenroll(enrollment.factorId, kAuthLimit));
  EXPECT_TRUE(test::runTask(client->auth().listFactors(kAuthLimit)).empty());
}

TEST_F(HostedAuthTest, ConcurrentRefreshesShareOneRequest) {
  signIn();
  const QString before = client->auth().currentSession()->refreshToken;
  // Both calls are made before either is waited for. Waiting for the first one here would let it
  // finish, and the second would then send a request of its own.
  auto first = client->auth().refreshSession(kAuthLimit);
  auto second = client->auth().refreshSession(kAuthLimit);
  const HostedSession a = test::runTask(std::move(first));
  const HostedSession b = test::runTask(std::move(second));
  EXPECT_EQ(a, b);
  EXPECT_NE(a.refreshToken, before);
  // Sign-in posts to the same path, so the count is narrowed to the refresh grant; without that,
  // the request from signIn() would be counted too.
  EXPECT_EQ(devstack.countRequests("POST", QStringLiteral("/auth/v1/token"),
                                   QStringLiteral("grant_type"), QStringLiteral("refresh_token")),
            1);
  EXPECT_EQ(test::runTask(client->auth().getUser(kAuthLimit)).email, kEmail);
}

TEST_F(HostedAuthTest, AReusedRefreshTokenEndsTheSession) {
  signIn();
  // A copy of the stored session, as if the refresh token had leaked.
  MemorySecureStore leakedStore;
  test::runTask(
      leakedStore.write(QStringLiteral("hosted_auth_session"),
                        *test::runTask(store.read(QStringLiteral("hosted_auth_session")))));
  // The copy has to be taken and loaded before `client` refreshes, so that both clients hold the
  // same refresh token. The refresh below uses that token up, and `leaked` then presents it a
  // second time.
  auto leaked = newClient(leakedStore);
  test::runTask(leaked->auth().initialize());

  test::runTask(client->auth().refreshSession(kAuthLimit));
  try {
    test::runTask(leaked->auth().refreshSession(kAuthLimit));
    FAIL() << "expected the reuse to be refused";
  } catch (const AuthError& error) {
    EXPECT_EQ(error.errorCode(), QStringLiteral("refresh_token_already_used"));
  }
  EXPECT_FALSE(leaked->auth().currentSession());
  // The rightful holder's session is over as well, and it signs out.
  EXPECT_THROW(test::runTask(client->auth().refreshSession(kAuthLimit)), AuthError);
  // The failed refresh clears the client and the store together; a session left in the store would
  // come back at the next start.
  EXPECT_FALSE(client->auth().currentSession());
  EXPECT_FALSE(test::runTask(store.read(QStringLiteral("hosted_auth_session"))));
}

TEST_F(HostedAuthTest, TheTimerRefreshesBeforeExpiry) {
  MemorySecureStore timedStore;
  // Replaces the fixture's client with one whose timer runs. This comes before signIn() and
  // recordEvents(), since both work on whatever `client` points to.
  client = newClient(timedStore, true);
  signIn();
  const auto events = recordEvents();
  const qint64 expiresAt = *client->auth().currentSession()->expiresAt;
  // expiresAt is in seconds and the clock gives milliseconds, hence the factor 1000.
  const auto untilExpiry =
      std::chrono::milliseconds(expiresAt * 1000 - clock.now().toMSecsSinceEpoch());
  // Stops one second short of the refresh, which is due 90 s before expiry. For a token with 3600
  // s left this advances 3509 s, leaving 91 s, and no event may have come; the next second leaves
  // 90 s and triggers it.
  clock.advance(untilExpiry - 91s);
  EXPECT_TRUE(events->empty());
  clock.advance(1s);
  // The clock only starts the refresh. The answer comes from the backend in real time, so the
  // event has to be waited for.
  ASSERT_TRUE(test::waitUntil([&] { return events->size() == 1; }));
  EXPECT_EQ(events->front(), AuthChangeEvent::tokenRefreshed);
}

TEST_F(HostedAuthTest, SignOutForgetsTheSessionAndEndsItOnTheBackend) {
  signIn();
  const QString oldToken = client->auth().currentSession()->accessToken;
  const auto events = recordEvents();
  test::runTask(client->auth().signOut(kAuthLimit));
  EXPECT_FALSE(client->auth().currentSession());
  EXPECT_FALSE(test::runTask(store.read(QStringLiteral("hosted_auth_session"))));
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ(events->front(), AuthChangeEvent::signedOut);
  // The scope parameter limits the sign-out to this session; other sessions of the account are not
  // asked to end.
  EXPECT_EQ(devstack.countRequests("POST", QStringLiteral("/auth/v1/logout"),
                                   QStringLiteral("scope"), QStringLiteral("local")),
            1);
}

// An answer that comes after the sign-out (a second factor's verification, a refresh) never
// brings the session back: the next start opens signed out. The backend has done the request
// before the sign-out; only its answer is slow.
struct LateAnswer {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // True delays the answer to a factor's verification, false the answer to a token refresh.
  bool verification;
};

class LateAnswers : public HostedAuthTest, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(LateAnswers, AfterASignOutAreDropped) {
  signIn();
  const TotpEnrollment enrollment =
      test::runTask(client->auth().enrollTotp(QStringLiteral("Praxis-PC"), kAuthLimit));
  const QString challenge =
      test::runTask(client->auth().challenge(enrollment.factorId, kAuthLimit));
  const bool verification = GetParam().verification;
  const QString path = verification
                           ? QStringLiteral("/auth/v1/factors/%1/verify").arg(enrollment.factorId)
                           : QStringLiteral("/auth/v1/token");
  // Set only after the sign-in and the enrolment: with `times` at 1 the delay applies to one
  // request, and an earlier sign-in would use it up on the token path.
  devstack.control("POST", QStringLiteral("/faults"),
                   Json{{"path", path}, {"latency_ms", 300}, {"times", 1}});
  // The sign-in has already posted to the token path, so the wait below looks for one request more
  // than this and not for the first.
  const int before = devstack.countRequests("POST", path);
  // The wrappers give both branches the type that ?: needs. The task starts at once, and each
  // lambda reads its captures before it first suspends. Keep it so: the closure is gone after this
  // statement, so a capture used after the co_await would dangle.
  QCoro::Task<> pending = verification ? [&]() -> QCoro::Task<> {
    co_await client->auth().verify(enrollment.factorId, challenge,
                                   test::currentTotpCode(enrollment.secret), kAuthLimit);
  }()
      : [&]() -> QCoro::Task<> { co_await client->auth().refreshSession(kAuthLimit); }();
  // Makes sure the backend has received the request before the sign-out starts. The 300 ms delay
  // then leaves time for the sign-out to overtake the answer.
  ASSERT_TRUE(test::waitUntil([&] { return devstack.countRequests("POST", path) == before + 1; }));
  test::runTask(client->auth().signOut(kAuthLimit));
  // The waiting caller gets an AuthError instead of a result that belongs to a session already
  // ended.
  EXPECT_THROW(test::runTask(std::move(pending)), AuthError);

  EXPECT_FALSE(client->auth().currentSession());
  EXPECT_FALSE(test::runTask(store.read(QStringLiteral("hosted_auth_session"))));
  // Starts on the same store, which shows that the late answer did not write the session back to
  // it.
  auto next = newClient(store);
  test::runTask(next->auth().initialize());
  EXPECT_FALSE(next->auth().currentUser());
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswers,
                         ::testing::Values(LateAnswer{"Verification", true},
                                           LateAnswer{"Refresh", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostedAuthTest, SignUpWaitingForConfirmationCompletesWithTheCodeExchange) {
  devstack.control("POST", QStringLiteral("/settings"),
                   Json{{"email_confirmation_required", true}});
  // With confirmation pending, the answer holds a user but no session, and the password alone is
  // refused until the address is confirmed.
  const AuthResponse answer =
      test::runTask(client->auth().signUp(kEmail, kPassword, Json{{"title", "Dr."}}, kAuthLimit));
  EXPECT_FALSE(answer.session);
  ASSERT_TRUE(answer.user);
  EXPECT_FALSE(answer.user->emailConfirmedAt);
  EXPECT_EQ(answer.user->userMetadata["title"].get<QString>(), QStringLiteral("Dr."));
  EXPECT_THROW(test::runTask(client->auth().signInWithPassword(kEmail, kPassword, kAuthLimit)),
               AuthError);

  const Json confirmed =
      devstack.control("POST", QStringLiteral("/confirm"), Json{{"email", kEmail}});
  // The same client that signed up redeems the code, without the password, and the user in the new
  // session now carries a confirmation time.
  const AuthResponse exchanged = test::runTask(
      client->auth().exchangeCodeForSession(confirmed["auth_code"].get<QString>(), kAuthLimit));
  ASSERT_TRUE(exchanged.session);
  EXPECT_TRUE(exchanged.session->user.emailConfirmedAt);
}

TEST_F(HostedAuthTest, ResetRequestIsRecordedWithAPkceChallenge) {
  test::runTask(client->auth().resetPasswordForEmail(kEmail, kAuthLimit));
  const Json recoveries = devstack.control("GET", QStringLiteral("/recoveries"));
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0]["email"].get<QString>(), kEmail);
  // An S256 challenge is a SHA-256 hash in base64url without padding: 256 bits at 6 bits a
  // character make 43 characters.
  EXPECT_EQ(recoveries[0]["code_challenge"].get<QString>().size(), 43);
  EXPECT_EQ(recoveries[0]["code_challenge_method"].get<QString>(), QStringLiteral("s256"));
}

TEST_F(HostedAuthTest, ACallThatOutlastsItsLimitTimesOut) {
  devstack.control("POST", QStringLiteral("/faults"),
                   Json{{"path", "/auth/v1/token"}, {"latency_ms", 30000}});
  // The call must start before the clock moves, so that its limit counts from the old time;
  // advancing first would leave the full 2 s still to run. No account is needed, because the
  // delayed answer is never used.
  auto signingIn = client->auth().signInWithPassword(kEmail, kPassword, 2s);
  clock.advance(2s);
  try {
    test::runTask(std::move(signingIn));
    FAIL() << "expected a time-out";
  } catch (const TimeoutError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Sign-in timed out after 2000 ms"));
  }
}

TEST_F(HostedAuthTest, AStoppedBackendGivesASocketError) {
  // Stopped here and not earlier, since SetUp requires a running backend. The error type tells an
  // unreachable backend from a refused sign-in.
  devstack.stop();
  EXPECT_THROW(test::runTask(client->auth().signInWithPassword(kEmail, kPassword, kAuthLimit)),
               SocketError);
}

}  // namespace
}  // namespace tirva
