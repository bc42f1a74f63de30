#include "app/templates/template_fill.h"

#include "tests/support/qt_printers.h"
#include "tests/templates/template_fixture.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::FillAnswer;

// Runs `task` in the background; its outcome lands in `outcome`.
QCoro::Task<> settleInto(QCoro::Task<TemplateFillOutcome> task,
                         std::optional<TemplateFillOutcome>& outcome) {
  // `outcome` is a reference kept across the wait, so the caller's optional must outlive this
  // task. It stays empty until the fill ends, which is how a case tells a running fill from a
  // finished one.
  outcome = co_await std::move(task);
}

TEST(TemplateFillTextTest, TheAddressCarriesThePatientIdAsOneEncodedSegment) {
  EXPECT_EQ(
      templateFillUri(QStringLiteral("https://api.example/v1"), QStringLiteral("4711")).toString(),
      QStringLiteral("https://api.example/v1/template-fill/4711"));
  // The slash and question mark inside the id must come out as `%2F` and `%3F`, or they would
  // start a new segment or a query. The base's trailing slash must not be doubled. `FullyEncoded`
  // is needed because Qt's default form would show the space decoded.
  EXPECT_EQ(templateFillUri(QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("a/b c?"))
                .toString(QUrl::FullyEncoded),
            QStringLiteral("http://127.0.0.1:9/template-fill/a%2Fb%20c%3F"));
}

struct GapCase {
  const char* text;
  bool open;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `GapCase`; otherwise a failure would print raw bytes.
void PrintTo(const GapCase& gap, std::ostream* out) {
  *out << '"' << gap.text << '"';
}

class OpenGapsTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(OpenGapsTest, OnlyUnfilledGapsThatAreNoGenderChoiceAreOpen) {
  EXPECT_EQ(hasOpenTemplateGaps(QString::fromUtf8(GetParam().text)), GetParam().open)
      << GetParam().text;
}

// One open gap makes the whole text open, as in `[[=ja]] und [[?:optional]]`. A leading `=` means
// filled, `g:` a gender choice, and `?:` still counts as open. Without closing brackets there is
// no gap.
INSTANTIATE_TEST_SUITE_P(
    Texts, OpenGapsTest,
    ::testing::Values(GapCase{"kein Platzhalter", false}, GapCase{"[[=reizlos]]", false},
                      GapCase{"[[ g:er|sie]] hat [[=gut]]", false}, GapCase{"[[Befund]]", true},
                      GapCase{"[[=ja]] und [[?:optional]]", true}, GapCase{"[[unclosed", false}));

// One fill request for the form's patient, answered as the stand-in was scripted.
class TemplateFillClientTest : public TemplateFillFixture {
protected:
  // Blocks until the fill has ended, so the local client outlives its task. Cases that must act
  // during the request cannot use this.
  TemplateFillOutcome fill(const Json& texts) {
    TemplateFillClient client(fillServices);
    auto running = client.runTemplateFill(form, kPatient, texts);
    return runTask(std::move(running));
  }
  const Json sent{{"history", "Seit [[Dauer]] Halsschmerzen"}, {"findings", "[[Befund]]"}};
};

TEST_F(TemplateFillClientTest, AnAnswerFillsTheFieldsThatStillHoldWhatWasSent) {
  // The form has to hold the sent texts first: an answer replaces a field only while the field
  // still equals what was sent.
  form.applyTemplateFields(sent);
  fills.scriptNextAnswer(FillAnswer::withObject({{"history", "Seit [[=drei Tagen]] Halsschmerzen"},
                                                 {"findings", 42},
                                                 {"therapy", "nicht gesendet"}}));
  // One usable field of the three is enough for `applied`; the other two are skipped without
  // failing the fill.
  EXPECT_EQ(fill(sent), TemplateFillOutcome::applied);
  EXPECT_EQ(field("history"), QStringLiteral("Seit [[=drei Tagen]] Halsschmerzen"));
  EXPECT_EQ(field("findings"), QStringLiteral("[[Befund]]"));  // not a text: ignored
  EXPECT_EQ(field("therapy"), QString());                      // not sent: ignored

  ASSERT_EQ(fills.requests().size(), 1u);
  EXPECT_EQ(fills.requests()[0].patientId, kPatient);
  EXPECT_EQ(fills.requests()[0].token, kValidToken);
  EXPECT_EQ(fills.requests()[0].data, sent);
}

TEST_F(TemplateFillClientTest, AFieldEditedWhileTheRequestRanKeepsTheEdit) {
  form.applyTemplateFields(sent);
  fills.scriptNextAnswer(
      FillAnswer::later(FillAnswer::withObject({{"history", "Seit [[=gestern]] Halsschmerzen"},
                                                {"findings", "[[=rot]]"}}),
                        5s));
  TemplateFillClient client(fillServices);
  std::optional<TemplateFillOutcome> outcome;
  auto running = settleInto(client.runTemplateFill(form, kPatient, sent), outcome);
  // The edit must fall between request and answer. Without this wait it could come before the
  // request was even sent.
  ASSERT_TRUE(backend.settle([&] { return !fills.requests().empty(); }));
  form.updateField(QStringLiteral("history"), QStringLiteral("Seit heute"),
                   FieldUpdateSource::doctorTyping);
  // Six seconds on the manual clock pass the answer's delay of five.
  wait(6s);
  ASSERT_TRUE(backend.settle([&] { return outcome.has_value(); }));
  // The check is made per field: the edited `history` is kept while `findings` takes its answer,
  // so the fill as a whole still counts as applied.
  EXPECT_EQ(*outcome, TemplateFillOutcome::applied);
  EXPECT_EQ(field("history"), QStringLiteral("Seit heute"));
  EXPECT_EQ(field("findings"), QStringLiteral("[[=rot]]"));
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[TEMPLATE_FILL] Field \"history\" edited during fill - skipped")));
}

