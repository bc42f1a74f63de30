/*
 * Checks how a filled patient form becomes casefile entries at the Duria service. Each test sets
 * the map from category to topic and the form texts, calls send, and then looks at both the
 * returned result and the requests the scripted service received. Configuration, form and service
 * are shared within one test, so scripted answers must be queued before the send that is to use
 * them. A result keeps written and failed topics apart, which lets a second send repeat just the
 * failed ones.
 */
#include "app/connectors/rest/duria_casefile_sender.h"
#include "app/recording/form/patient_form_data.h"

#include "tests/connectors/rest/duria_fixture.h"

namespace tirva::test {
namespace {

using devstack::ScriptedAnswer;

const QString kCasefile = QStringLiteral("/write-casefile");

class DuriaCasefileSenderTest : public DuriaFixture {
protected:
  // The login must be in the secrets before the first send, because the sender is given no user or
  // password, only the store. The configuration is handed over anew on each send, so tests can
  // still change it after this point.
  DuriaCasefileSenderTest() {
    storeLogin();
    configuration.baseUrl = service.baseUrl().toString();
    configuration.applicationId = kApplicationId;
  }

  DuriaSendResult send(const PatientFormData& form,
                       std::optional<QStringList> onlyTopics = std::nullopt) {
    return runTask(sender.send(form, QStringLiteral("4711"), configuration, onlyTopics));
  }
  // The service also records requests to other paths, such as logins, so the casefile writes are
  // picked out by path. A body that is not valid JSON stays in the list as null, which keeps the
  // count equal to the number of writes.
  std::vector<Json> sentBodies() const {
    std::vector<Json> bodies;
    for (const auto& request : service.requests()) {
      if (request.path == kCasefile) bodies.push_back(parseJson(request.body).value_or(nullptr));
    }
    return bodies;
  }
  QStringList sentTopics() const {
    QStringList topics;
    for (const Json& body : sentBodies()) topics.append(body.at("topic").get<QString>());
    // Sorting makes the comparison independent of the order in which the entries were sent.
    topics.sort();
    return topics;
  }

