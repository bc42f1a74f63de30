// The "api" send to the REST practice system's stand-in: casefiles per mapped category, the
// refusals the doctor is told about, and the rule that a partial send completes nothing until
// the failed topics are sent again or accepted as unsent.
#include "tests/sendflow/send_flow_fixture.h"

#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/rest/duria_retry_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"

#include "devstack/practice/fhir_service.h"

#include <QRegularExpression>

namespace tirva {
namespace {

using devstack::ScriptedAnswer;
using test::runTask;
using test::waitUntil;
using namespace std::chrono_literals;

const QString kIdentifier = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");
const Json kTexts{{"history", "Halsschmerzen seit drei Tagen"},
                  {"findings", "Rachen gerötet"},
                  {"diagnosis", "Pharyngitis"}};
const Json kTopics{{"history", "ANAM"}, {"findings", "BEF"}, {"diagnosis", "DIAG"}};

class ApiSendRouteTest : public test::SendFlowFixture {
protected:
  void SetUp() override {
    SendFlowFixture::SetUp();
    seedCategories({"history", "findings", "diagnosis"});
    QObject::connect(&services, &ScreenServices::dialogRequested,
                     [this](QObject* state, const QString&) {
                       retryDialogs.append(qobject_cast<DuriaRetryState*>(state));
                     });
  }
  QString tr(const char* key) const { return AppStrings::of(language.get()).tr(key); }
  // The topics of the casefiles the stand-in received, in arrival order.
  QStringList casefileTopics() const {
    static const QRegularExpression topic(QStringLiteral(R"re("topic":"([^"]*)")re"));
    QStringList topics;
    for (const devstack::RecordedRequest& request : duria.requests()) {
      if (request.path == QLatin1String("/write-casefile"))
        topics.append(topic.match(QString::fromLatin1(request.body)).captured(1));
    }
    return topics;
  }
  bool completed() {
    const Json row = storedPatient(patientId);
    return row.contains("last_sent_at") && row.at("last_sent_at").is_string();
  }

  // The patient's screen, opened once more from the patient list.
  ConversationPageState* reopen() {
    ConversationPageState* page = openFromList(
        patientId,
        QString::fromStdString(storedPatient(patientId).at("patientnumber").get<std::string>()));
    EXPECT_TRUE(waitSettled(page));
    return page;
  }
  // Sent from a screen the doctor left for the settings while the practice system had not yet
  // answered the first request of `path` (answered a second later on the clock).
  void sendAndLeave(ConversationPageState* page, const std::function<int()>& requestsOfPath) {
    page->send().press();
    ASSERT_TRUE(waitUntil([&] { return requestsOfPath() >= 1; }));
    closePage(page);
    toasts.clear();
    run(1s);
  }
  bool logged(const QString& fragment) const { return logs.contains(fragment); }
  // Mode "api" to the FHIR stand-in, with its key and the patient's context from a link.
  void configureFhir(devstack::FhirService& fhir) {
    ApiIntegrationConfiguration config;
    config.t2med = T2medConfiguration{};
    runTask(ApiIntegrationConfiguration::save(preferences, config));
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("api")));
    runTask(FhirSecrets::saveApiKey(account.store, kFhirKey));
    runTask(FhirSecrets::saveTrustedHost(account.store, fhir.baseAddress()));
    t2medContexts.put({QStringLiteral("K-77"), fhir.baseAddress(), {}, clock.now()},
                      QStringLiteral("4711"));
  }
  static int bundlePosts(const devstack::FhirService& fhir) {
    return fhir.countRequests(QStringLiteral("/fhir")) +
           fhir.countRequests(QStringLiteral("/fhir/"));
  }
  static void answerBundlesLater(devstack::FhirService& fhir, ScriptedAnswer answer) {
    answer.delay = 1s;
    for (const char* path : {"/fhir", "/fhir/"})
      fhir.scriptAnswer(QString::fromLatin1(path), answer);
  }

  static inline const QString kFhirKey = QStringLiteral("fhir-key-praxis-31");

  QList<QPointer<DuriaRetryState>> retryDialogs;
};

TEST_F(ApiSendRouteTest, OneCasefilePerMappedFilledCategoryThenTheSendCompletes) {
  configureDuria({{"history", "ANAM"}, {"findings", "BEF"}, {"diagnosis", " "}, {"icd", "ICD"}});
  ConversationPageState* page = openPatient(kIdentifier, kTexts);

  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return onlyHome(); }));

