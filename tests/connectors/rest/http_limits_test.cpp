/*
 * Calls sendHttpRequest with different limits against scripted answers and checks the body or the
 * error that comes back. The service and the client share one manual clock, so time passes only
 * when a test advances it, while the bytes really travel over the loopback port.
 */
#include "app/platform/base/manual_clock.h"
#include "app/platform/http/http_request.h"
#include "devstack/practice/duria_service.h"

#include "tests/support/run_task.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

// The head and body limits of the HTTP client, against the practice system's stand-in.
namespace tirva::test {
namespace {

using devstack::ScriptedAnswer;

class HttpLimitsTest : public testing::Test {
protected:
  QCoro::Task<HttpResponse> send(HttpLimits limits) {
    HttpRequest request;
    request.url = service.baseUrl().resolved(QUrl(QStringLiteral("possible-topics")));
    return sendHttpRequest(network, clock, limits, request, QStringLiteral("Topics"));
  }

  ManualClock clock;
  QNetworkAccessManager network;
  devstack::DuriaService service{clock, QStringLiteral("u"), QStringLiteral("p")};
};

TEST_F(HttpLimitsTest, AnAnswerOverTheByteCapIsAbortedAsAClientFailure) {
  const QByteArray big(64 * 1024, 'x');
  // Scripted twice because the test sends two requests, one with a cap below the body's size and
  // one with a cap that fits.
  service.scriptAnswer(QStringLiteral("/possible-topics"), ScriptedAnswer{200, big, "text/plain"});
  service.scriptAnswer(QStringLiteral("/possible-topics"), ScriptedAnswer{200, big, "text/plain"});

  try {
    runTask(send({std::chrono::seconds(15), std::chrono::seconds(60), 1024}));
    FAIL() << "an oversized answer was taken";
  } catch (const TransportError& error) {
    EXPECT_EQ(error.failure(), TransportFailure::clientFailure);
    EXPECT_EQ(error.message(), QStringLiteral("Topics failed: the answer exceeds 1024 bytes"));
  }
  // The cap is inclusive: a body of 65536 bytes passes a cap of 65536.
  EXPECT_EQ(runTask(send({std::chrono::seconds(15), std::chrono::seconds(60), big.size()})).body,
            big);
}

TEST_F(HttpLimitsTest, NoHeadWithinItsLimitTimesOutWhateverTheBodyLimit) {
  service.scriptAnswer(QStringLiteral("/possible-topics"), ScriptedAnswer::unanswered());
  auto pending = send({std::chrono::seconds(15), std::chrono::minutes(10)});
  // The request has to be under way before the clock moves.
  ASSERT_TRUE(
      waitUntil([&] { return service.countRequests(QStringLiteral("/possible-topics")) == 1; }));

  // Exactly 15 seconds reach the limit for the head, while the ten minutes for the body are far
  // from over.
  clock.advance(std::chrono::seconds(15));

  EXPECT_THROW(runTask(std::move(pending)), TimeoutError);
}

}  // namespace
}  // namespace tirva::test
