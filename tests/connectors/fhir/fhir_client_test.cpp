/*
 * Checks the FHIR client against a scripted local service: the headers and paths of a patient
 * search and a bundle send, the rule for base addresses, the texts of errors, and when a send may
 * be repeated. The client sends only to the address stored in the secure store, so the fixture
 * saves the service's address before each test. Time comes from a ManualClock shared by service
 * and client, so a timeout needs no real waiting. Failures arrive as FhirException, and the
 * service's list of requests shows what really went out.
 */
#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/http/http_request.h"
#include "app/platform/storage/secure_store.h"
#include "devstack/practice/fhir_service.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

using devstack::ScriptedAnswer;

const QString kApiKey = QStringLiteral("api-key-praxis");

// The fourth entry has a string where a resource object belongs. It is sent along but not counted,
// so the four entries give a resource count of 3.
Json smallBundle() {
  return Json{{"resourceType", "Bundle"},
              {"type", "transaction"},
              {"entry",
               {{{"resource", {{"resourceType", "Observation"}}}},
                {{"resource", {{"resourceType", "Observation"}}}},
                {{"resource", {{"resourceType", "Condition"}}}},
                {{"resource", "kein Objekt"}}}}};
}

class FhirClientTest : public testing::Test {
protected:
  // Without a saved address the client would refuse each request before sending it.
  FhirClientTest() { saveAddress(service.baseAddress()); }
  void saveAddress(const QString& address) {
    runTask(FhirSecrets::saveTrustedHost(secrets, address));
  }
  T2medContext context(const QString& base) const {
    // The token has spaces around it on purpose; the search test expects it trimmed, as "Bearer
    // oauth-1".
    return {QStringLiteral("K-77"), base, QStringLiteral(" oauth-1 "), clock.now()};
  }
  T2medContext context() const { return context(service.baseAddress()); }
  // Port 0 lets the system pick a free port. The probe stops listening when the function returns,
  // so the address points to a port that was just free and refuses connections.
  static QString closedBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1/fhir").arg(probe.serverPort());
  }

  // The order matters: the service and the client use the clock, and the client uses the secrets,
  // so both must be built first and destroyed last.
  ManualClock clock;
  devstack::FhirService service{clock, kApiKey};
  MemorySecureStore secrets;
  FhirClient client{clock, secrets};
};

TEST_F(FhirClientTest, FindsThePatientOfTheContextWithTheRequiredHeaders) {
  // The patient is stored under "system|value", the form in which a FHIR search names an
  // identifier.
  service.addPatient(T2medCanonical::contextSystem() + QStringLiteral("|K-77"),
                     Json{{"resourceType", "Patient"}, {"id", "p1"}});

  // The saved address has no trailing slash, yet a context whose base ends in one must still match
  // it, and must not lead to a double slash in the path.
  for (const QString& base : {service.baseAddress(), service.baseAddress() + QLatin1Char('/')}) {
    const std::optional<Json> patient = runTask(client.searchPatient(kApiKey, context(base)));
    ASSERT_TRUE(patient) << base.toStdString();
    EXPECT_EQ(patient->at("id"), "p1");
  }
  const auto& request = service.requests().back();
  EXPECT_EQ(request.path, QStringLiteral("/fhir/Patient"));
  EXPECT_EQ(request.headers.value("x-api-key"), kApiKey.toUtf8());
  EXPECT_EQ(request.headers.value("prefer"), "return=OperationOutcome");
  EXPECT_EQ(request.headers.value("x-treatwarningaserror"), "true");
  EXPECT_EQ(request.headers.value("x-fhir-profile"),
            T2medCanonical::profile(QStringLiteral("FhirApiPatient")).toUtf8());
  EXPECT_EQ(request.headers.value("authorization"), "Bearer oauth-1");
}

// A search without a hit is a normal result and gives an empty optional; exceptions are kept for
// failed requests.
TEST_F(FhirClientTest, AnUnknownContextFindsNoPatient) {
  EXPECT_FALSE(runTask(client.searchPatient(kApiKey, context())));
}

TEST_F(FhirClientTest, TheBundleGoesToTheBaseAddressUnchanged) {
  LogCapture log;
  const FhirPostResult result =
      runTask(client.postBundle(kApiKey, smallBundle(), context(), false));

  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.resourceCount, 3);
  ASSERT_EQ(service.bundles().size(), 1U);
  EXPECT_EQ(service.requests().back().path, QStringLiteral("/fhir"));
  EXPECT_EQ(service.requests().back().headers.value("x-treatwarningaserror"), "false");
  // The profile header names the kind of resource searched for, so it is sent with the patient
  // search but not with a bundle.
  EXPECT_FALSE(service.requests().back().headers.contains("x-fhir-profile"));
  EXPECT_TRUE(log.contains(QStringLiteral(
      "FhirClient: POST bundle host=127.0.0.1 resources={Condition: 1, Observation: 2} bytes=")));
}

