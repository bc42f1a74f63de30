/*
 * Checks the per-user history of doctor names against the hosted devstack. Adding a name sends an
 * upsert keyed by user and name key, so a repeated name refreshes its row; loading returns the
 * newest names first. The manual clock supplies the times that decide this order, so tests advance
 * it between additions.
 */
#include "app/consultation/screen/doctor_name_history.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;

// The members build on one another in the order of declaration: the account needs the devstack and
// the clock, and the history needs the account's client.
class DoctorNameHistoryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  Json storedRows() {
    return devstack.control("GET", QStringLiteral("/rows?table=user_report_doctor_names"));
  }
  // Counts only posts that name user_id,name_key as the conflict target, since a plain insert
  // would not merge spellings.
  int upserts() {
    return devstack.countRequests("POST", QStringLiteral("/rest/v1/user_report_doctor_names"),
                                  QStringLiteral("on_conflict"),
                                  QStringLiteral("user_id,name_key"));
  }

  test::LogCapture logs;
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC)};
  test::HostedAccount account{devstack, clock, QStringLiteral("praxis@hno.example")};
  DoctorNameHistory history{account.client};
};

TEST_F(DoctorNameHistoryTest, ANameUsedAgainKeepsOneRowWithTheNewTimeAndTheNewestComesFirst) {
  runTask(history.add(QStringLiteral("  Dr. Weber ")));
  clock.advance(1min);
  runTask(history.add(QStringLiteral("Dr. Roth")));
  clock.advance(1min);
  // Another spelling of the same name: the database's key merges it into the first row.
  runTask(history.add(QStringLiteral("dr. weber")));

  // Each use sends its own upsert; the merging shows in the two rows, not in fewer requests.
  EXPECT_EQ(upserts(), 3);
  const Json rows = storedRows();
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  for (const Json& row : rows) {
    if (row.at("name_key") == "dr. weber") {
      EXPECT_EQ(row.at("name"), "dr. weber");
      // Added at 10:00, and the clock moved twice by one minute, so the merged row must carry
      // 10:02. Both sides are compared as times, so the way the database writes them does not
      // matter.
      EXPECT_EQ(
          QDateTime::fromString(QString::fromStdString(row.at("last_used_at")), Qt::ISODateWithMs),
          QDateTime(QDate(2025, 3, 4), QTime(10, 2), Qt::UTC));
    }
  }
  EXPECT_EQ(runTask(history.load()), QStringList({"dr. weber", "Dr. Roth"}));
}

TEST_F(DoctorNameHistoryTest, LoadsTheTenMostRecentNamesOfTheUserOnly) {
  for (int i = 1; i <= 12; ++i) {
    runTask(history.add(QStringLiteral("Dr. Arzt %1").arg(i)));
    // One second between the names gives each its own time and so a definite order. Of twelve, the
    // newest ten are 12 down to 3.
    clock.advance(1s);
  }
  test::HostedAccount colleague{devstack, clock, QStringLiteral("kollege@hno.example")};
  DoctorNameHistory colleagues{colleague.client};
  // Added last, this name would head the first user's list if the load did not keep users apart.
  runTask(colleagues.add(QStringLiteral("Dr. Fremd")));

  const QStringList names = runTask(history.load());
  ASSERT_EQ(names.size(), DoctorNameHistory::kMaxNames);
  EXPECT_EQ(names.first(), QStringLiteral("Dr. Arzt 12"));
  EXPECT_EQ(names.last(), QStringLiteral("Dr. Arzt 3"));
  EXPECT_EQ(runTask(colleagues.load()), QStringList({"Dr. Fremd"}));
}

TEST_F(DoctorNameHistoryTest, ABlankNameOrNoSessionStoresNothing) {
  runTask(history.add(QStringLiteral("   ")));
  runTask(account.client.auth().signOut(5s));
  runTask(history.add(QStringLiteral("Dr. Weber")));
  // One count covers both cases, the blank name with a session and the proper name after signing
  // out.
  EXPECT_EQ(upserts(), 0);
  EXPECT_TRUE(storedRows().empty());
}

TEST_F(DoctorNameHistoryTest, FailuresAreLoggedAndNeverReachTheCaller) {
  devstack.failRequests("GET", QStringLiteral("/rest/v1/user_report_doctor_names"), 503);
  devstack.failRequests("POST", QStringLiteral("/rest/v1/user_report_doctor_names"), 503);
  // A failed load looks to the caller like an empty history; the log line is what tells the two
  // apart.
  EXPECT_TRUE(runTask(history.load()).isEmpty());
  runTask(history.add(QStringLiteral("Dr. Weber")));
  EXPECT_TRUE(logs.contains(QStringLiteral("[DoctorNameHistory] load failed: ")));
  EXPECT_TRUE(logs.contains(QStringLiteral("[DoctorNameHistory] add failed: ")));
}

}  // namespace
}  // namespace tirva
