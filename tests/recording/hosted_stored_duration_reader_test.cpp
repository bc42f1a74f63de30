/*
 * Runs the stored-duration reader against a devstack as a signed-in account. Rows are inserted
 * through the same client that the reader uses, and the devstack's request count shows whether a
 * read went out at all. The clock is manual, so the read limit passes only when a test advances
 * it.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/recording/hosted_stored_duration_reader.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// The stored duration of a patient row of the signed-in user, read from the devstack.
class HostedStoredDurationReaderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // A null dauer leaves the column out of the insert instead of writing null, so the table's own
  // default applies. The new id is returned as text because the reader takes it that way.
  QString addPatient(test::HostedAccount& owner, const Json& dauer) {
    Json row{{"patientnumber", "v1:c2FsdA:Y2lwaGVy"}};
    if (!dauer.is_null()) row["dauer"] = dauer;
    const Json stored = runTask(owner.client.from(QStringLiteral("patients"))
                                    .insert(row)
                                    .select(QStringLiteral("id"))
                                    .single(5s));
    return QString::number(stored.at("id").get<qint64>());
  }
  int patientReads() { return devstack.countRequests("GET", QStringLiteral("/rest/v1/patients")); }

  // The order matters: the account is built from the devstack and the clock, and the reader from
  // the account's client.
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  test::HostedAccount alice{devstack, clock, QStringLiteral("alice@praxis.example")};
  HostedStoredDurationReader reader{alice.client};
};

TEST_F(HostedStoredDurationReaderTest, ReadsTheSecondsOfTheUsersOwnRowOnly) {
  EXPECT_EQ(runTask(reader.storedSeconds(addPatient(alice, 95))), 95);
  EXPECT_EQ(runTask(reader.storedSeconds(addPatient(alice, nullptr))), 0);  // the column default

  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  // Bob's row exists, yet reading it through Alice's client must look the same as an id without a
  // row.
  const QString bobsPatient = addPatient(bob, 600);
  EXPECT_EQ(runTask(reader.storedSeconds(bobsPatient)), std::nullopt);
  EXPECT_EQ(runTask(reader.storedSeconds(QStringLiteral("999999"))), std::nullopt);
}

TEST_F(HostedStoredDurationReaderTest, AnIdThatIsNoWholeNumberAsksNothing) {
  for (const char* id : {"", "12a", "patient-4711", "1.5"}) {
    // A malformed id throws instead of giving nullopt, and the zero count below shows that it is
    // refused before a request is made.
    EXPECT_THROW(runTask(reader.storedSeconds(QString::fromUtf8(id))), DatabaseError) << id;
  }
  EXPECT_EQ(patientReads(), 0);
}

TEST_F(HostedStoredDurationReaderTest, ASlowAnswerEndsAtTheReadLimit) {
  const QString id = addPatient(alice, 30);
  devstack.control(
      "POST", QStringLiteral("/faults"),
      Json{{"method", "GET"}, {"path", "/rest/v1/patients"}, {"latency_ms", 5000}, {"times", 1}});
  QCoro::Task<std::optional<qint64>> read = reader.storedSeconds(id);
  // The clock may move only once the GET has been counted, so that the limit ends a read already
  // under way.
  ASSERT_TRUE(waitUntil([&] { return patientReads() == 1; }));
  clock.advance(HostedStoredDurationReader::kReadLimit);
  EXPECT_THROW(runTask(std::move(read)), TimeoutError);
}

}  // namespace
}  // namespace tirva
