/*
 * Checks which page the start gate chooses for a session: login, home, second-factor setup or
 * second-factor verification. Most tests bring a devstack account into a certain state, move the
 * shared clock if the session's expiry matters, and let decide run a new gate to its end. One test
 * drops the gate in the middle of a refresh, and the last one runs the gate inside the real window
 * with a navigator.
 */
#include "app/auth/auth_gate_state.h"
#include "app/platform/hosted/hosted_auth.h"
#include "app/shell/navigator.h"

#include "tests/auth/devstack_account.h"
#include "tests/support/log_capture.h"
#include "tests/support/qml_window.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

class AuthGateTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // The decision of a fresh gate over `account`'s client.
  AuthGateState& decide(test::DevstackAccount& account) {
    // The gate is kept in the fixture so that a test can go on asking it after the call. A second
    // decide replaces it, which ends the reference returned before.
    gate = std::make_unique<AuthGateState>(account.client, account.store, account.localData);
    EXPECT_TRUE(gate->isLoading());
    // Login is the target until the decision is made, so a gate that never gets further does not
    // lead into the application.
    EXPECT_EQ(gate->targetRoute(), QStringLiteral("/login"));
    test::runTask(AuthGateState::determineRoute(gate.get()));
    EXPECT_FALSE(gate->isLoading());
    return *gate;
  }

  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  std::unique_ptr<AuthGateState> gate;
};

TEST_F(AuthGateTest, WithoutASessionTheGateGoesToLogin) {
  test::DevstackAccount account(devstack, clock, "a@praxis.example");
  // A devstack account starts out signed in, so the session has to be ended first.
  test::runTask(account.auth.signOut());
  EXPECT_EQ(decide(account).targetRoute(), QStringLiteral("/login"));
  EXPECT_FALSE(gate->routeArguments().isValid());
}

TEST_F(AuthGateTest, AnAal2SessionGoesHomeRefreshingOnlyWithinFiveMinutesOfExpiry) {
  // The shared clock only moves forward: the later expiry first.
  const std::pair<std::chrono::milliseconds, int> cases[] = {{330s, 0}, {299s, 1}};
  for (const auto& [left, refreshes] : cases) {
    test::DevstackAccount account(devstack, clock,
                                  QStringLiteral("aal2-%1@praxis.example").arg(left.count()));
    account.reachAal2();
    // Moves the clock until just this much of the session is left. The limit is 300 seconds: with
    // 330 left no refresh is due, with 299 left there is one.
    test::leaveUntilExpiry(clock, *account.auth.currentSession(), left);
    // The server counts requests over all accounts of the test, so only the difference belongs to
    // this round.
    const int before = test::refreshRequests(devstack);
    EXPECT_EQ(decide(account).targetRoute(), QStringLiteral("/home"));
    EXPECT_EQ(test::refreshRequests(devstack) - before, refreshes) << left.count();
  }
}

// The gate page can go (its route replaced) while the session's refresh runs: the refresh
// completes without the gate.
TEST_F(AuthGateTest, AGateGoneDuringTheRefreshLeavesTheRefreshedSession) {
  int refreshes = 0;  // outlives the account, whose end may still signal
  test::DevstackAccount account(devstack, clock, "gone@praxis.example");
  account.reachAal2();
  // One minute is within the five-minute limit, so starting the gate is sure to ask for a refresh.
  test::leaveUntilExpiry(clock, *account.auth.currentSession(), 60s);
  QObject::connect(&account.client.auth(), &HostedAuth::authStateChanged,
                   [&](AuthChangeEvent event) {
                     if (event == AuthChangeEvent::tokenRefreshed) ++refreshes;
                   });
  gate = std::make_unique<AuthGateState>(account.client, account.store, account.localData);
  // Unlike decide, this does not wait for the result, so the gate can be destroyed on the next
  // line while the request is still open.
  gate->start();  // waits on the refresh
  gate.reset();
  // The signal comes from the client's auth object, which is still alive, and shows that the
  // refresh was not cancelled along with the gate.
  EXPECT_TRUE(test::waitUntil([&] { return refreshes == 1; }));
  // Lets work still queued after the refresh run inside the test; a continuation that touched the
  // destroyed gate would do so here.
  QCoreApplication::processEvents();
}

TEST_F(AuthGateTest, Aal1WithoutAVerifiedFactorGoesToSetup) {
  test::DevstackAccount account(devstack, clock, "new@praxis.example");
  // An enrolment that is never confirmed with a code does not count as a factor, so the user is
  // sent to setup and not asked for a code.
  test::runTask(account.auth.enrollTotp(QStringLiteral("Unfinished")));
  EXPECT_EQ(decide(account).targetRoute(), QStringLiteral("/mfa-setup"));
}

