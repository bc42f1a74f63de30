// The report e-mail's request to the backend and the texts the doctor sees when it fails, against
// the backend's report stand-in on a loopback port.
#include "app/sendflow/report_email_service.h"
#include "app/platform/base/manual_clock.h"
#include "devstack/backend/report_sender_endpoint.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QHttpServer>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

const QString kSessionToken = QStringLiteral("session-token-1");
const QString kPatientEmail = QStringLiteral("eva.schmidt@example.de");

// Runs the service against a real HTTP server on the loopback interface. The order of the members
// matters: the endpoint is attached to the server before it listens, and is destroyed before the
// server is.
class ReportEmailServiceTest : public ::testing::Test {
protected:
  // The service gets this through a callback, so the port is read when the callback runs.
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

  ManualClock clock;
  QHttpServer backend;
  // Only the session's own token is valid: any other is answered 401 by the stand-in itself.
  devstack::ReportSenderEndpoint endpoint{
      backend, [](const QString& token) { return token == kSessionToken; }};
  // Port 0 lets the system choose a free port, so parallel runs do not collide. A result of 0
  // means listening failed, which each test checks first.
  quint16 port = backend.listen(QHostAddress::LocalHost, 0);
};

TEST_F(ReportEmailServiceTest, PostsTheAddressLanguageAndTrimmedDoctorAndAnswersThePassword) {
  ASSERT_NE(port, 0);
  ReportEmailService service(
      clock, []() -> QCoro::Task<std::optional<QString>> { co_return kSessionToken; },
      [this] { return base(); });
  // The doctor's name is passed with two spaces before it and one after; the expected body below
  // holds it without them.
  const QString password = runTask(
      service.send(QStringLiteral("17"), kPatientEmail, QStringLiteral("  Dr. Weber "), "de"));

  ASSERT_EQ(endpoint.passwords().size(), 1u);
  EXPECT_EQ(password, endpoint.passwords()[0]);
  ASSERT_EQ(endpoint.requests().size(), 1u);
  EXPECT_EQ(endpoint.requests()[0].patientId, QStringLiteral("17"));
  // The body is compared as a whole, so an additional field fails the test too. The patient id is
  // not part of it and is checked separately.
  EXPECT_EQ(
      endpoint.requests()[0].body,
      (Json{{"patient_email", kPatientEmail}, {"language", "de"}, {"doctor_name", "Dr. Weber"}}));
}

struct ReportFailureCase {
  const char* name;
  const char* patientId;
  const char* email;
  // Both a missing token and an empty one must end in "Not authenticated" without a request.
  std::optional<QString> token;
  // The stand-in's answer instead of a password; status 0: it answers as it would.
  int status = 0;
  // Only used when status is not 0.
  QByteArray body;
  bool reachable = true;  // false: nothing listens at the backend's address
  const char* message;
  bool recorded;  // the stand-in recorded the request
};

TEST_F(ReportEmailServiceTest, EachFailureThrowsTheTextTheDoctorSees) {
  ASSERT_NE(port, 0);
  // The first cases fail before a request is recorded, the later ones on the scripted answer. A
  // 200 that is not JSON gives the network error text, while valid JSON without a usable password,
  // such as an array or a number, gives "Server returned no password". The 500 case returns the
  // patient's address in its body, which gives the log check below something to find.
  const ReportFailureCase cases[] = {
      {"no patient id",
       "",
       "eva@example.de",
       kSessionToken,
       0,
       {},
       true,
       "Patient ID is required",
       false},
      {"no e-mail", "17", "", kSessionToken, 0, {}, true, "Patient email is required", false},
      {"no token", "17", "eva@example.de", std::nullopt, 0, {}, true, "Not authenticated", false},
      {"empty token", "17", "eva@example.de", QString(), 0, {}, true, "Not authenticated", false},
      {"unreachable",
       "17",
       "eva@example.de",
       kSessionToken,
       0,
       {},
       false,
       "Network error: Unable to reach server",
       false},
      // Refused by the stand-in's token check before it records the request.
      {"expired token",
       "17",
       "eva@example.de",
       QStringLiteral("expired"),
       0,
       {},
       true,
       "Authentication expired. Please log in again.",
       false},
      {"401", "17", "eva@example.de", kSessionToken, 401, "{}", true,
       "Authentication expired. Please log in again.", true},
      {"404", "17", "eva@example.de", kSessionToken, 404, R"({"detail":"not found"})", true,
       "Patient not found or no data available.", true},
      {"500", "17", "eva@example.de", kSessionToken, 500, "eva@example.de", true,
       "Server error: 500", true},
      {"403", "17", "eva@example.de", kSessionToken, 403, "{}", true, "Server error: 403", true},
      {"no password", "17", "eva@example.de", kSessionToken, 200, "{}", true,
       "Server returned no password", true},
      {"empty password", "17", "eva@example.de", kSessionToken, 200, R"({"password":""})", true,
       "Server returned no password", true},
      {"password no text", "17", "eva@example.de", kSessionToken, 200, R"({"password":4711})", true,
       "Server returned no password", true},
      {"answer no object", "17", "eva@example.de", kSessionToken, 200, R"(["K7"])", true,
       "Server returned no password", true},
      {"200 no JSON", "17", "eva@example.de", kSessionToken, 200, "<html>ok</html>", true,
       "Network error: Unable to reach server", true},
  };
  for (const ReportFailureCase& each : cases) {
    // The endpoint is shared by all cases and keeps its requests, so each case is judged by the
    // increase alone.
    const std::size_t requestsBefore = endpoint.requests().size();
    // Each scripted case also expects its request to be recorded, so the answer is used up within
    // the case and does not carry over to the next.
    if (each.status != 0) endpoint.scriptNextAnswer(each.status, each.body);
    const std::optional<QString> token = each.token;
    const QString address = each.reachable ? base() : QStringLiteral("http://127.0.0.1:9");
    // A new service for each case, with the case's own token and address captured by value.
    ReportEmailService service(
        clock, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; },
        [address] { return address; });
    // Starts empty for each case, so a line found below belongs to this send.
    test::LogCapture log;
    try {
      runTask(service.send(QString::fromUtf8(each.patientId), QString::fromUtf8(each.email),
                           QStringLiteral("Dr. Weber"), QStringLiteral("de")));
      // Reached only when send() returned normally. An exception of another type is not caught
      // here and ends the whole test.
      ADD_FAILURE() << each.name << ": no error";
    } catch (const ReportEmailError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(each.message)) << each.name;
    }
    // The expired token adds 0 because the token check refuses it first; the scripted 401 adds 1
    // although the doctor sees the same text.
    EXPECT_EQ(endpoint.requests().size() - requestsBefore, each.recorded ? 1u : 0u) << each.name;
    // The answer may echo the address: no line carries it.
    for (const QString& line : log.lines())
      EXPECT_FALSE(line.contains(QStringLiteral("eva@example.de"))) << each.name;
  }
}

}  // namespace
}  // namespace tirva
