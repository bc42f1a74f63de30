/*
 * Drives a CrashReporter from capture to upload against a collector on loopback and compares what
 * arrives there with what was captured. The tests feed the reporter log lines, messages,
 * exceptions or ready events, then run the returned task to its end before they read the
 * collector. A living reporter hooks the log, so lines logged before an event travel with it as
 * breadcrumbs. The fixture's log capture shows what the reporter says about failed uploads, and
 * its manual clock stands in for real waiting.
 */
#include "tests/crash/crash_test_fixture.h"

#include "app/platform/base/errors.h"

#include "tests/support/run_task.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;

class CrashReporterTest : public test::CrashCollectorTest {};

std::vector<QString> breadcrumbMessages(const Json& event) {
  std::vector<QString> messages;
  for (const Json& breadcrumb : event["breadcrumbs"]["values"]) {
    // The check sits in the helper so that each test reading breadcrumbs also proves that no data
    // map was sent with them.
    EXPECT_FALSE(breadcrumb.contains("data"));
    messages.push_back(breadcrumb.value("message", QString()));
  }
  return messages;
}

TEST_F(CrashReporterTest, SendsTheUserIdOnlyAndScrubsMessageExceptionsAndBreadcrumbs) {
  auto reporter = makeReporter(appOptions());
  setCrashReportUser(QStringLiteral("user-1"));
  logInfo(QStringLiteral("Patients: opened Müller, Anna, 01.02.1980, 12345"));
  logWarning(QStringLiteral("Mail: anna@example.org due 03.04.2025"));
  recordNavigationBreadcrumb(QStringLiteral("/home"), QStringLiteral("/settings"));
  // The raw name is expected here: scrubbing applies to what is sent, not to the local log.
  EXPECT_TRUE(log.contains(QStringLiteral("Müller")));  // the console hook still gets lines

  EXPECT_EQ(runTask(reporter->captureException(std::make_exception_ptr(
                SocketError(QStringLiteral("Upload for anna@example.org failed"))))),
            CrashSendOutcome::sent);
  EXPECT_EQ(runTask(reporter->captureMessage(QStringLiteral("Saved Müller|Anna|01.02.1980|1"),
                                             QStringLiteral("warning"))),
            CrashSendOutcome::sent);

  ASSERT_EQ(collector.envelopes().size(), 2);
  const Json& header = collector.envelopes().front().envelope.header;
  EXPECT_EQ(collector.envelopes().front().projectId, u"42");
  EXPECT_EQ(header.value("dsn", QString()), collector.dsn());
  const std::vector<Json> events = collector.events();
  ASSERT_EQ(events.size(), 2u);
  const Json& crash = events[0];
  EXPECT_EQ(header["event_id"], crash["event_id"]);
  // Comparing the whole object also rejects extra keys beside the id.
  EXPECT_EQ(crash["user"], (Json{{"id", "user-1"}}));
  EXPECT_FALSE(crash.contains("server_name"));
  EXPECT_FALSE(crash.contains("request"));
  EXPECT_EQ(crash["release"], "scribe_app@1.4.0+25");
  EXPECT_EQ(crash["environment"], "production");
  EXPECT_EQ(crash["exception"]["values"][0]["type"], "SocketError");
  EXPECT_EQ(crash["exception"]["values"][0]["value"], "Upload for [email] failed");
  EXPECT_FALSE(crash["exception"]["values"][0]["stacktrace"]["frames"].empty());
  // Log lines and the route change share one trail in the order they were recorded, which puts the
  // navigation entry at index 2.
  EXPECT_EQ(breadcrumbMessages(crash),
            (std::vector<QString>{QStringLiteral("Patients: opened [patient]"),
                                  QStringLiteral("Mail: [email] due [date]"),
                                  QStringLiteral("/home -> /settings")}));
  EXPECT_EQ(crash["breadcrumbs"]["values"][2]["category"], "navigation");
  EXPECT_EQ(events[1]["message"]["formatted"], "Saved [patient]");
  EXPECT_EQ(events[1]["level"], "warning");
  // Searching the whole event finds the name in any field, not just in the message that held it.
  EXPECT_FALSE(QString::fromStdString(events[1].dump()).contains(u"Müller"));
}

