/*
 * Checks the Duria client's handling of logins, tokens and requests against a scripted local
 * service. A login puts user, password and both tokens into the secrets; requests then carry the
 * access token, and an old or rejected one leads to a refresh and, if that fails, to a new login
 * with the stored password. The secrets and the clock outlive a single client, so a test can build
 * a second one on the same state. Time moves only where a test advances the clock, which therefore
 * has to wait until the request concerned is under way.
 */
#include "app/connectors/rest/duria_exception.h"

#include "tests/connectors/rest/duria_fixture.h"
#include "tests/support/log_capture.h"

#include <QTcpServer>

namespace tirva::test {
namespace {

using devstack::ScriptedAnswer;

const QString kClientCasefile = QStringLiteral("/write-casefile");

// The content does not matter to the tests that use it; they look at status codes and at how often
// the body was sent.
Json casefileBody() {
  return Json{{"patient_id", "4711"}, {"text", "Befund"}};
}

class DuriaClientTest : public DuriaFixture {};

TEST_F(DuriaClientTest, LoggingInStoresTheLoginAndBothTokens) {
  runTask(client.login(kDuriaUser, kDuriaPassword));

  const auto& login = service.requests().back();
  EXPECT_EQ(login.path, QStringLiteral("/login"));
  // Basic authentication is the Base64 form of user, colon and password, here taken from their
  // UTF-8 bytes.
  EXPECT_EQ(login.headers.value("authorization"),
            "Basic " + (kDuriaUser + QLatin1Char(':') + kDuriaPassword).toUtf8().toBase64());
  EXPECT_EQ(login.headers.value("x-applicationid"), kApplicationId.toUtf8());
  EXPECT_EQ(login.headers.value("x-praxis"), "PRAX1");
  // User and password are kept besides the tokens, because they are the fallback once a refresh is
  // turned down.
  EXPECT_EQ(secret(DuriaClient::kUsernameKey), kDuriaUser);
  EXPECT_EQ(secret(DuriaClient::kPasswordKey), kDuriaPassword);
  EXPECT_EQ(secret(DuriaClient::kAccessTokenKey), QStringLiteral("access-1"));
  EXPECT_EQ(secret(DuriaClient::kRefreshTokenKey), QStringLiteral("refresh-1"));
}

TEST_F(DuriaClientTest, AFailedLoginLeavesTheStoredLoginAlone) {
  storeLogin();
  try {
    // The password given here differs from the stored one. If the client saved it before the
    // service had accepted it, the check of the stored password below would fail.
    runTask(client.login(kDuriaUser, QStringLiteral("falsch")));
    FAIL() << "login with a wrong password succeeded";
  } catch (const DuriaException& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Duria login failed (401)")));
    EXPECT_EQ(error.statusCode(), 401);
  }
  EXPECT_EQ(secret(DuriaClient::kPasswordKey), kDuriaPassword);
  EXPECT_FALSE(secret(DuriaClient::kAccessTokenKey));
}

// A case expects either a stored token or an error. Where a token is expected, the error text is
// unused and left empty.
struct LoginAnswerCase {
  const char* answer;
  std::optional<const char*> storedToken;  // none: the login fails with `error`
  const char* error;
};

class DuriaLoginAnswerTest : public DuriaFixture,
                             public testing::WithParamInterface<LoginAnswerCase> {};

// The case with an empty access_token and a filled token shows the rule: the key that is present
// first decides, even when its value is empty, and there is no move on to the next key. Token
// values are trimmed, so " t-1 " is stored as "t-1".
TEST_P(DuriaLoginAnswerTest, TheFirstPresentTokenKeyDecides) {
  const LoginAnswerCase& c = GetParam();
  service.scriptAnswer(QStringLiteral("/login"),
                       ScriptedAnswer{200, QByteArray(c.answer), "application/json"});
  try {
    runTask(client.login(kDuriaUser, kDuriaPassword));
    ASSERT_TRUE(c.storedToken) << "accepted " << c.answer;
    EXPECT_EQ(secret(DuriaClient::kAccessTokenKey), QString::fromUtf8(*c.storedToken));
  } catch (const DuriaException& error) {
    ASSERT_FALSE(c.storedToken) << error.message().toStdString();
    EXPECT_EQ(error.message(), QString::fromUtf8(c.error));
    // A reply without a usable token counts as a failed login although its status is 200, so the
    // user name must not be stored either.
    EXPECT_FALSE(secret(DuriaClient::kUsernameKey));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DuriaLoginAnswerTest,
    testing::Values(LoginAnswerCase{R"({"token":" t-1 "})", "t-1", ""},
                    LoginAnswerCase{R"({"accessToken":"t-2","refreshToken":"r-2"})", "t-2", ""},
                    LoginAnswerCase{R"({"access_token":"","token":"t-3"})", std::nullopt,
                                    "Duria login returned no access token."},
                    LoginAnswerCase{R"(["access_token"])", std::nullopt,
                                    "Duria response was not a JSON object."},
                    LoginAnswerCase{"", std::nullopt, "Duria response was not a JSON object."}));

TEST_F(DuriaClientTest, ARequestSendsTheBearerTokenAndTheEncodedBody) {
  // The text encoding is part of the settings given at construction, so this test needs a client
  // of its own.
  DuriaClient latin1Client{settings(DuriaTextEncoding::latin1), secrets, clock};
  runTask(latin1Client.login(kDuriaUser, kDuriaPassword));

  const DuriaResponse response = runTask(
      latin1Client.request("POST", QStringLiteral("write-casefile"), Json{{"text", "Übelkeit"}}));

  EXPECT_EQ(response.status, 200);
  const auto& sent = service.requests().back();
  EXPECT_EQ(sent.headers.value("authorization"), "Bearer access-1");
  EXPECT_EQ(sent.headers.value("content-type"), "application/json; charset=iso-8859-1");
  EXPECT_EQ(sent.headers.value("accept"), "application/json");
  // In Latin-1 the Ü is the single byte DC, matching the charset named in the content type. The
  // literal is split so that the b after it is not read as another hex digit.
  EXPECT_EQ(sent.body,
            "{\"text\":\"\xDC"
            "belkeit\"}");
}

TEST_F(DuriaClientTest, AFreshClientRefreshesAStoredTokenBeforeItsFirstRequest) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  // The new client finds the tokens in the shared secrets but did not obtain them itself. It
  // refreshes before sending, so its request carries access-2, not the stored access-1.
  DuriaClient fresh{settings(), secrets, clock};

  runTask(fresh.request("GET", QStringLiteral("possible-topics")));

  EXPECT_EQ(service.countRequests(QStringLiteral("/refresh")), 1);
  EXPECT_EQ(service.requests().back().headers.value("authorization"), "Bearer access-2");
}

TEST_F(DuriaClientTest, ATokenOlderThanTwoHoursIsRefreshedFirst) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  runTask(client.request("GET", QStringLiteral("possible-topics")));
  EXPECT_EQ(service.countRequests(QStringLiteral("/refresh")), 0);

