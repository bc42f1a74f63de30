/*
 * Drives the DevTools client against a fake server on this machine, from the tab list over HTTP to
 * the tab's WebSocket and the evaluation answers. Network traffic needs the real event loop, which
 * runTask and waitUntil keep turning, while the client's time-outs hang on the manual clock and
 * fire only on advance. A test sets listBody or answer before the call that uses it, then reads
 * the result, the log and what the server recorded.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/browser/cdp_client.h"

#include "tests/support/fake_devtools_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::FakeDevToolsServer;
using test::runTask;
using test::waitUntil;

// Gives the message of the task's TirvaError; an exception of another kind passes through and
// fails the test. A task that succeeds gives "no failure", which matches none of the expected
// messages, so a missing error shows in the comparison.
QString failureOf(QCoro::Task<std::optional<Json>> task) {
  try {
    runTask(std::move(task));
  } catch (const TirvaError& error) {
    return error.message();
  }
  return QStringLiteral("no failure");
}

class CdpClientTest : public ::testing::Test {
protected:
  // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
  void connect() { ASSERT_TRUE(runTask(client.connectToTab("https://record.example/patient"))); }
  // The value is captured by copy because the server calls the lambda long after this returns. The
  // answer holds for each later request until it is replaced.
  void answerWith(const Json& value) {
    server.answer = [value](const Json& request) {
      return std::optional(FakeDevToolsServer::valueAnswer(request, value));
    };
  }

  // Declared first, so it exists before the other members are built and outlives them.
  test::LogCapture log;
  ManualClock clock;
  QNetworkAccessManager network;
  FakeDevToolsServer server;
  // Kept outside the client, so a test can start the numbering where it likes.
  CdpRequestIds ids;
  // Built from the members above, so it has to stay below them; that way it is also destroyed
  // before them.
  CdpClient client{clock, network, {QStringLiteral("127.0.0.1"), server.httpPort()}, ids};
};

TEST_F(CdpClientTest, ConnectsToTheFirstPageTabWhoseAddressContainsThePart) {
  // The first entry matches the address but is no page, the second is a page at another address,
  // and the last two both match, so the order in the list decides.
  server.listBody = toJsonBytes(
      Json::array({{{"type", "browser_ui"}, {"url", "https://record.example/patient/0"}},
                   server.pageTab("calendar", "https://record.example/calendar"),
                   server.pageTab("first", "https://record.example/patient/1", "Mustermann, Erika"),
                   server.pageTab("second", "https://record.example/patient/2")}));
  connect();
  EXPECT_TRUE(client.isConnected());
  // The server notes the connection on its own turn of the event loop, which may come after the
  // client has finished connecting.
  ASSERT_TRUE(waitUntil([&] { return server.connectedPaths.size() == 1; }));
  EXPECT_EQ(server.connectedPaths, QStringList{"/devtools/page/first"});
  // Tab titles and addresses can name the patient: the log has their lengths only.
  EXPECT_FALSE(log.contains("Mustermann"));
  EXPECT_FALSE(log.contains("record.example/patient"));
  // Counts all entries of the list, including the one that is no page.
  EXPECT_TRUE(log.contains("[CDP] Found 4 total tabs/windows"));
}

// A tab list that must not lead to a connection. The logged part names the reason, so a case
// cannot pass by being refused for a different one.
struct RefusedTabList {
  // Becomes part of the generated test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  int status;
  const char* body;  // "%1" is this server's debugger address of tab "A"
  const char* logged;
};

class CdpConnectFailureTest : public CdpClientTest,
                              public ::testing::WithParamInterface<RefusedTabList> {};

TEST_P(CdpConnectFailureTest, AnswersFalseAndStaysDisconnected) {
  const RefusedTabList& c = GetParam();
  server.listStatus = c.status;
  // Puts in the address of the running server, whose port is known only now. A body without %1
  // stays as it is.
  server.listBody = QString::fromUtf8(c.body).arg(server.socketUrl("A")).toUtf8();
  EXPECT_FALSE(runTask(client.connectToTab("https://record.example/patient")));
  EXPECT_FALSE(client.isConnected());
  EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged)));
  EXPECT_TRUE(log.contains("[CDP] Failed to connect to tab: "));
  // In the NoMatchingPage case the list offers this server's own address, so an empty list here
  // shows that the refusal came before a socket was opened.
  EXPECT_TRUE(server.connectedPaths.isEmpty());
}

// The cases fail at different stages: HTTP status, search for the tab, missing debugger address,
// debugger address elsewhere, and a body of the wrong shape. Both foreign addresses belong to a
// page that matches, which leaves the address as the only reason to refuse.
INSTANTIATE_TEST_SUITE_P(
    TabLists, CdpConnectFailureTest,
    ::testing::Values(
        RefusedTabList{"EndpointError", 500, "[]", "CDP endpoint not available on port"},
        RefusedTabList{
            "NoMatchingPage", 200,
            R"([{"type":"other","url":"https://record.example/patient","webSocketDebuggerUrl":"%1"}])",
            "[CDP] ERROR: No tab found containing URL: "},
        RefusedTabList{"NoDebuggerAddress", 200,
                       R"([{"type":"page","url":"https://record.example/patient"}])",
                       "No WebSocket URL available for tab"},
        RefusedTabList{"RemoteDebuggerAddress", 200,
                       R"([{"type":"page","url":"https://record.example/patient",
                            "webSocketDebuggerUrl":"ws://192.0.2.10:9222/devtools/page/A"}])",
                       "is not a local ws:// address"},
        RefusedTabList{"SecureSchemeElsewhere", 200,
                       R"([{"type":"page","url":"https://record.example/patient",
                            "webSocketDebuggerUrl":"wss://record.example/devtools/page/A"}])",
                       "is not a local ws:// address"},
        RefusedTabList{"NotAList", 200, R"({"tabs":[]})", "The tab list is not a JSON list"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CdpDebuggerAddressTest, OnlyLoopbackWebSocketAddressesAreAccepted) {
  EXPECT_TRUE(isLocalDebuggerAddress("ws://127.0.0.1:9222/devtools/page/A"));
  EXPECT_TRUE(isLocalDebuggerAddress("ws://localhost:9222/devtools/page/A"));
  EXPECT_TRUE(isLocalDebuggerAddress("ws://[::1]:9222/devtools/page/A"));
  // Begins like the loopback address but is a different host, so comparing the start of the text
  // would not do.
  EXPECT_FALSE(isLocalDebuggerAddress("ws://127.0.0.1.example:9222/devtools/page/A"));
  // Refused for its user part even though the host is loopback.
  EXPECT_FALSE(isLocalDebuggerAddress("ws://user@127.0.0.1:9222/devtools/page/A"));
  EXPECT_FALSE(isLocalDebuggerAddress("http://127.0.0.1:9222/devtools/page/A"));
  EXPECT_FALSE(isLocalDebuggerAddress("ws://10.0.0.2:9222/devtools/page/A"));
}

TEST_F(CdpClientTest, ATabListThatNeverArrivesEndsTheConnectAfterFiveSeconds) {
  server.stallList = true;
  auto connecting = client.connectToTab("https://record.example/patient");
  // One millisecond short of the limit. The last one reaches 5000 ms, and connectToTab turns the
  // time-out into false instead of throwing.
  clock.advance(4999ms);
  EXPECT_FALSE(connecting.isReady());
  clock.advance(1ms);
  EXPECT_FALSE(runTask(std::move(connecting)));
  EXPECT_TRUE(log.contains("Fetching the tab list timed out after 5000 ms"));
}

TEST_F(CdpClientTest, ANewerConnectReplacesOneThatIsStillUnderWay) {
  auto first = client.connectToTab("https://record.example/patient");
  auto second = client.connectToTab("https://record.example/patient");
  // The replaced call answers false, although the second one goes on to reach the same page.
  EXPECT_FALSE(runTask(std::move(first)));
  EXPECT_TRUE(runTask(std::move(second)));
  EXPECT_TRUE(client.isConnected());
  // An evaluation that works shows that the end of the first call did not tear down the second
  // one's connection.
  answerWith("still here");
  EXPECT_EQ(runTask(client.evaluate("1")), Json("still here"));

  // A disconnect overtakes a connect under way just as a newer connect does.
  auto dropped = client.connectToTab("https://record.example/patient");
  client.disconnect();
  EXPECT_FALSE(runTask(std::move(dropped)));
  EXPECT_FALSE(client.isConnected());
}

TEST_F(CdpClientTest, EvaluationAnswersByTheShapeOfTheProtocolResult) {
  connect();
  // The expression only selects the shape of the answer; the server runs no JavaScript.
  server.answer = [](const Json& request) {
    const std::string expression = request["params"]["expression"];
    if (expression == "undefined")
      return std::optional(FakeDevToolsServer::undefinedAnswer(request));
    if (expression == "fails")
      return std::optional(FakeDevToolsServer::errorAnswer(request, "boom"));
    // An exception in the page arrives as a successful protocol answer with exceptionDetails
    // beside the result, so it has to be looked for there and not under an error.
    if (expression == "throws")
      return std::optional(
          Json{{"id", request["id"]},
               {"result",
                {{"result", {{"type", "object"}}}, {"exceptionDetails", {{"text", "Uncaught"}}}}}});
    if (expression == "handle")
      return std::optional(
          Json{{"id", request["id"]}, {"result", {{"result", {{"type", "function"}}}}}});
    return std::optional(FakeDevToolsServer::valueAnswer(request, {{"answer", 42}}));
  };
  EXPECT_EQ(runTask(client.evaluate("undefined")), std::nullopt);
  EXPECT_EQ(runTask(client.evaluate("value")), (Json{{"answer", 42}}));
  // A function has a type but no value to unwrap, so the protocol's result object comes back
  // whole. For undefined the answer is an empty optional.
  EXPECT_EQ(runTask(client.evaluate("handle")), (Json{{"result", {{"type", "function"}}}}));
  EXPECT_EQ(failureOf(client.evaluate("fails")), "CDP Error: boom");
  EXPECT_TRUE(log.contains("[CDP] ERROR from Chrome: boom"));
  EXPECT_EQ(failureOf(client.evaluate("throws")), "JavaScript exception: Uncaught");
  // returnByValue makes Chrome send the value itself and not a handle to an object in the page.
  const Json sent = server.requests.front();
  EXPECT_EQ(sent["method"], "Runtime.evaluate");
  EXPECT_EQ(sent["params"]["returnByValue"], true);
}

TEST_F(CdpClientTest, AnUnansweredEvaluationTimesOutAfterFourSecondsAndALateAnswerIsIgnored) {
  connect();
  // An empty optional keeps the server silent, so the evaluation stays pending.
  server.answer = [](const Json&) { return std::optional<Json>(); };
  auto evaluation = client.evaluate("slow");
  // The request has to be at the server before time moves, as the late answer below is built from
  // it.
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
  clock.advance(3999ms);
  EXPECT_EQ(client.pendingEvaluationCount(), 1);
  clock.advance(1ms);
  EXPECT_EQ(failureOf(std::move(evaluation)), "Evaluation timeout after 4 seconds");
  EXPECT_EQ(client.pendingEvaluationCount(), 0);
  EXPECT_TRUE(log.contains("[CDP] ERROR: Evaluation timeout after 4 seconds (request ID: 1)"));

  // This answer carries the id of a request that is no longer pending, and the next message is not
  // JSON. Neither may harm the connection, which the evaluation after them confirms.
  server.sendToAll(toJsonText(FakeDevToolsServer::valueAnswer(server.requests.front(), 1)));
  server.sendToAll(QStringLiteral("not json"));
  answerWith("next");
  EXPECT_EQ(runTask(client.evaluate("next")), Json("next"));
  EXPECT_TRUE(log.contains("[CDP] Failed to parse message: "));
}

TEST_F(CdpClientTest, RequestIdsStartAgainAtOneAfterAMillion) {
  // Starts just below the end: the three evaluations get 999,999, then 1,000,000, then 1. A client
  // of its own is needed because the fixture's is tied to the other counter.
  CdpRequestIds nearTheEnd(999'999);
  CdpClient wrapping(clock, network, {QStringLiteral("127.0.0.1"), server.httpPort()}, nearTheEnd);
  ASSERT_TRUE(runTask(wrapping.connectToTab("https://record.example/patient")));
  answerWith(true);
  for (int i = 0; i < 3; ++i) runTask(wrapping.evaluate("1"));
  QList<int> sent;
  for (const Json& request : server.requests) sent << request["id"].get<int>();
  EXPECT_EQ(sent, (QList<int>{999'999, 1'000'000, 1}));
}

TEST_F(CdpClientTest, AnswersAreMatchedByIdNotByOrder) {
  connect();
  server.answer = [](const Json&) { return std::optional<Json>(); };
  auto first = client.evaluate("first");
  auto second = client.evaluate("second");
  // One WebSocket keeps messages in order, so requests[0] belongs to the first evaluation and
  // requests[1] to the second.
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 2; }));
  // Answered in reverse: a client that handed answers out by arrival would give "two" to the first
  // caller.
  server.sendToAll(toJsonText(FakeDevToolsServer::valueAnswer(server.requests[1], "two")));
  server.sendToAll(toJsonText(FakeDevToolsServer::valueAnswer(server.requests[0], "one")));
  EXPECT_EQ(runTask(std::move(second)), Json("two"));
  EXPECT_EQ(runTask(std::move(first)), Json("one"));
}

TEST_F(CdpClientTest, DisconnectingOrAClosedStreamFailsWhatIsPending) {
  connect();
  server.answer = [](const Json&) { return std::optional<Json>(); };
  auto pending = client.evaluate("waits");
  // The clock is never advanced here, so the pending evaluation has to be ended by the disconnect
  // itself and not by its time-out.
  client.disconnect();
  EXPECT_EQ(failureOf(std::move(pending)), "Connection closed");
  EXPECT_FALSE(client.isConnected());
  // An evaluation does not connect by itself; without a tab it fails at once.
  EXPECT_EQ(failureOf(client.evaluate("after")),
            "Not connected to any tab. Call connectToTab() first.");

  connect();
  auto cut = client.evaluate("waits");
  // Two, because the server's record still holds the request sent before the disconnect.
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 2; }));
  server.closeAll();
  EXPECT_EQ(failureOf(std::move(cut)), "Connection closed");
  EXPECT_FALSE(client.isConnected());  // the next use connects again
  EXPECT_TRUE(log.contains("[CDP] WebSocket stream closed"));
}

TEST_F(CdpClientTest, MarkerTextsNeverBecomePartOfAName) {
  connect();
  // One entry per selector, numbered from zero in the order given. Fields 1 and 2 carry marker
  // texts and field 3 is null, so only 0 and 4 are joined, with a single separator between them
  // and no gap for those left out.
  answerWith({{"field0", "Mustermann"},
              {"field1", "ERROR: Invalid selector"},
              {"field2", "[[X_EDITABLE_PENDING]]"},
              {"field3", nullptr},
              {"field4", "Erika"}});
  EXPECT_EQ(runTask(client.readPatientNameFields({"#a", "#b[", "#c", "#d", "#e"}, ", ")),
            QStringLiteral("Mustermann, Erika"));
  // The log gives the position of the selector, counted from zero: 1 is "#b[".
  EXPECT_TRUE(log.contains(
      "[CDP] Configuration error: patient name selector 1 is not a valid CSS selector"));
  EXPECT_TRUE(
      log.contains("[CDP] Configuration error: patient name field 2 is an "
                   "inline-editable field without a readable value"));
  EXPECT_FALSE(log.contains("Mustermann"));

  answerWith({{"field0", "ERROR: Invalid selector"}});
  // With no readable field, or no selector at all, the answer is an empty optional and not an
  // empty name.
  EXPECT_EQ(runTask(client.readPatientNameFields({"#b["}, " ")), std::nullopt);
  EXPECT_EQ(runTask(client.readPatientNameFields({}, " ")), std::nullopt);
}

TEST_F(CdpClientTest, ReadersAndClicksFailSoftlyOnUnexpectedAnswers) {
  // Not connected yet: a click answers false while readSelectors throws, so a caller has to deal
  // with both ways of failing.
  EXPECT_FALSE(runTask(client.clickTarget("text:Kontakt")));
  EXPECT_THROW(runTask(client.readSelectors({{"a", "#a"}})), TirvaError);
  connect();
  // A list, where the reader expects an object with one entry per name.
  answerWith(Json::array({"no", "object"}));
  EXPECT_THROW(runTask(client.readSelectors({{"a", "#a"}})), TirvaError);
  EXPECT_TRUE(log.contains("[CDP] Failed to get fields: Unexpected result type from evaluation"));
  // The same bad answer that makes readSelectors throw gives no name here.
  EXPECT_EQ(runTask(client.readPatientNameFields({"#a"}, " ")), std::nullopt);
  // Only the JSON value true counts as a click that was carried out; a text does not, whatever it
  // says.
  answerWith("yes");
  EXPECT_FALSE(runTask(client.clickTarget("#save")));
  answerWith(true);
  EXPECT_TRUE(runTask(client.clickTarget("#save")));
}

}  // namespace
}  // namespace tirva
