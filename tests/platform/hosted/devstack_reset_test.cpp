#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

constexpr auto kResetCallLimit = 5s;
const QString kAliceEmail = QStringLiteral("alice@praxis.example");
const QString kNotesPath = QStringLiteral("/rest/v1/notes");
const QString kObjectPath = QStringLiteral("/storage/v1/object/public/avatars/alice.png");
const test::HostedDevstack::Options kWithNotes{
    {QStringLiteral(TIRVA_TEST_SQL_DIR "/hosted_notes.sql")}};

// A case that gets the devstack an earlier case of its process was done with sees exactly what a
// fresh start gives.
class DevstackResetTest : public ::testing::Test {
protected:
  // Leaves a devstack with everything a case can change: a signed-in account with a row, a
  // stored object, changed settings, a fault, a recovery request and logged requests.
  void SetUp() override {
    if (qEnvironmentVariableIsSet("TIRVA_TEST_FRESH_DEVSTACKS"))
      GTEST_SKIP() << "the programs are not kept in this run";
  }

  QUrl leaveUsedDevstack() {
    test::HostedDevstack devstack(kWithNotes);
    EXPECT_TRUE(devstack.isRunning());
    test::HostedAccount alice(devstack, clock, kAliceEmail);
    test::runTask(alice.client.from(QStringLiteral("notes"))
                      .insert(Json::array({Json{{"title", "a"}}}))
                      .execute(kResetCallLimit));
    test::runTask(alice.client.auth().resetPasswordForEmail(kAliceEmail, kResetCallLimit));
    devstack.control(
        "POST", QStringLiteral("/storage"),
        Json{{"bucket", "avatars"}, {"path", "alice.png"}, {"content_base64", "iVBO"}});
    devstack.control("POST", QStringLiteral("/settings"),
                     Json{{"access_token_lifetime_seconds", 60}});
    devstack.failRequests("GET", QStringLiteral("/auth/v1/health"), 503);
    EXPECT_EQ(devstack.get(kObjectPath).first, 200);
    EXPECT_EQ(devstack.control("GET", QStringLiteral("/recoveries")).size(), 1u);
    EXPECT_GT(devstack.countRequests("POST", kNotesPath), 0);
    return devstack.url();
  }

  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
};

TEST_F(DevstackResetTest, TheNextCaseWithTheSameOptionsGetsTheProgramAsFreshlyStarted) {
  const QUrl used = leaveUsedDevstack();

  test::HostedDevstack devstack(kWithNotes);
  ASSERT_TRUE(devstack.isRunning());
  EXPECT_EQ(devstack.url(), used);  // the same program
  // The database is a new copy with the case's SQL applied again: the table, but no rows or
  // accounts.
  EXPECT_EQ(devstack.control("GET", QStringLiteral("/rows?table=notes")), Json::array());
  EXPECT_EQ(devstack.control("GET", QStringLiteral("/rows?table=users")), Json::array());
  EXPECT_EQ(devstack.countRequests("POST", kNotesPath), 0);
  EXPECT_EQ(devstack.control("GET", QStringLiteral("/recoveries")), Json::array());
  EXPECT_EQ(devstack.get(kObjectPath).first, 404);
  EXPECT_NE(devstack.get(QStringLiteral("/auth/v1/health")).first, 503);

  // The e-mail is free again, and a session lives as long as at the start.
  test::HostedAccount alice(devstack, clock, kAliceEmail);
  const auto session = alice.client.auth().currentSession();
  ASSERT_TRUE(session && session->expiresAt);
  EXPECT_GT(*session->expiresAt - QDateTime::currentSecsSinceEpoch(), 3000);
}

TEST_F(DevstackResetTest, OtherOptionsOrAStoppedProgramGetAProgramOfTheirOwn) {
  const QUrl used = leaveUsedDevstack();
  {
    test::HostedDevstack plain;
    ASSERT_TRUE(plain.isRunning());
    EXPECT_NE(plain.url(), used);
    // Without the case's SQL there is no such table.
    EXPECT_EQ(plain.get(QStringLiteral("/control/rows?table=notes")).first / 100, 4);
  }

  {
    test::HostedDevstack devstack(kWithNotes);
    ASSERT_EQ(devstack.url(), used);
    devstack.stop();
    EXPECT_FALSE(devstack.isRunning());
    EXPECT_EQ(devstack.get(QStringLiteral("/auth/v1/health")).first, 0);  // refused
  }
  test::HostedDevstack next(kWithNotes);
  ASSERT_TRUE(next.isRunning());
  EXPECT_EQ(next.control("GET", QStringLiteral("/rows?table=notes")), Json::array());
}

}  // namespace
}  // namespace tirva