  // Exactly two hours already count as too old. The request before this one shows that a fresh
  // token is used without a refresh.
  clock.advance(std::chrono::hours(2));
  runTask(client.request("GET", QStringLiteral("possible-topics")));

  EXPECT_EQ(service.countRequests(QStringLiteral("/refresh")), 1);
}

TEST_F(DuriaClientTest, A401CuredByARefreshIsSentExactlyTwice) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  // The service now rejects the token while the client still takes it for valid. The first write
  // gets a 401, one refresh follows, and the same write is sent again, which makes two writes in
  // all.
  service.expireAccessTokens();

  const DuriaResponse response =
      runTask(client.request("POST", QStringLiteral("write-casefile"), casefileBody()));

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(service.countRequests(kClientCasefile), 2);
  EXPECT_EQ(service.countRequests(QStringLiteral("/refresh")), 1);
}

TEST_F(DuriaClientTest, ASecond401ComesBackToTheCaller) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  // Both the first write and its repetition are rejected. The second 401 is returned as a normal
  // response, not thrown, and there is no third attempt that could turn into a loop.
  service.scriptAnswer(kClientCasefile, ScriptedAnswer::json(401, Json::object()));
  service.scriptAnswer(kClientCasefile, ScriptedAnswer::json(401, Json::object()));

  const DuriaResponse response =
      runTask(client.request("POST", QStringLiteral("write-casefile"), casefileBody()));

  EXPECT_EQ(response.status, 401);
  EXPECT_EQ(service.countRequests(kClientCasefile), 2);
}