struct BaseCase {
  const char* base;
  const char* error;  // empty: accepted
};

class FhirBaseUrlTest : public testing::TestWithParam<BaseCase> {};

// checkBaseUrl returns nothing and throws on a bad address. If it returns although the case
// expects an error, the comparison with the empty string fails, so a missing exception is caught
// too.
TEST_P(FhirBaseUrlTest, OnlyHttpsOrLocalPlainHttpIsUsed) {
  const BaseCase& c = GetParam();
  try {
    FhirClient::checkBaseUrl(QString::fromUtf8(c.base));
    EXPECT_STREQ(c.error, "") << c.base;
  } catch (const FhirException& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8(c.error)) << c.base;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bases, FhirBaseUrlTest,
    testing::Values(
        BaseCase{"https://praxis.example.com/fhir", ""}, BaseCase{"http://localhost:8080/fhir", ""},
        BaseCase{"http://127.0.0.1/fhir", ""}, BaseCase{"http://[::1]:9000/fhir", ""},
        BaseCase{"http://t2med.local/fhir", ""},
        BaseCase{"http://192.168.1.20/fhir", "Plain HTTP is only allowed for localhost FHIR URLs."},
        BaseCase{"ftp://localhost/fhir", "Plain HTTP is only allowed for localhost FHIR URLs."},
        BaseCase{"/fhir", "FHIR base URL is invalid."}));

struct ErrorCase {
  int status;
  Json body;
  const char* expected;
};

class FhirRequestErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(FhirRequestErrorTest, NamesTheStatusAndTheFirstThreeIssues) {
  const ErrorCase& c = GetParam();
  HttpResponse response;
  response.status = c.status;
  // A null body in the table stands for an answer that is not JSON. The message must then still be
  // built from the status alone.
  response.body = c.body.is_null() ? QByteArray("<html>") : toJsonBytes(c.body);
  const FhirException error = FhirClient::requestError(response);
  EXPECT_EQ(error.message(), QString::fromUtf8(c.expected));
  EXPECT_EQ(error.statusCode(), c.status);
}

// The issues are added one by one, so that a single issue still gives an array with one element.
Json issues(std::initializer_list<Json> list) {
  Json issueList = Json::array();
  for (const Json& issue : list) issueList.push_back(issue);
  return Json{{"resourceType", "OperationOutcome"}, {"issue", issueList}};
}

// A 400 that mentions "kontext", in upper or lower case, is explained as an invalid context;
// another 400 is called formally invalid. In the 422 case the issues give "error: a", then "b"
// without a severity, then "warning" without a code; the fourth is cut off.
INSTANTIATE_TEST_SUITE_P(
    Statuses, FhirRequestErrorTest,
    testing::Values(
        ErrorCase{400, issues({{{"details", {{"text", "Unbekannter KONTEXT"}}}}}),
                  "FHIR request failed (400): T2Med context invalid. Re-open the patient from "
                  "T2Med."},
        ErrorCase{400, issues({{{"severity", "error"}, {"code", "invalid"}}}),
                  "FHIR request failed (400): FHIR resource is formally invalid. (error: invalid)"},
        ErrorCase{422,
                  issues({{{"severity", "error"}, {"code", "a"}},
                          {{"code", "b"}},
                          {{"severity", "warning"}},
                          {{"severity", "error"}, {"code", "d"}}}),
                  "FHIR request failed (422): FHIR processing failed. (error: a, b, warning)"},
        ErrorCase{403, nullptr, "FHIR request failed (403): FHIR API key missing or invalid."},
        ErrorCase{401, nullptr, "FHIR request failed (401): Unexpected T2Med FHIR response."},
        ErrorCase{503, nullptr, "FHIR request failed (503): FHIR API is not enabled in T2Med."}));

TEST_F(FhirClientTest, ARefusedConnectionIsTriedOnceMoreThenReported) {
  LogCapture log;
  const QString closed = closedBase();
  // The closed address must be the saved one, or the client would refuse it before trying to
  // connect.
  saveAddress(closed);
  try {
    runTask(client.postBundle(kApiKey, smallBundle(), context(closed), true));
    // This line is reached only if no exception was thrown, and then it ends the test as failed.
    FAIL() << "a bundle went to a closed port";
  } catch (const FhirException& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("FHIR connection failed: ")))
        << error.message().toStdString();
  }
  // A refused connection means that the server received nothing, so one more try cannot store the
  // bundle twice. Exactly one log line shows that it stays at one retry.
  EXPECT_EQ(
      log.lines().filter(QStringLiteral("Pre-send connection failure, retrying once.")).size(), 1);
}