  QStringList topics = casefileTopics();
  topics.sort();
  EXPECT_EQ(topics, (QStringList{"ANAM", "BEF"}));  // a blank topic and an empty text send nothing
  for (const devstack::RecordedRequest& request : duria.requests()) {
    if (request.path != QLatin1String("/write-casefile")) continue;
    EXPECT_TRUE(request.body.contains(R"("patient_id":"4711")")) << request.body.toStdString();
    EXPECT_TRUE(request.headers.value("authorization").startsWith("Bearer "));
  }
  EXPECT_TRUE(completed());
  EXPECT_TRUE(justSent.consume());
  EXPECT_TRUE(toasts.contains(QStringLiteral("success:") + tr("export.success")));
  for (const QString& line : logs.lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("Schmidt")));
    EXPECT_FALSE(line.contains(QStringLiteral("Halsschmerzen")));
    EXPECT_FALSE(line.contains(kDuriaPassword));
  }
}

// Each refusal is named on the screen, which stays open with the patient's row unchanged.
TEST_F(ApiSendRouteTest, ARefusedSendSaysWhyAndCompletesNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString toast;
    int casefiles;
  };
  const std::vector<Case> cases = {
      {"no API configuration",
       [this] {
         runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("api")));
       },
       QStringLiteral("error:") + tr("export.configMissing"), 0},
      {"a Duria section without base address",
       [this] {
         runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("api")));
         runTask(preferences.setString(ApiIntegrationConfiguration::kPreferenceKey,
                                       R"({"activeProvider":"duria","duria":{"baseUrl":" "}})"));
       },
       QStringLiteral("error:") + tr("export.configMissing"), 0},
      {"no login stored", [this] { configureDuria(kTopics, false); },
       QStringLiteral("error:") + tr("export.failed"), 0},
      {"no category mapped",
       [this] {
         configureDuria({{"procedures", "PROC"}});
       },
       QStringLiteral("info:") + tr("api.config.duriaTitle"), 0},
      {"every topic refused",
       [this] {
         configureDuria(kTopics);
         for (const char* topic : {"ANAM", "BEF", "DIAG"}) duria.refuseOnce(topic);
       },
       QStringLiteral("error:") + tr("export.failed"), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    c.arrange();
    const int before = static_cast<int>(casefileTopics().size());
    ConversationPageState* page = openPatient(kIdentifier, kTexts);

    page->send().press();
    ASSERT_TRUE(waitUntil([&] { return toasts.contains(c.toast); }))
        << toasts.join(u'|').toStdString();

    EXPECT_EQ(casefileTopics().size() - before, c.casefiles);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(justSent.consume());
    EXPECT_TRUE(retryDialogs.isEmpty());
  }
}

// One topic answering 500: the screen stays and the dialog names it; a retry, now or with the
// next send, sends only that topic; finishing without it completes with the topic named.
TEST_F(ApiSendRouteTest, APartialSendCompletesOnlyAfterARetryOrTheDoctorsConsent) {
  enum class Answer { retryNow, closeThenSendAgain, finishUnsent };
  for (const Answer answer : {Answer::retryNow, Answer::closeThenSendAgain, Answer::finishUnsent}) {
    SCOPED_TRACE(static_cast<int>(answer));
    toasts.clear();
    retryDialogs.clear();
    configureDuria(kTopics);
    duria.refuseOnce(QStringLiteral("BEF"));
    const int before = static_cast<int>(casefileTopics().size());
    ConversationPageState* page = openPatient(kIdentifier, kTexts);

    page->send().press();
    ASSERT_TRUE(waitUntil([&] { return !retryDialogs.isEmpty(); }));
    DuriaRetryState* dialog = retryDialogs.takeFirst();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->failedTopics(), QStringList{QStringLiteral("BEF")});
    EXPECT_TRUE(dialog->message().contains(QStringLiteral("BEF")));
    EXPECT_TRUE(dialog->message().contains(QStringLiteral("2")));
    EXPECT_EQ(casefileTopics().size() - before, 3);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(onlyHome());

    switch (answer) {
      case Answer::retryNow:
        dialog->retryFailed();
        break;
      case Answer::closeThenSendAgain:
        dialog->dismiss();
        ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
        EXPECT_FALSE(completed());
        page->send().press();
        break;
      case Answer::finishUnsent:
        dialog->acceptUnsent();
        break;
    }
    dialog->deleteLater();
    ASSERT_TRUE(waitUntil([&] { return onlyHome(); }));

    const QStringList sent = casefileTopics().mid(before);
    if (answer == Answer::finishUnsent) {
      EXPECT_EQ(sent.size(), 3);
      EXPECT_TRUE(toasts.contains(QStringLiteral("warning:") + tr("export.success")));
    } else {
      ASSERT_EQ(sent.size(), 4);
      EXPECT_EQ(sent.last(), QStringLiteral("BEF"));  // only the failed topic again
      EXPECT_TRUE(toasts.contains(QStringLiteral("success:") + tr("export.success")));
    }
    EXPECT_TRUE(completed());
    EXPECT_TRUE(justSent.consume());
    EXPECT_TRUE(retryDialogs.isEmpty());
  }
}