TEST_F(TemplateFillClientTest, AnAnswerForAPatientNoLongerShownChangesNothing) {
  form.applyTemplateFields(sent);
  fills.scriptNextAnswer(FillAnswer::later(FillAnswer::withObject({{"findings", "[[=rot]]"}}), 5s));
  TemplateFillClient client(fillServices);
  std::optional<TemplateFillOutcome> outcome;
  auto running = settleInto(client.runTemplateFill(form, kPatient, sent), outcome);
  ASSERT_TRUE(backend.settle([&] { return !fills.requests().empty(); }));
  // Switching the patient also clears the template's texts from the form, so `findings` is
  // expected empty below, neither `[[Befund]]` nor `[[=rot]]`.
  form.setPatientId(kOtherPatient);
  wait(6s);
  ASSERT_TRUE(backend.settle([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, TemplateFillOutcome::unchanged);
  EXPECT_EQ(field("findings"), QString());
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[TEMPLATE_FILL] Patient switched during fill - dropped")));
}

TEST_F(TemplateFillClientTest, AnAnswerForAFormThatWentAwayIsDropped) {
  // A form of its own, because the fixture's lives as long as the case and could not be destroyed
  // during the request.
  auto gone = std::make_unique<PatientFormService>(
      clock, store, PatientFormCompanions{protection, icdProvenance, voiceMode});
  gone->setPatientId(kPatient);
  gone->applyTemplateFields(sent);
  fills.scriptNextAnswer(FillAnswer::later(FillAnswer::withObject({{"findings", "[[=rot]]"}}), 5s));
  TemplateFillClient client(fillServices);
  std::optional<TemplateFillOutcome> outcome;
  auto running = settleInto(client.runTemplateFill(*gone, kPatient, sent), outcome);
  ASSERT_TRUE(backend.settle([&] { return !fills.requests().empty(); }));
  // The client was given the form by reference, so it has to notice that the form is gone before
  // writing; a write here would touch a destroyed object.
  gone.reset();
  wait(6s);
  ASSERT_TRUE(backend.settle([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, TemplateFillOutcome::unchanged);
}

TEST_F(TemplateFillClientTest, NothingToSendOrNoTokenMakesNoRequest) {
  EXPECT_EQ(fill(Json::object()), TemplateFillOutcome::unchanged);
  fillToken.reset();
  EXPECT_EQ(fill(sent), TemplateFillOutcome::failed);
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[TEMPLATE_FILL] Not authenticated - skipping offline fill")));
  EXPECT_TRUE(fills.requests().empty());
}

TEST_F(TemplateFillClientTest, AnAnswerEqualToWhatWasSentIsNoChange) {
  form.applyTemplateFields(sent);
  // An answer may arrive and still change nothing, so the outcome follows the texts, not the
  // success of the request.
  fills.scriptNextAnswer(FillAnswer::withObject(sent));
  EXPECT_EQ(fill(sent), TemplateFillOutcome::unchanged);
}

TEST_F(TemplateFillClientTest, AnAnswerThatOutlastsTheLimitMayBeRetried) {
  fills.scriptNextAnswer(FillAnswer::slow());
  TemplateFillClient client(fillServices);
  std::optional<TemplateFillOutcome> outcome;
  auto running = settleInto(client.runTemplateFill(form, kPatient, sent), outcome);
  ASSERT_TRUE(backend.settle([&] { return !fills.requests().empty(); }));
  // The two waits bracket the limit: still running after 44 seconds, given up by 46.
  wait(44s);
  EXPECT_FALSE(outcome.has_value());
  wait(2s);
  ASSERT_TRUE(backend.settle([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, TemplateFillOutcome::transientFailure);
  EXPECT_TRUE(logs.contains(QStringLiteral("[TEMPLATE_FILL] Offline fill failed (TimeoutError)")));
}

// `name` also becomes the test's name suffix, so it must be unique and made of letters and digits.
struct StatusCase {
  const char* name;
  FillAnswer answer;
  TemplateFillOutcome outcome;
};

void PrintTo(const StatusCase& answer, std::ostream* out) {
  *out << answer.name;
}

// The base is already a GoogleTest fixture, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class TemplateFillStatusTest : public TemplateFillClientTest,
                               public ::testing::WithParamInterface<StatusCase> {};

TEST_P(TemplateFillStatusTest, EveryAnswerBecomesAnOutcome) {
  form.applyTemplateFields(sent);
  fills.scriptNextAnswer(GetParam().answer);
  EXPECT_EQ(fill(sent), GetParam().outcome);
  // No answer of this table may touch the form: the gap stays open, so a later fill can still
  // close it.
  EXPECT_EQ(field("findings"), QStringLiteral("[[Befund]]"));
}

// Status 400 is read as a missing transcript. 429, 500 and 503 are transient, while 401, 404, 422
// and an unreadable body end as `failed`.
INSTANTIATE_TEST_SUITE_P(
    Answers, TemplateFillStatusTest,
    ::testing::Values(
        StatusCase{"noTranscript", FillAnswer::withStatus(400), TemplateFillOutcome::noTranscript},
        StatusCase{"tooMany", FillAnswer::withStatus(429), TemplateFillOutcome::transientFailure},
        StatusCase{"serverError", FillAnswer::withStatus(500),
                   TemplateFillOutcome::transientFailure},
        StatusCase{"unavailable", FillAnswer::withStatus(503),
                   TemplateFillOutcome::transientFailure},
        StatusCase{"unauthorized", FillAnswer::withStatus(401), TemplateFillOutcome::failed},
        StatusCase{"notFound", FillAnswer::withStatus(404), TemplateFillOutcome::failed},
        StatusCase{"unprocessable", FillAnswer::withStatus(422), TemplateFillOutcome::failed},
        StatusCase{"unreadable", FillAnswer::unreadable(), TemplateFillOutcome::failed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva::test