TEST_F(DuriaClientTest, ParallelRequestsShareOneReauthentication) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  service.expireAccessTokens();
  // The delayed answer keeps the refresh open, so the second request meets its 401 while the first
  // one's refresh is still running.
  service.scriptAnswer(QStringLiteral("/refresh"),
                       ScriptedAnswer::defaultLater(std::chrono::seconds(1)));
  LogCapture log;

  // The tasks start when they are created, not when they are awaited, so both requests are under
  // way before either result is collected.
  auto first = client.request("POST", QStringLiteral("write-casefile"), casefileBody());
  auto second = client.request("POST", QStringLiteral("write-casefile"), casefileBody());
  // Both rejections are in while the refresh still waits for its answer.
  ASSERT_TRUE(waitUntil([&] {
    // The log is the sign that the client itself has handled both rejections; the service's
    // request count would only show that the requests had arrived.
    return log.lines()
               .filter(QStringLiteral("operation=write-casefile"))
               .filter(QStringLiteral("status=401"))
               .size() == 2;
  }));
  ASSERT_TRUE(waitForRequests(QStringLiteral("/refresh"), 1));
  // The delay is measured on this clock, so it is advanced only after the refresh has reached the
  // service. Otherwise the second could pass before the delay had begun.
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(runTask(std::move(first)).status, 200);
  EXPECT_EQ(runTask(std::move(second)).status, 200);

  EXPECT_EQ(service.countRequests(QStringLiteral("/refresh")), 1);
  // Two rejected writes and one repetition of each make four, while both share the single refresh
  // counted above.
  EXPECT_EQ(service.countRequests(kClientCasefile), 4);
}

TEST_F(DuriaClientTest, AFailedRefreshFallsBackToTheStoredLogin) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  service.expireAccessTokens();
  // With the refresh token rejected as well, only the stored login is left. The expected count of
  // two is the login at the start plus this fallback.
  service.expireRefreshTokens();
  LogCapture log;

  EXPECT_EQ(runTask(client.request("GET", QStringLiteral("possible-topics"))).status, 200);

  EXPECT_EQ(service.countRequests(QStringLiteral("/login")), 2);
  EXPECT_TRUE(log.contains(QStringLiteral("DuriaClient: refresh failed, trying stored login: ")));
  // The password is searched for in trimmed form, so it is also found if it was logged without
  // surrounding blanks. The prefix "access-" matches the service's access tokens whatever their
  // number.
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(kDuriaPassword.trimmed())) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("access-"))) << line.toStdString();
  }
}

TEST_F(DuriaClientTest, WithoutAStoredLoginNothingIsSent) {
  LogCapture log;
  // A user name without a password is not a usable login. The request must fail before anything
  // goes out, and the log says which part was missing.
  runTask(secrets.write(DuriaClient::kUsernameKey, kDuriaUser));
  try {
    runTask(client.request("POST", QStringLiteral("write-casefile"), casefileBody()));
    FAIL() << "sent without a login";
  } catch (const DuriaException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Not authenticated with Duria."));
  }
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(
      log.contains(QStringLiteral("DuriaCredentials: secure storage had no usable password")));
}