// The doctor leaves the screen while the casefiles are still written: they count (the row is
// stamped), but nothing shows and nothing navigates.
TEST_F(ApiSendRouteTest, CasefilesWrittenAfterTheScreenClosedStillCompleteTheSend) {
  configureDuria(kTopics);
  duria.scriptAnswer(QStringLiteral("/write-casefile"), ScriptedAnswer::defaultLater(1s));
  navigator.push(QStringLiteral("/settings"));  // where the doctor went back to
  ConversationPageState* page = openPatient(kIdentifier, kTexts);

  sendAndLeave(page, [this] { return static_cast<int>(casefileTopics().size()); });

  ASSERT_TRUE(runUntil([&] { return completed(); }));
  EXPECT_EQ(casefileTopics().size(), 3);
  QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  EXPECT_TRUE(retryDialogs.isEmpty());
  EXPECT_FALSE(justSent.consume());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
}

// A topic refused once the screen is gone: no retry dialog asks and nothing completes, and the
// next send of the patient sends only that topic.
TEST_F(ApiSendRouteTest, ATopicRefusedAfterTheScreenClosedIsSentAloneNextTime) {
  configureDuria(kTopics);
  duria.refuseOnce(QStringLiteral("BEF"));
  duria.scriptAnswer(QStringLiteral("/write-casefile"), ScriptedAnswer::defaultLater(1s));
  ConversationPageState* page = openPatient(kIdentifier, kTexts);

  sendAndLeave(page, [this] { return static_cast<int>(casefileTopics().size()); });

  ASSERT_TRUE(runUntil([&] { return logged(QStringLiteral("2/3 topics written")); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(casefileTopics().size(), 3);
  EXPECT_TRUE(retryDialogs.isEmpty());
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  EXPECT_FALSE(completed());

  reopen()->send().press();
  ASSERT_TRUE(waitUntil([&] { return onlyHome(); }));
  ASSERT_EQ(casefileTopics().size(), 4);
  EXPECT_EQ(casefileTopics().last(), QStringLiteral("BEF"));
  EXPECT_TRUE(completed());
}

// The same for the FHIR practice system: the bundle it took counts.
TEST_F(ApiSendRouteTest, AFhirBundleTakenAfterTheScreenClosedStillCompletesTheSend) {
  devstack::FhirService fhir{clock, kFhirKey};
  configureFhir(fhir);
  answerBundlesLater(fhir, ScriptedAnswer::defaultLater(1s));
  navigator.push(QStringLiteral("/settings"));
  ConversationPageState* page = openPatient(kIdentifier, kTexts);

  sendAndLeave(page, [&] { return bundlePosts(fhir); });

  ASSERT_TRUE(runUntil([&] { return completed(); }));
  EXPECT_EQ(fhir.bundles().size(), 1u);
  ASSERT_TRUE(fhirStatus.status());
  EXPECT_TRUE(fhirStatus.status()->success);
  QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  EXPECT_FALSE(justSent.consume());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
}

// A refusal that arrives once the screen is gone is told to nobody and completes nothing.
TEST_F(ApiSendRouteTest, ARefusalAfterTheScreenClosedShowsNothingAndCompletesNothing) {
  devstack::FhirService fhir{clock, kFhirKey};
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::function<int()> requests;
    QString ended;  // the route's last log line
  } cases[] = {
      {"every casefile refused",
       [&] {
         configureDuria(kTopics);
         for (const char* topic : {"ANAM", "BEF", "DIAG"}) duria.refuseOnce(topic);
         duria.scriptAnswer(QStringLiteral("/write-casefile"), ScriptedAnswer::defaultLater(1s));
       },
       [this] { return static_cast<int>(casefileTopics().size()); },
       QStringLiteral("Duria: all topics failed")},
      {"the bundle refused",
       [&] {
         configureFhir(fhir);
         answerBundlesLater(fhir, ScriptedAnswer::json(500, Json{{"resourceType", "x"}}));
       },
       [&] { return bundlePosts(fhir); }, QStringLiteral("T2Med export refused")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    ConversationPageState* page = openPatient(kIdentifier, kTexts);
    const int before = c.requests();

    sendAndLeave(page, [&] { return c.requests() - before; });

    ASSERT_TRUE(runUntil([&] { return logged(c.ended); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
    EXPECT_FALSE(completed());
    EXPECT_TRUE(retryDialogs.isEmpty());
  }
}

}  // namespace
}  // namespace tirva