TEST_F(AuthGateTest, Aal1WithVerifiedFactorsGoesToVerificationWithOnlyTheVerifiedOnes) {
  test::DevstackAccount one(devstack, clock, "one@praxis.example");
  // Raising the account verifies this factor. Signing out and in again below drops the session
  // back to the first level while the factor stays verified.
  const TotpEnrollment phone = one.reachAal2(QStringLiteral("Phone"));
  test::runTask(one.auth.enrollTotp(QStringLiteral("Unverified")));
  test::runTask(one.auth.signOut());
  test::runTask(one.auth.signIn("one@praxis.example", one.password));
  decide(one);
  EXPECT_EQ(gate->targetRoute(), QStringLiteral("/mfa"));
  // With one verified factor the arguments are just its id and name. The map is compared as a
  // whole, so a trace of the unverified factor or a list of factors would fail the test.
  EXPECT_EQ(gate->routeArguments().toMap(),
            (QVariantMap{{"factorId", phone.factorId}, {"factorName", "Phone"}}));

  test::DevstackAccount two(devstack, clock, "two@praxis.example");
  const TotpEnrollment first = two.reachAal2(QStringLiteral("Phone"));
  const TotpEnrollment second = test::runTask(two.auth.enrollTotp(QStringLiteral("Tablet")));
  // The second factor is verified as well, so the gate now has a choice to pass on.
  test::runTask(two.auth.verifyEnrollment(second.factorId, test::currentTotpCode(second.secret)));
  test::runTask(two.auth.signOut());
  test::runTask(two.auth.signIn("two@praxis.example", two.password));
  const QVariantMap arguments = decide(two).routeArguments().toMap();
  const QVariantList all = arguments.value("allFactors").toList();
  ASSERT_EQ(all.size(), 2);
  // The preselected factor is the first of the list, whichever that is.
  EXPECT_EQ(arguments.value("factorId").toString(), all[0].toMap().value("id").toString());
  QStringList ids{all[0].toMap().value("id").toString(), all[1].toMap().value("id").toString()};
  // Both lists are sorted before comparing, because the test does not rely on the order in which
  // the factors are listed.
  ids.sort();
  QStringList expected{first.factorId, second.factorId};
  expected.sort();
  EXPECT_EQ(ids, expected);
}

TEST_F(AuthGateTest, AFailedRefreshOfAnExpiredSessionGoesToLoginWithTheLogLine) {
  test::DevstackAccount account(devstack, clock, "expired@praxis.example");
  account.reachAal2();
  // A negative rest moves the clock ten seconds past expiry, so the old session cannot be used and
  // the failing refresh decides the outcome.
  test::leaveUntilExpiry(clock, *account.auth.currentSession(), -10s);
  devstack.failRequests("POST", "/auth/v1/token", 503);
  test::LogCapture log;
  // The failed refresh does not come out of determineRoute as an exception; the gate still
  // finishes loading and keeps login as its target.
  EXPECT_EQ(decide(account).targetRoute(), QStringLiteral("/login"));
  EXPECT_TRUE(log.contains("Error determining route: "));
}

TEST_F(AuthGateTest, TheShellShowsTheGateThenLoginByReplacementAndALaterRoute) {
  test::DevstackAccount account(devstack, clock, "shell@praxis.example");
  test::runTask(account.auth.signOut());
  AuthGateFactory factory(account.client, account.store, account.localData);
  Navigator navigator;
  QStringList events;
  // Writes down pushes and replacements in the order they happen, as the final route name alone
  // would not tell one from the other.
  struct Recorder : NavigatorObserver {
    explicit Recorder(QStringList& log) : log(log) {}
    void didPush(const Route& route, const Route*) override { log << "push " + route.name; }
    void didReplace(const Route& route, const Route& old) override {
      log << "replace " + old.name + " by " + route.name;
    }
    QStringList& log;
  } recorder(events);
  // Registered before the first push, so the list starts with the gate's own route.
  navigator.addObserver(&recorder);

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
  // The window gets pointers to the navigator and factory. Both are declared before root and are
  // therefore destroyed after it.
  std::unique_ptr<QObject> root(
      component.createWithInitialProperties({{"navigator", QVariant::fromValue(&navigator)},
                                             {"authGateFactory", QVariant::fromValue(&factory)}}));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* stack = test::findItem(window, "routeStack");
  ASSERT_TRUE(stack);
  // Showing the gate's route is enough to start it; the test does not call the gate itself and
  // only waits for the route to change.
  navigator.push("/");
  ASSERT_TRUE(test::waitUntil([&] { return navigator.currentRouteName() == "/login"; }));
  EXPECT_EQ(events, (QStringList{"push /", "replace / by /login"}));
  // The stack is busy while a page transition runs; depth and screenshots are taken only after it
  // has ended.
  const auto settled = [stack] { return !stack->property("busy").toBool(); };
  ASSERT_TRUE(test::waitUntil(settled));
  // One page is left: login took the gate's place, so there is no way back to the gate.
  EXPECT_EQ(stack->property("depth").toInt(), 1);
  test::saveScreenshot(window, "shell_gate_login");
  // A route pushed after the replacement must still be shown by the same stack.
  navigator.push("/profile");
  ASSERT_TRUE(test::waitUntil(settled));
  test::saveScreenshot(window, "shell_gate_profile");
}

}  // namespace
}  // namespace tirva