TEST_F(DuriaClientTest, PlainHttpToAPublicHostIsRefusedBeforeAnythingIsSent) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  DuriaClientSettings publicHost = settings();
  publicHost.baseUrl = QStringLiteral("http://8.8.8.8:%1/").arg(service.baseUrl().port());
  DuriaClient remote{publicHost, secrets, clock};
  // Counted after the valid login, so its request is not mistaken for one of the refused calls.
  // That login also rules out missing credentials as the reason for the refusal.
  const std::size_t before = service.requests().size();

  EXPECT_THROW(runTask(remote.request("GET", QStringLiteral("possible-topics"))), DuriaException);
  EXPECT_THROW(runTask(remote.login(kDuriaUser, kDuriaPassword)), DuriaException);
  EXPECT_EQ(service.requests().size(), before);
}

TEST_F(DuriaClientTest, AClosedPortIsReportedAsARefusedConnection) {
  // Listening on port 0 lets the system choose a free port. Once the probe is closed, nothing
  // listens there, and a connection attempt is refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = probe.serverPort();
  probe.close();
  DuriaClientSettings closed = settings();
  closed.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
  DuriaClient offline{closed, secrets, clock};
  LogCapture log;

  try {
    runTask(offline.login(kDuriaUser, kDuriaPassword));
    FAIL() << "login over a closed port succeeded";
  } catch (const DuriaException& error) {
    EXPECT_TRUE(error.message().startsWith(
        QStringLiteral("Duria connection was refused during login at http://127.0.0.1:%1.")
            .arg(closedPort)))
        << error.message().toStdString();
    EXPECT_EQ(error.operation(), QStringLiteral("login"));
  }
  EXPECT_TRUE(log.contains(QStringLiteral("DuriaClient: request-failed operation=login method=POST "
                                          "endpoint=http://127.0.0.1:%1 kind=connection_refused")
                               .arg(closedPort)));
}

TEST_F(DuriaClientTest, AServiceThatSendsNoHeadWithinFifteenSecondsTimesOut) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  service.scriptAnswer(kClientCasefile, ScriptedAnswer::unanswered());
  auto pending = client.request("POST", QStringLiteral("write-casefile"), casefileBody());
  // The clock may move only once the request has arrived; advanced earlier, the time limit might
  // not have started and the task would stay pending.
  ASSERT_TRUE(waitForRequests(kClientCasefile, 1));

  clock.advance(DuriaClient::kTimeout);

  try {
    runTask(std::move(pending));
    FAIL() << "an unanswered request succeeded";
  } catch (const DuriaException& error) {
    EXPECT_TRUE(error.message().startsWith(
        QStringLiteral("Duria request timed out during write-casefile at ")));
  }
}

TEST_F(DuriaClientTest, TheResponseBodyIsReadInTheCharsetItNames) {
  runTask(client.login(kDuriaUser, kDuriaPassword));
  // The first answer names no charset, and its byte E4 must be read as Latin-1; the second names
  // UTF-8 and spells the same letter as C3 A4. Both have to give the same text, so neither
  // encoding can be assumed for all replies.
  service.scriptAnswer(QStringLiteral("/possible-topics"),
                       ScriptedAnswer{200, "[\"\xE4\"]", "application/json"});
  service.scriptAnswer(QStringLiteral("/possible-topics"),
                       ScriptedAnswer{200, "[\"\xC3\xA4\"]", "application/json; charset=UTF-8"});

  EXPECT_EQ(runTask(client.request("GET", QStringLiteral("possible-topics"))).body,
            QStringLiteral("[\"ä\"]"));
  EXPECT_EQ(runTask(client.request("GET", QStringLiteral("possible-topics"))).body,
            QStringLiteral("[\"ä\"]"));
}

}  // namespace
}  // namespace tirva::test
