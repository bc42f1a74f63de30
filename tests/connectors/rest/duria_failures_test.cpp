/*
 * Checks how failures of the Duria connection are turned into texts. HTTP replies with an error
 * status become an exception built from a prefix, the status, the title of an error page and, for
 * some codes, a hint. Failures below HTTP arrive as exception pointers and become a short kind
 * plus a longer message. Both are tested as plain functions on values made here, without a client
 * or a service.
 */
#include "app/connectors/rest/duria_failures.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct HttpErrorCase {
  int status;
  QString body;
  QString expected;
};

class DuriaHttpErrorTest : public testing::TestWithParam<HttpErrorCase> {};

// The prefix comes from the caller and the status follows in brackets. A title is added after a
// colon, a hint after a dash, and whatever is absent leaves no separator behind.
TEST_P(DuriaHttpErrorTest, NamesTheStatusTheDetailAndAHint) {
  const HttpErrorCase& c = GetParam();
  const DuriaException error =
      duriaHttpError(QStringLiteral("Duria login failed"), DuriaResponse{c.status, {}, c.body});
  EXPECT_EQ(error.message(), c.expected);
  EXPECT_EQ(error.statusCode(), c.status);
}

// The title is found whatever the case of its tags, and the blanks and line breaks around it are
// dropped. A blank title counts as none, and the text after it is not used in its place. Codes 401
// and 403 bring a hint, while 500 and 502 do not.
INSTANTIATE_TEST_SUITE_P(
    Answers, DuriaHttpErrorTest,
    testing::Values(
        HttpErrorCase{502,
                      QStringLiteral("<html><HEAD><TITLE>\n 502 Bad Gateway \n</TITLE></HEAD>"),
                      QStringLiteral("Duria login failed (502): 502 Bad Gateway")},
        HttpErrorCase{403,
                      {},
                      QStringLiteral("Duria login failed (403) - Application-Id prüfen (exakt + "
                                     "Großschreibung)")},
        // A reply body can echo the casefile sent: beyond an error page's title none of it
        // reaches the error, which logs and crash reports carry.
        HttpErrorCase{401, QStringLiteral("{\"error\":  \"Müller, Anna 01.02.1980\"}\n"),
                      QStringLiteral("Duria login failed (401) - Token ungültig/abgelaufen - bitte "
                                     "neu anmelden")},
        HttpErrorCase{500, QString(170, QLatin1Char('x')),
                      QStringLiteral("Duria login failed (500)")},
        HttpErrorCase{500, QStringLiteral("<title> </title>oops"),
                      QStringLiteral("Duria login failed (500)")}));

// The field messageStart is only the beginning of the expected message, so the advice that follows
// can be reworded without touching these cases.
struct FailureCase {
  TransportFailure failure;
  const char* kind;
  const char* messageStart;
};

class DuriaTransportFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(DuriaTransportFailureTest, ExplainsTheFailureToThePracticeAdministrator) {
  const FailureCase& c = GetParam();
  // The failure is passed as an exception pointer, so one function can sort different exception
  // types. Operation, address and time limit are handed in because the exception itself does not
  // carry them.
  const auto described = describeDuriaTransportFailure(
      std::make_exception_ptr(TransportError(c.failure, QStringLiteral("Qt text"))),
      QStringLiteral("login"), QStringLiteral("http://10.0.0.5:8080"), std::chrono::seconds(15));
  ASSERT_TRUE(described);
  EXPECT_EQ(described->kind, QString::fromLatin1(c.kind));
  EXPECT_TRUE(described->message.startsWith(QString::fromUtf8(c.messageStart)))
      << described->message.toStdString();
}

// Each failure has its own kind, a fixed word suited to searching the log, besides the message
// meant for people.
INSTANTIATE_TEST_SUITE_P(
    Failures, DuriaTransportFailureTest,
    testing::Values(
        FailureCase{TransportFailure::connectionRefused, "connection_refused",
                    "Duria connection was refused during login at http://10.0.0.5:8080. No "
                    "service accepted"},
        FailureCase{TransportFailure::hostNotFound, "host_not_found",
                    "Duria host lookup failed during login"},
        FailureCase{TransportFailure::tlsHandshake, "tls_handshake",
                    "Duria TLS handshake failed during login at http://10.0.0.5:8080."},
        FailureCase{TransportFailure::protocol, "http_protocol", "Duria HTTP protocol failed"},
        FailureCase{TransportFailure::clientFailure, "http_client", "Duria HTTP client failed"},
        FailureCase{TransportFailure::socketFailure, "socket_failure",
                    "Duria socket connection failed"}));

// A timeout is a different exception type from the transport failures above, yet it gets the same
// kind of description. The limit in the text is the one passed in: 15 seconds gives "after 15s.".
TEST(DuriaTransportFailureTest, ATimeOutNamesTheLimitAndOtherErrorsPassUnchanged) {
  const auto timeout = describeDuriaTransportFailure(
      std::make_exception_ptr(TimeoutError(QStringLiteral("x"))), QStringLiteral("refresh"),
      QStringLiteral("https://d:443"), std::chrono::seconds(15));
  ASSERT_TRUE(timeout);
  EXPECT_EQ(timeout->kind, QStringLiteral("timeout"));
  EXPECT_TRUE(timeout->message.startsWith(
      QStringLiteral("Duria request timed out during refresh at https://d:443 after 15s.")));
  // An error that is neither a timeout nor a transport failure gives an empty result, which leaves
  // the caller free to pass on the original exception.
  EXPECT_FALSE(describeDuriaTransportFailure(std::make_exception_ptr(std::runtime_error("x")),
                                             QStringLiteral("login"), {},
                                             std::chrono::seconds(15)));
}

}  // namespace
}  // namespace tirva