TEST_F(CrashReporterTest, EventsAfterSignOutCarryNoUser) {
  auto reporter = makeReporter(appOptions());
  setCrashReportUser(QStringLiteral("user-1"));
  // Both calls come after the reporter was built, so the user has to be looked up for an event and
  // not copied at construction.
  setCrashReportUser(std::nullopt);
  runTask(reporter->captureMessage(QStringLiteral("after sign-out"), QStringLiteral("info")));
  ASSERT_EQ(collector.events().size(), 1u);
  EXPECT_FALSE(collector.events().front().contains("user"));
}

TEST_F(CrashReporterTest, DropsClosedSocketNoiseWithoutSending) {
  auto reporter = makeReporter(appOptions());
  const CrashEvent noise = test::socketErrorEvent(
      QStringLiteral("The remote host closed the connection"), {test::runtimeLibraryFrame()});
  // The outcome is dropped, not failed: the event is discarded before any upload is tried.
  EXPECT_EQ(runTask(reporter->captureEvent(noise)), CrashSendOutcome::dropped);
  EXPECT_TRUE(collector.envelopes().isEmpty());
}

TEST_F(CrashReporterTest, KeepsTheLatestFiftyBreadcrumbs) {
  auto reporter = makeReporter(appOptions());
  for (int i = 0; i < 60; ++i) logInfo(QStringLiteral("line %1").arg(i));
  ASSERT_EQ(reporter->breadcrumbs().size(), 50u);
  runTask(reporter->captureMessage(QStringLiteral("now"), QStringLiteral("error")));
  const std::vector<QString> messages = breadcrumbMessages(collector.events().at(0));
  ASSERT_EQ(messages.size(), 50u);
  EXPECT_EQ(messages.front(), u"line 10");
  EXPECT_EQ(messages.back(), u"line 59");
}

TEST_F(CrashReporterTest, RespectsTheSampleRate) {
  // An event is sent when the draw is below the rate: at 0.5 a draw of 0.49 passes and 0.5 does
  // not. Because equality drops the event, a rate of 0 sends nothing even for a draw of 0.
  const struct {
    double rate;
    double draw;
    CrashSendOutcome expected;
  } cases[] = {{1.0, 0.999, CrashSendOutcome::sent},
               {0.5, 0.49, CrashSendOutcome::sent},
               {0.5, 0.5, CrashSendOutcome::dropped},
               {0.0, 0.0, CrashSendOutcome::dropped}};
  int sent = 0;
  for (const auto& c : cases) {
    CrashReportOptions options = appOptions();
    options.sampleRate = c.rate;
    // The lambda refers to the loop variable, which is valid because the reporter dies at the end
    // of the same pass.
    auto reporter = makeReporter(options, [&] { return c.draw; });
    EXPECT_EQ(runTask(reporter->captureMessage(QStringLiteral("m"), QStringLiteral("error"))),
              c.expected)
        << c.rate << " " << c.draw;
    if (c.expected == CrashSendOutcome::sent) ++sent;
  }
  // The collector outlives the reporters of the single cases, so its count is the sum over the
  // table, here 2.
  EXPECT_EQ(collector.envelopes().size(), sent);
}

TEST_F(CrashReporterTest, LogsAFailedSendAndKeepsWorking) {
  auto reporter = makeReporter(appOptions());
  logInfo(QStringLiteral("before"));
  collector.setFailureStatus(503);
  EXPECT_EQ(runTask(reporter->captureMessage(QStringLiteral("m"), QStringLiteral("error"))),
            CrashSendOutcome::failed);
  EXPECT_TRUE(log.contains(QStringLiteral("failed: Crash report upload answered HTTP 503")));

  // The same reporter is used again after the failure. The first entry of its trail must still be
  // the line logged before the failed upload.
  collector.setFailureStatus(std::nullopt);
  EXPECT_EQ(runTask(reporter->captureMessage(QStringLiteral("m"), QStringLiteral("error"))),
            CrashSendOutcome::sent);
  EXPECT_EQ(breadcrumbMessages(collector.events().at(0)).front(), u"before");
}

