// Usage events against the backend stand-in's "/events", with the signed-in devstack account.
#include "app/consultation/screen/usage_events_service.h"

#include "app/platform/base/manual_clock.h"
#include "devstack/backend/events_endpoint.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QHttpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// Members are built in the order they are declared, and later ones take references to earlier
// ones: the account needs devstack and clock, the endpoint needs the backend, and events needs the
// account's client. Keep that order when adding a member.
class UsageEventsTest : public ::testing::Test {
protected:
  QStringList usageLines() const {
    return logs.lines().filter(QStringLiteral("[UsageEventsService]"));
  }
  static Json copyEvent(const QString& patientId) {
    return Json{{"event_type", "copy_field"},
                {"patient_id", patientId},
                {"category", "history"},
                {"char_count", 12}};
  }

  test::LogCapture logs;
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  test::HostedAccount account{devstack, clock, QStringLiteral("praxis@hno.example")};
  QHttpServer backend;
  QStringList tokens;  // every token the endpoint was shown
  // The callback notes the token before judging it, so an empty token would also show up in the
  // list.
  devstack::EventsEndpoint endpoint{backend, [this](const QString& token) {
                                      tokens << token;
                                      return !token.isEmpty();
                                    }};
  // Port 0 lets the system pick a free port, so test runs side by side do not collide; events
  // reads the result through its URL callback.
  quint16 port = backend.listen(QHostAddress::LocalHost, 0);
  UsageEventsService events{clock, account.client,
                            [this] { return QStringLiteral("http://127.0.0.1:%1").arg(port); }};
};

TEST_F(UsageEventsTest, ACopyEventIsPostedInItsKeyOrderWithTheSessionsToken) {
  sendCopyFieldEvent(events, QStringLiteral("transcript"), 26, QStringLiteral("42"));
  // The send is not awaited above, so the test polls until the event has arrived.
  ASSERT_TRUE(waitUntil([&] { return endpoint.events().size() == 1; }));
  // Comparing the serialised bytes makes a changed key order fail as well as a changed value.
  EXPECT_EQ(
      toJsonBytes(endpoint.events().front()),
      R"({"event_type":"copy_field","patient_id":"42","category":"transcript","char_count":26})");
  EXPECT_EQ(tokens, QStringList({account.client.auth().currentSession()->accessToken}));
}

TEST_F(UsageEventsTest, OnlyAnAnswerOtherThan204IsLoggedAsOneLine) {
  const QList<QPair<int, QStringList>> cases{
      {204, {}},
      {200, {"[UsageEventsService] copy_field -> HTTP 200"}},
      {500, {"[UsageEventsService] copy_field -> HTTP 500"}},
  };
  for (const auto& [status, lines] : cases) {
    // The log grows over the cases, so each case looks only at what came after its own start; for
    // 500 that skips the line left by 200.
    const qsizetype before = usageLines().size();
    endpoint.scriptNextAnswer(devstack::EventAnswer::withStatus(status));
    runTask(events.send(copyEvent(QStringLiteral("42"))));
    EXPECT_EQ(usageLines().mid(before), lines) << status;
  }
}

TEST_F(UsageEventsTest, AHangingEventIsDroppedAfterItsLimitAndNeverSentAgain) {
  endpoint.scriptNextAnswer(devstack::EventAnswer::hang());
  events.track(copyEvent(QStringLiteral("42")));
  ASSERT_TRUE(waitUntil([&] { return endpoint.events().size() == 1; }));
  // Stops at 4999 of the 5000 ms, and the events processed next give a timeout that comes too
  // early the chance to log.
  clock.advance(UsageEventsService::kRequestLimit - 1ms);
  QCoreApplication::processEvents();
  EXPECT_TRUE(usageLines().isEmpty());
  clock.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return !usageLines().isEmpty(); }));
  EXPECT_EQ(usageLines(), QStringList({"[UsageEventsService] dropped copy_field: Usage event "
                                       "timed out after 5000 ms"}));
  // A retry would have a further minute to show up, yet both counts stay at one.
  clock.advance(60s);
  QCoreApplication::processEvents();
  EXPECT_EQ(endpoint.events().size(), 1u);
  EXPECT_EQ(usageLines().size(), 1);
}

TEST_F(UsageEventsTest, NothingIsSentWithoutAPatientOrWithoutASession) {
  runTask(events.send(copyEvent(QString())));
  Json withoutPatient = copyEvent(QStringLiteral("42"));
  withoutPatient.erase("patient_id");
  runTask(events.send(withoutPatient));
  // Signing out comes last: the two sends above have a session, so the patient alone is what they
  // lack.
  runTask(account.client.auth().signOut(5s));
  runTask(events.send(copyEvent(QStringLiteral("42"))));
  EXPECT_TRUE(endpoint.events().empty());
  EXPECT_TRUE(usageLines().isEmpty());
}

}  // namespace
}  // namespace tirva