  DuriaConfiguration configuration;
  // The secrets and the clock belong to the fixture base, which is constructed before this member
  // and destroyed after it.
  DuriaCasefileSender sender{secrets, clock};
  PatientFormData form;
};

TEST_F(DuriaCasefileSenderTest, SendsOneCasefilePerMappedFilledCategory) {
  // Five categories are mapped, but two drop out: therapy has a blank topic and diagnosis a blank
  // text. That leaves the three attempts expected below. Topics are trimmed, so " ANA " goes out
  // as "ANA".
  configuration.categoryTopicMap = {{QStringLiteral("history"), QStringLiteral(" ANA ")},
                                    {QStringLiteral("findings"), QStringLiteral("BEF")},
                                    {QStringLiteral("therapy"), QStringLiteral("  ")},
                                    {QStringLiteral("diagnosis"), QStringLiteral("DIA")},
                                    {QStringLiteral("eigene_kategorie"), QStringLiteral("EIG")}};
  form.history = QStringLiteral("  Kopfschmerz seit Montag ");
  form.findings = QStringLiteral("Übelkeit");
  form.therapy = QStringLiteral("Ibuprofen");  // its topic is blank
  form.diagnosis = QStringLiteral(" \n ");
  form.customFields = Json{{"eigene_kategorie", " Eigener Text "}, {"ungemappt", "bleibt"}};

  const DuriaSendResult result = send(form);

  // A custom category mapped to a topic is written like a standard one; an unmapped one is not.
  EXPECT_EQ(result.attempted, 3);
  EXPECT_TRUE(result.isFullSuccess());
  EXPECT_EQ(sentTopics(),
            (QStringList{QStringLiteral("ANA"), QStringLiteral("BEF"), QStringLiteral("EIG")}));
  for (const Json& body : sentBodies()) {
    EXPECT_EQ(body.at("patient_id"), "4711");
    EXPECT_EQ(body.at("on_date"), "2026-01-15");
    // Without a configured practitioner the key is left out entirely, not sent empty.
    EXPECT_FALSE(body.contains("practicioner_id"));
    if (body.at("topic") == "ANA") {
      EXPECT_EQ(body.at("text"), "Kopfschmerz seit Montag");
    }
    if (body.at("topic") == "EIG") {
      EXPECT_EQ(body.at("text"), "Eigener Text");
    }
    // The default encoding doubles the UTF-8 bytes of the text.
    if (body.at("topic") == "BEF") {
      // Ü is C3 9C in UTF-8. Reading each byte as a Latin-1 character and encoding it again gives
      // C3 83 and C2 9C. The literal is split because the b and e of "belkeit" are hex digits and
      // would otherwise be read as part of the last escape.
      EXPECT_EQ(body.at("text"),
                "\xC3\x83\xC2\x9C"
                "belkeit");
    }
  }
  const auto& request = service.requests().back();
  EXPECT_EQ(request.headers.value("content-type"), "application/json");
  EXPECT_EQ(request.headers.value("x-applicationid"), kApplicationId.toUtf8());
}

TEST_F(DuriaCasefileSenderTest, WithNothingMappedAndFilledNothingIsSent) {
  configuration.categoryTopicMap = {{QStringLiteral("history"), QStringLiteral("ANA")}};
  const DuriaSendResult result = send(form);
  EXPECT_EQ(result.attempted, 0);
  // No failure occurred, yet zero attempts do not count as success, so a caller cannot report an
  // empty form as sent. The service sees no request at all, not even a login.
  EXPECT_FALSE(result.isFullSuccess());
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(DuriaCasefileSenderTest, APractitionerIsNamedWhenConfigured) {
  configuration.categoryTopicMap = {{QStringLiteral("history"), QStringLiteral("ANA")}};
  // The id is trimmed before use and sent as a JSON string, not as a number.
  configuration.practicionerId = QStringLiteral(" 17 ");
  form.history = QStringLiteral("Husten");
  send(form);
  ASSERT_EQ(sentBodies().size(), 1U);
  EXPECT_EQ(sentBodies()[0].at("practicioner_id"), "17");
}

TEST_F(DuriaCasefileSenderTest, OneFailingTopicLeavesTheOthersWrittenAndCanBeRetriedAlone) {
  configuration.categoryTopicMap = {{QStringLiteral("history"), QStringLiteral("ANA")},
                                    {QStringLiteral("findings"), QStringLiteral("BEF")},
                                    {QStringLiteral("therapy"), QStringLiteral("THE")}};
  form.history = QStringLiteral("a");
  form.findings = QStringLiteral("b");
  form.therapy = QStringLiteral("c");
  // The entries go out in the map's order: findings, history, therapy.
  service.scriptAnswer(kCasefile, ScriptedAnswer::json(200, Json{{"output", true}}));
  // The second write is that of history, so topic ANA fails. The third has no scripted answer left
  // and gets the service's normal one, which shows that sending goes on after a failure.
  service.scriptAnswer(kCasefile, ScriptedAnswer::htmlPage(500, QStringLiteral("Internal Error")));

  const DuriaSendResult result = send(form);

  EXPECT_EQ(result.attempted, 3);
  EXPECT_EQ(result.writtenCount(), 2);
  ASSERT_EQ(result.failures.size(), 1);
  EXPECT_EQ(result.failures[0].first,
            QStringLiteral("Duria write-casefile failed (500): Internal Error"));
  // The failed topics have the same type as the filter of send and can be passed on as they are.
  // Entries already written are then not sent twice.
  const QStringList failed = result.failedTopics();

  const DuriaSendResult retry = send(form, failed);

  EXPECT_EQ(retry.attempted, 1);
  EXPECT_TRUE(retry.isFullSuccess());
  EXPECT_EQ(retry.written, failed);
}

struct WriteAnswerCase {
  const char* body;
  bool accepted;
};

// The base fixture already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in testing::Test a second time.
class DuriaWriteAnswerTest : public DuriaCasefileSenderTest,
                             public testing::WithParamInterface<WriteAnswerCase> {};

TEST_P(DuriaWriteAnswerTest, OnlyATrueOutputCountsAsWritten) {
  configuration.categoryTopicMap = {{QStringLiteral("history"), QStringLiteral("ANA")}};
  form.history = QStringLiteral("a");
  // The status is 200 in each case, so the body alone decides. Accepted are a bare true and an
  // object whose output is the boolean true; the string "true" is not. An empty body must end as a
  // recorded failure too, not as an exception out of send.
  service.scriptAnswer(kCasefile,
                       ScriptedAnswer{200, QByteArray(GetParam().body), "application/json"});

  const DuriaSendResult result = send(form);

  EXPECT_EQ(result.isFullSuccess(), GetParam().accepted) << GetParam().body;
  if (!GetParam().accepted) {
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0].first,
              QStringLiteral("Duria write-casefile rejected the entry (output != true)."));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, DuriaWriteAnswerTest,
                         testing::Values(WriteAnswerCase{"true", true},
                                         WriteAnswerCase{R"({"output":true})", true},
                                         WriteAnswerCase{R"({"output":"true"})", false},
                                         WriteAnswerCase{"false", false},
                                         WriteAnswerCase{"{}", false}, WriteAnswerCase{"", false}));

}  // namespace
}  // namespace tirva::test
