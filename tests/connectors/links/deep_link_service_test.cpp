#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/connectors/links/tirva_deep_link_service.h"
#include "app/core/language_state.h"
#include "app/patients/screen_context.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"
#include "devstack/practice/duria_service.h"
#include "devstack/practice/fhir_service.h"
#include "devstack/practice/self_signed_tls.h"

#include "app/ui/toast_sink.h"
#include "tests/recording/screen_doubles.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

using devstack::ScriptedAnswer;

const QString kApiKey = QStringLiteral("api-key-praxis");

QString percent(const QString& text) {
  return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

class LinkToasts final : public ToastSink {
public:
  // The last argument is dropped, so the tests compare only kind, title and text.
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  QList<test::ShownToast> shown;
};

// One link's handling against the FHIR stand-in over https with a certificate made for this
// run, and the casefile system's stand-in; the import only records what it was given.
class DeepLinkServiceTest : public testing::Test {
protected:
  DeepLinkServiceTest() {
    navigation.route = Route{QStringLiteral("/home"), {}, 1};
    screen.attach(toasts, *language);
    runTask(FhirSecrets::saveTrustedHost(secrets, fhir.baseAddress()));
  }
  // Both values go in through one arg call, which replaces the markers in a single pass, so a
  // percent sequence inside a value is not taken for a marker.
  QString fhirLink(const QString& kontextId = QStringLiteral("K-77")) const {
    return QStringLiteral("tirva://t2med?kontextId=%1&fhirBasisUrl=%2&oAuthToken=tok-1")
        .arg(kontextId, percent(fhir.baseAddress()));
  }
  // Files the patient under "system|K-77", the search term that belongs to the default kontextId
  // of fhirLink, so the default link finds p-9.
  void addFhirPatient() {
    fhir.addPatient(T2medCanonical::contextSystem() + QStringLiteral("|K-77"),
                    Json{{"resourceType", "Patient"},
                         {"id", "p-9"},
                         {"birthDate", "1980-05-04"},
                         {"name", Json::array({{{"family", "Müller"}, {"given", {"Anna"}}}})}});
  }
  // Builds a new service for the link, so whatever outlasts the call sits in the fixture's
  // members, where the tests read it.
  void process(const QString& link) {
    TirvaDeepLinkService service(
        {clock, secrets, preferences, contexts, screen, [this] {
           // The captured pointer lives in the closure and not in the coroutine's frame, so the
           // closure must outlive the task it returns. The identifier is recorded before the
           // outcome is chosen, so a failing import shows up in the list as well.
           return [this](QString identifier) -> QCoro::Task<PatientImportResult> {
             imported << identifier;
             co_return importSucceeds ? PatientImportResult::succeeded(QStringLiteral("p-9"))
                                      : PatientImportResult::failed(QStringLiteral("x"));
           };
         }});
    runTask(service.process(link));
  }

  // Declaration order matters: the preferences file and the certificate are placed in this folder,
  // the language is read from the preferences, and the screen is built on the navigation.
  TempFolder folder;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  MemorySecureStore secrets;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  OneRouteNavigation navigation;
  LinkToasts toasts;
  ScreenContext screen{navigation};
  T2medContextStore contexts{clock};
  devstack::FhirService fhir{clock, kApiKey, devstack::makeSelfSignedTls(folder.path())};
  QStringList imported;
  bool importSucceeds = true;
};

TEST_F(DeepLinkServiceTest, AFhirLinkFindsThePatientOpensItAndKeepsTheContext) {
  runTask(FhirSecrets::saveApiKey(secrets, kApiKey));
  addFhirPatient();
  // Has to exist before the link is processed, since the checks at the end read the lines logged
  // during it.
  LogCapture log;

  process(fhirLink());

  // Stops the test if there was no search, because the next line takes the first request without
  // checking for an empty list.
  ASSERT_EQ(fhir.countRequests(QStringLiteral("/fhir/Patient")), 1);
  const auto& search = fhir.requests().front();
  EXPECT_EQ(search.headers.value("x-api-key"), kApiKey.toUtf8());
  EXPECT_EQ(search.headers.value("authorization"), "Bearer tok-1");
  EXPECT_EQ(search.headers.value("x-fhir-profile"),
            T2medCanonical::profile(QStringLiteral("FhirApiPatient")).toUtf8());
  EXPECT_EQ(search.headers.value("x-treatwarningaserror"), "true");
  // The parts are family name, given name, birth date and patient id; the record's 1980-05-04
  // arrives as 04.05.1980.
  EXPECT_EQ(imported, QStringList{QStringLiteral("Müller | Anna | 04.05.1980 | p-9")});
  // The context is filed under the patient id p-9, not under the link's kontextId K-77, so a later
  // export can look it up by patient.
  const std::optional<T2medContext> kept = contexts.getValid(QStringLiteral("p-9"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->kontextId, QStringLiteral("K-77"));
  EXPECT_TRUE(toasts.shown.isEmpty()) << testing::PrintToString(toasts.shown);
  // The patient's name must not appear in the log, even though the search and the import both
  // handle it.
  EXPECT_TRUE(log.lines().filter(QStringLiteral("Müller")).isEmpty());
  EXPECT_TRUE(log.lines().filter(QStringLiteral("Accepting local T2Med certificate")).size() >= 1);
}

// The three flags say which preconditions hold; a row switches off just one, so its toast can be
// traced to that cause.
struct FhirFailureCase {
  const char* name;
  bool apiKey;
  bool patient;
  bool importSucceeds;
  const char* toast;
};

class DeepLinkFhirFailureTest : public DeepLinkServiceTest,
                                public testing::WithParamInterface<FhirFailureCase> {};

TEST_P(DeepLinkFhirFailureTest, EndsInOneToastUnderTheFhirTitleAndKeepsNoContext) {
  const FhirFailureCase& c = GetParam();
  if (c.apiKey) runTask(FhirSecrets::saveApiKey(secrets, kApiKey));
  if (c.patient) addFhirPatient();
  importSucceeds = c.importSucceeds;

  process(fhirLink());

  // Comparing the whole list also rules out a second toast.
  EXPECT_EQ(toasts.shown, (QList<test::ShownToast>{{"error", "T2Med FHIR", c.toast}}));
  // In the ImportFailed row the patient has been found by then, so finding the patient is not
  // enough for a context to remain.
  EXPECT_FALSE(contexts.latestValid());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DeepLinkFhirFailureTest,
    testing::Values(FhirFailureCase{"NoApiKey", false, true, true,
                                    "T2Med API key missing. Add it in API settings."},
                    FhirFailureCase{"UnknownContext", true, false, true,
                                    "T2Med context invalid. Re-open the patient from T2Med."},
                    FhirFailureCase{"ImportFailed", true, true, false,
                                    "FHIR patient could not be opened."}),
    [](const auto& info) { return std::string(info.param.name); });

// The first link lacks patient_id and the second names an address other than the saved one.
// Neither yields a usable request, yet the toast's title still has to follow the system named in
// the link.
TEST_F(DeepLinkServiceTest, ALinkThatCannotBeReadIsAnsweredUnderItsOwnSystemsTitle) {
  process(QStringLiteral("tirva://duria?vorname=Anna"));
  process(QStringLiteral("tirva://t2med?kontextId=K1&fhirBasisUrl=https://elsewhere.example/f"));
  EXPECT_EQ(toasts.shown,
            (QList<test::ShownToast>{{"error", "Duria", "Invalid Duria link."},
                                     {"error", "T2Med FHIR",
                                      "Invalid T2Med deep link.\nThe link's address is not the "
                                      "saved FHIR address (API settings, T2Med)."}}));
  EXPECT_EQ(fhir.requests().size(), 0u);
}

struct HostileLinkCase {
  const char* name;
  const char* saved;  // "{port}" is the listener's port, "{fhir}" the stand-in's address
  const char* base;
};

// A listener of another local user on a loopback port; the saved address is the practice's.
class DeepLinkHostileBaseTest : public DeepLinkServiceTest,
                                public testing::WithParamInterface<HostileLinkCase> {
protected:
  // Must run after the listener has started, because serverPort() returns 0 until then.
  QString filled(const char* text) const {
    return QString::fromUtf8(text)
        .replace(QStringLiteral("{port}"), QString::number(listener.serverPort()))
        .replace(QStringLiteral("{fhir}"), fhir.baseAddress());
  }
  QTcpServer listener;
};

TEST_P(DeepLinkHostileBaseTest, NoRequestReachesTheListenerAndNoSecretLeaves) {
  // Any covers IPv4 and IPv6, so the row with [::1] would reach this listener too if a request
  // were sent. No port is given, so the system picks a free one.
  ASSERT_TRUE(listener.listen(QHostAddress::Any));
  const HostileLinkCase& c = GetParam();
  if (c.saved)
    runTask(FhirSecrets::saveTrustedHost(secrets, filled(c.saved)));
  else
    runTask(secrets.remove(FhirSecrets::kTrustedHost));
  // With the key and the patient in place, the link's address is the only thing left that can stop
  // the request.
  runTask(FhirSecrets::saveApiKey(secrets, kApiKey));
  addFhirPatient();

  // The address is encoded once more for the query, so the %31 of the PercentEncodedHost row
  // travels as %2531 and is %31 again after the value is decoded.
  process(QStringLiteral("tirva://t2med?kontextId=K-77&fhirBasisUrl=%1&oAuthToken=tok-1")
              .arg(percent(filled(c.base))));
  // The listener takes in connections only while events are processed; without this the next check
  // could pass simply because a connection had not been noticed yet.
  QCoreApplication::processEvents();

  EXPECT_FALSE(listener.hasPendingConnections());
  EXPECT_EQ(fhir.requests().size(), 0u);
  EXPECT_TRUE(imported.isEmpty());
  EXPECT_FALSE(contexts.latest());
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().kind, "error");
  EXPECT_EQ(toasts.shown.first().title, "T2Med FHIR");
  EXPECT_TRUE(toasts.shown.first().text.startsWith(QStringLiteral("Invalid T2Med deep link.")))
      << testing::PrintToString(toasts.shown.first());
}

// Uses the same link that succeeds in the first test, with only the saved address removed, and
// pins the full text of which the table test compares just the beginning.
TEST_F(DeepLinkServiceTest, ALinkToAnUnsavedAddressSaysWhereTheAddressIsSaved) {
  runTask(secrets.remove(FhirSecrets::kTrustedHost));
  runTask(FhirSecrets::saveApiKey(secrets, kApiKey));
  process(fhirLink());
  EXPECT_EQ(
      toasts.shown,
      (QList<test::ShownToast>{{"error", "T2Med FHIR",
                                "Invalid T2Med deep link.\nThe link's address is not the saved "
                                "FHIR address (API settings, T2Med)."}}));
  EXPECT_EQ(fhir.requests().size(), 0u);
}

// The rows depart from the saved address in port, scheme, host, user name, loopback form or
// spelling. The UserInfo row has the same scheme, host and port as the saved address and is still
// refused, and %31 stands for the digit 1, so that host would equal the saved one once decoded.
INSTANTIATE_TEST_SUITE_P(
    Links, DeepLinkHostileBaseTest,
    testing::Values(HostileLinkCase{"OtherPort", "{fhir}", "https://127.0.0.1:{port}/fhir/"},
                    HostileLinkCase{"OtherScheme", "https://127.0.0.1:{port}/fhir/",
                                    "http://127.0.0.1:{port}/fhir/"},
                    HostileLinkCase{"OtherHost", "http://praxis.invalid:{port}/fhir/",
                                    "http://127.0.0.1:{port}/fhir/"},
                    HostileLinkCase{"UserInfo", "http://127.0.0.1:{port}/fhir/",
                                    "http://t2med@127.0.0.1:{port}/fhir/"},
                    HostileLinkCase{"Ipv6Loopback", "http://127.0.0.1:{port}/fhir/",
                                    "http://[::1]:{port}/fhir/"},
                    HostileLinkCase{"PercentEncodedHost", "http://127.0.0.1:{port}/fhir/",
                                    "http://127.0.0.%31:{port}/fhir/"},
                    HostileLinkCase{"NothingSaved", nullptr, "http://127.0.0.1:{port}/fhir/"}),
    [](const auto& info) { return std::string(info.param.name); });

// No casefile connection is configured here, so a lookup would end in the toast that the test
// without names expects. The birth date 04051980 is rewritten to 04.05.1980.
TEST_F(DeepLinkServiceTest, ACasefileLinkWithAllNamesOpensWithoutAskingTheSystem) {
  process(QStringLiteral(
      "tirva://duria?vorname=Anna&nachname=M%C3%BCller&geburtsdatum=04051980&patient_id=7"));
  EXPECT_EQ(imported, QStringList{QStringLiteral("Müller | Anna | 04.05.1980 | 7")});
  EXPECT_TRUE(toasts.shown.isEmpty());
}

// Values in the link take precedence and the record fills the gaps: Lang stays although the record
// says Müller, while Anna and the birth date come from the record.
TEST_F(DeepLinkServiceTest, ACasefileLinkWithoutNamesTakesThemFromTheRecord) {
  devstack::DuriaService duria{clock, QStringLiteral("praxis"), QStringLiteral("pw")};
  duria.addMedicalRecord(
      QStringLiteral("7"),
      Json{{"first_name", "Anna"}, {"last_name", "Müller"}, {"birth_date", "1980-05-04"}});
  ApiIntegrationConfiguration configuration;
  // The optional has to hold a value before the two assignments below reach into it.
  configuration.duria = DuriaConfiguration{};
  configuration.duria->baseUrl = duria.baseUrl().toString();
  configuration.duria->applicationId = QStringLiteral("APP");
  runTask(ApiIntegrationConfiguration::save(preferences, configuration));
  // The login is read from the secure store, whereas the address and application id come from the
  // preferences; both have to be written before the link is processed.
  runTask(secrets.write(QStringLiteral("duria_username"), QStringLiteral("praxis")));
  runTask(secrets.write(QStringLiteral("duria_password"), QStringLiteral("pw")));

  process(QStringLiteral("tirva://duria?patient_id=7&nachname=Lang"));

  EXPECT_EQ(imported, QStringList{QStringLiteral("Lang | Anna | 04.05.1980 | 7")});
}

// The toast joins the general hint, the actual cause on a second line and the patient id from the
// link.
TEST_F(DeepLinkServiceTest, ACasefileLinkWithoutNamesOrConnectionSaysWhy) {
  process(QStringLiteral("tirva://duria?patient_id=7"));
  EXPECT_TRUE(imported.isEmpty());
  EXPECT_EQ(
      toasts.shown,
      (QList<test::ShownToast>{{"error", "Duria",
                                "Could not load patient data from Duria. Logged in? Application-Id "
                                "correct (uppercase)?\nDuria not configured (base URL missing). "
                                "(patient_id=7)"}}));
}

// The https stand-in's scripted answers reach the client as the practice system's would.
class FhirOverTlsTest : public DeepLinkServiceTest {
protected:
  T2medContext context() const {
    return {QStringLiteral("K-77"), fhir.baseAddress(), {}, clock.now()};
  }
  // Holds a single entry, which is where the resource count of 1 in the next test comes from.
  Json bundle() const {
    return Json{{"resourceType", "Bundle"},
                {"type", "transaction"},
                {"entry", Json::array({{{"resource", {{"resourceType", "Observation"}}}}})}};
  }
  FhirClient client{clock, secrets};
};

// The scripted answer has an empty body, so the count of 1 must come from the bundle that was sent
// and not from the reply.
TEST_F(FhirOverTlsTest, ACreatedAnswerCountsAsSent) {
  fhir.scriptAnswer(QStringLiteral("/fhir"), ScriptedAnswer::json(201, Json::object()));
  const FhirPostResult result = runTask(client.postBundle(kApiKey, bundle(), context(), true));
  EXPECT_EQ(result.status, 201);
  EXPECT_EQ(result.resourceCount, 1);
}

// The codes a to d are sent in this order; the message must list a, b and c and leave out d.
TEST_F(FhirOverTlsTest, ARejectionWithFourIssuesNamesTheFirstThree) {
  Json issues = Json::array();
  for (const char* code : {"a", "b", "c", "d"})
    issues.push_back(Json{{"severity", "error"}, {"code", code}});
  fhir.scriptAnswer(
      QStringLiteral("/fhir"),
      ScriptedAnswer::json(422, Json{{"resourceType", "OperationOutcome"}, {"issue", issues}}));
  try {
    runTask(client.postBundle(kApiKey, bundle(), context(), true));
    // FAIL records the failure and returns without throwing, so the handler below does not swallow
    // it.
    FAIL() << "a rejected bundle was sent";
  } catch (const FhirException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("FHIR request failed (422): FHIR processing "
                                              "failed. (error: a, error: b, error: c)"));
  }
}