TEST_F(CrashReporterTest, RejectsAWrongKeyAtTheCollector) {
  CrashReportOptions options = appOptions();
  // Just the key is exchanged, so the upload still reaches this collector and is refused there
  // with 401.
  options.dsn = collector.dsn().replace(test::kCollectorKey, QString(32, u'a'));
  auto reporter = makeReporter(options);
  EXPECT_EQ(runTask(reporter->captureMessage(QStringLiteral("m"), QStringLiteral("error"))),
            CrashSendOutcome::failed);
  EXPECT_TRUE(log.contains(QStringLiteral("answered HTTP 401")));
  EXPECT_TRUE(collector.envelopes().isEmpty());
}

TEST_F(CrashReporterTest, AbortsAnUploadThatOutlivesItsTimeLimit) {
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  CrashReportOptions options = appOptions();
  options.dsn =
      QStringLiteral("http://%1@127.0.0.1:%2/42").arg(test::kCollectorKey).arg(silent.serverPort());
  auto reporter = makeReporter(options);
  auto outcome = reporter->captureMessage(QStringLiteral("m"), QStringLiteral("error"));
  // The connection proves that the upload is under way before the clock moves. Otherwise its limit
  // could start counting from the later time.
  ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingConnections(); }));
  // The socket is a child of the server. Declared after it, the pointer deletes the socket first,
  // which also takes it off the server's list of children.
  std::unique_ptr<QTcpSocket> connection(silent.nextPendingConnection());
  // The limit is 10000 ms, as the log line below shows: at 9999 ms the task is still open, and one
  // more millisecond ends it.
  clock.advance(CrashEnvelopeClient::kSendLimit - 1ms);
  EXPECT_FALSE(outcome.isReady());
  clock.advance(1ms);
  EXPECT_EQ(runTask(std::move(outcome)), CrashSendOutcome::failed);
  EXPECT_TRUE(log.contains(QStringLiteral("Crash report upload timed out after 10000 ms")));
  // The reporter has to close the connection too, not just give up waiting. The server's end
  // learns of that through the event loop, hence the wait.
  EXPECT_TRUE(
      test::waitUntil([&] { return connection->state() != QAbstractSocket::ConnectedState; }));
}

TEST_F(CrashReporterTest, TheGuardedZoneReportsAnEscapingError) {
  auto reporter = makeReporter(appOptions());
  // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
  // exception is therefore held in the task and surfaces inside runGuarded, not at the call of
  // failing().
  auto failing = []() -> QCoro::Task<> {
    throw StorageError(QStringLiteral("cannot read anna@example.org.json"));
    co_return;
  };
  // runGuarded answers false for a task that threw and true for one that finished, and only the
  // first leaves an event.
  EXPECT_FALSE(runTask(reporter->runGuarded(failing())));
  EXPECT_TRUE(runTask(reporter->runGuarded([]() -> QCoro::Task<> { co_return; }())));
  ASSERT_EQ(collector.events().size(), 1u);
  const Json event = collector.events().front();
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "StorageError");
  EXPECT_EQ(event["exception"]["values"][0]["value"], "cannot read [email]");
}

TEST_F(CrashReporterTest, WithoutADsnNothingIsSentAndTheLogHookIsRestored) {
  {
    // The block ends the reporter's life before the next log line, so that line shows whether the
    // earlier hook is back in place.
    CrashReportOptions options = configureCrashReporting(std::nullopt);
    EXPECT_TRUE(options.dsn.isEmpty());  // the build's default: reporting off
    auto reporter = makeReporter(options);
    EXPECT_FALSE(reporter->isEnabled());
    EXPECT_EQ(runTask(reporter->captureMessage(QStringLiteral("m"), QStringLiteral("error"))),
              CrashSendOutcome::disabled);
  }
  logInfo(QStringLiteral("after"));
  EXPECT_TRUE(log.contains(QStringLiteral("after")));
  EXPECT_EQ(CrashReporter::active(), nullptr);
}

}  // namespace
}  // namespace tirva