// A context kept from a link whose address was saved then stays behind when the practice changes
// the saved address: the key goes only to the address saved now.
TEST_F(FhirClientTest, NothingGoesToAnAddressThatIsNotTheSavedOne) {
  // The patient exists, so a search that did go out would succeed and run into FAIL below.
  service.addPatient(T2medCanonical::contextSystem() + QStringLiteral("|K-77"),
                     Json{{"resourceType", "Patient"}, {"id", "p1"}});
  const QString refusal = QStringLiteral("FHIR base URL is not the saved T2Med address.");
  // Two states are tried: another address is saved, and none is saved. The context still names the
  // running service in both.
  for (const std::optional<QString>& saved :
       {std::optional<QString>(closedBase()), std::optional<QString>()}) {
    if (saved)
      saveAddress(*saved);
    else
      runTask(secrets.remove(FhirSecrets::kTrustedHost));
    try {
      runTask(client.searchPatient(kApiKey, context()));
      FAIL() << "a search went out";
    } catch (const FhirException& error) {
      EXPECT_EQ(error.message(), refusal);
    }
    try {
      runTask(client.postBundle(kApiKey, smallBundle(), context(), true));
      FAIL() << "a bundle went out";
    } catch (const FhirException& error) {
      EXPECT_EQ(error.message(), refusal);
    }
  }
  // Counted after both states and both calls: the error text alone would not prove that nothing
  // was sent.
  EXPECT_EQ(service.requests().size(), 0u);
}

TEST_F(FhirClientTest, ASendThatTimesOutIsNeverRepeated) {
  service.scriptAnswer(QStringLiteral("/fhir"), ScriptedAnswer::unanswered());
  // The send is started but not yet awaited, since it can end only after the clock has been moved.
  auto pending = client.postBundle(kApiKey, smallBundle(), context(), true);
  // The request must have arrived before time moves on; only then is this a send that the server
  // may already have processed.
  ASSERT_TRUE(waitUntil([&] { return service.countRequests(QStringLiteral("/fhir")) == 1; }));

  clock.advance(FhirClient::kTimeout);

  try {
    runTask(std::move(pending));
    FAIL() << "an unanswered send succeeded";
  } catch (const FhirException& error) {
    // The client cannot know whether the bundle was stored, so the message leaves the next step to
    // the user, and the count below shows that it did not send again.
    EXPECT_EQ(error.message(),
              QStringLiteral("FHIR send timed out. Check T2Med before sending again."));
  }
  EXPECT_EQ(service.countRequests(QStringLiteral("/fhir")), 1);
}

TEST_F(FhirClientTest, ARejectedBundleIsReportedWithItsIssues) {
  // Here the word stands in the issue's code and not in its details text; either place is enough
  // for the context message.
  service.scriptAnswer(QStringLiteral("/fhir"),
                       ScriptedAnswer::json(400, issues({{{"code", "kontext-unknown"}}})));
  try {
    runTask(client.postBundle(kApiKey, smallBundle(), context(), true));
    FAIL() << "a rejected bundle succeeded";
  } catch (const FhirException& error) {
    EXPECT_EQ(error.statusCode(), 400);
    EXPECT_TRUE(error.message().contains(QStringLiteral("T2Med context invalid.")));
  }
  // An answer from the server, even a refusal, is final. Only a connection that failed before
  // sending is tried again.
  EXPECT_EQ(service.countRequests(QStringLiteral("/fhir")), 1);
}

// A redirect would hand the key and the token (and for 307/308 the bundle) to the host it names:
// no request that carries them follows one, and the error names where it pointed.
TEST_F(FhirClientTest, ARedirectIsAnErrorThatNamesItsTargetAndIsNotFollowed) {
  devstack::FhirService elsewhere{clock, kApiKey};
  const QByteArray target = QUrl(elsewhere.baseAddress()).resolved(QUrl("Patient")).toEncoded();
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    service.scriptAnswer(QStringLiteral("/fhir/Patient"), ScriptedAnswer::redirect(status, target));
    service.scriptAnswer(QStringLiteral("/fhir"), ScriptedAnswer::redirect(status, target));
    const QString named = QStringLiteral("FHIR server redirected to 127.0.0.1;");
    try {
      runTask(client.searchPatient(kApiKey, context()));
      FAIL() << "a redirected search succeeded";
    } catch (const FhirException& error) {
      EXPECT_TRUE(error.message().startsWith(named)) << error.message().toStdString();
    }
    try {
      runTask(client.postBundle(kApiKey, smallBundle(), context(), true));
      FAIL() << "a redirected send succeeded";
    } catch (const FhirException& error) {
      EXPECT_TRUE(error.message().startsWith(named)) << error.message().toStdString();
    }
  }
  // Five statuses with one search and one send each make 10 requests, so nothing was retried
  // either.
  EXPECT_EQ(service.requests().size(), 10u);
  EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace tirva::test