// A single "retrying once" line followed by the exception means two attempts and no third. The
// same client then succeeds as soon as connections are accepted, so the failure leaves nothing
// behind that blocks later posts.
TEST_F(FhirOverTlsTest, ARefusedConnectionIsTriedOnceMore) {
  fhir.http().refuseConnections();
  LogCapture log;
  EXPECT_THROW(runTask(client.postBundle(kApiKey, bundle(), context(), true)), FhirException);
  EXPECT_EQ(log.lines().filter(QStringLiteral("retrying once")).size(), 1);
  EXPECT_EQ(fhir.requests().size(), 0u);

  fhir.http().acceptConnections();
  EXPECT_EQ(runTask(client.postBundle(kApiKey, bundle(), context(), true)).status, 200);
}

TEST_F(FhirOverTlsTest, ASlowAnswerIsAwaitedWithinTheLimit) {
  fhir.scriptAnswer(QStringLiteral("/fhir"),
                    ScriptedAnswer::defaultLater(std::chrono::seconds(10)));
  // The task starts running on creation, so the request goes out while the test still holds the
  // task; it is moved into runTask later because a task cannot be copied.
  auto pending = client.postBundle(kApiKey, bundle(), context(), true);
  // The clock may move only after the request has arrived. If it were advanced earlier, the ten
  // seconds would be counted from the later time and the answer would never fall due.
  ASSERT_TRUE(waitUntil([&] { return fhir.countRequests(QStringLiteral("/fhir")) == 1; }));
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(runTask(std::move(pending)).status, 200);
  // One stored bundle shows that the wait did not cause a second send.
  EXPECT_EQ(fhir.bundles().size(), 1u);
}

}  // namespace
}  // namespace tirva::test
