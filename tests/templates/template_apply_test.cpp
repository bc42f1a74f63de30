#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/templates/template_apply_service.h"

#include "tests/support/qt_printers.h"
#include "tests/templates/template_fixture.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::FillAnswer;

class TemplateApplyTest : public TemplateFixture {
protected:
  // The session's template messages that reached the stand-in, as JSON.
  std::vector<Json> templateFrames(const char* type) {
    run(200ms);
    std::vector<Json> found;
    for (const QString& text : textFramesOf(1)) {
      std::optional<Json> frame = parseJson(text.toUtf8());
      // The fallback "" lets an object without a `type` be passed over instead of throwing; text
      // that does not parse is passed over too.
      if (frame && frame->value("type", "") == type) found.push_back(*frame);
    }
    return found;
  }

  // Two texts hold an open gap and `therapy` is empty, so the cases can tell a field the template
  // writes from one it merely names.
  const QuickTemplate tonsillitis = quickTemplate(
      QStringLiteral("tpl-a"), QStringLiteral("Tonsillitis"),
      {{"history", "Seit [[Dauer]] Halsschmerzen"}, {"findings", "[[Befund]]"}, {"therapy", ""}});
};

TEST_F(TemplateApplyTest, AnEmptyFormAsksNothingAndAnOpenSessionTakesTheTemplate) {
  seedCategories({"history", "findings", "therapy"});
  startRecording();
  EXPECT_EQ(apply(tonsillitis), TemplateApplyResult::applied);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(field("history"), QStringLiteral("Seit [[Dauer]] Halsschmerzen"));

  const std::vector<Json> applied = templateFrames("template_applied");
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].at("template_id"), "tpl-a");
  // `therapy` is absent: a field whose template text is empty is not sent, not even as "".
  EXPECT_EQ(applied[0].at("data"),
            (Json{{"history", "Seit [[Dauer]] Halsschmerzen"}, {"findings", "[[Befund]]"}}));
  // The live session fills the gaps: no request of its own.
  EXPECT_TRUE(fills.requests().empty());
  // The same rule holds for protection: only the fields that received a text count as template
  // fields, so `therapy` is not among them.
  EXPECT_EQ(protection.state().templateFields, (QSet<QString>{"history", "findings"}));
}

TEST_F(TemplateApplyTest, WithoutASessionOneRequestCarriesTheNonEmptyTexts) {
  seedCategories({"history", "findings", "therapy"});
  EXPECT_EQ(apply(tonsillitis), TemplateApplyResult::applied);
  // `apply` reports `applied` once the texts are in the form; the gaps close later. The assertion
  // also guards the index into `fillResults` below.
  ASSERT_TRUE(waitForFill());
  ASSERT_EQ(fills.requests().size(), 1u);
  EXPECT_EQ(fills.requests()[0].data,
            (Json{{"history", "Seit [[Dauer]] Halsschmerzen"}, {"findings", "[[Befund]]"}}));
  EXPECT_EQ(fillResults[0].outcome, TemplateFillOutcome::applied);
  // The stand-in fills every open gap.
  EXPECT_EQ(field("history"), QStringLiteral("Seit [[=Dauer]] Halsschmerzen"));
  EXPECT_EQ(field("findings"), QStringLiteral("[[=Befund]]"));
}

// The stand-in of the local run fills from the consultation it streamed to the patient: nothing
// before a transcript, then each gap with what the consultation documented for its field.
TEST_F(TemplateApplyTest, AfterTheRecordingTheBackendFillsTheGapsFromTheConsultation) {
  seedCategories({"history", "findings", "therapy"});
  fills.fillFrom(
      [this](const QString& patientId) { return backend.endpoint.consultationOf(patientId); });
  const QuickTemplate letter = quickTemplate(
      QStringLiteral("tpl-l"), QStringLiteral("Arztbrief"),
      {{"history", "[[Anamnese]]"}, {"findings", "Befund: [[Befund]], [[?:Abstrich]]"}});
  EXPECT_EQ(apply(letter), TemplateApplyResult::applied);
  ASSERT_TRUE(waitForFill());
  EXPECT_EQ(fillResults[0].outcome, TemplateFillOutcome::noTranscript);
  // Drops the binding to `tpl-l`. Were it still bound, the second apply would end as `reapplied`
  // and ask nothing.
  session.sendTemplateCleared();

  // The script is a default for connections, so it has to be set before `startRecording` opens
  // one.
  backend.endpoint.setDefaultScript(devstack::ConnectionScript::consultation());
  startRecording();
  speak();
  run(1s);
  session.stop();
  // The second apply must find no session socket, or the texts would go to the live session and no
  // request would be made.
  ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  ASSERT_FALSE(session.hasSessionSocket());

  // The recorded texts give way to the template's gaps, which the backend fills.
  EXPECT_EQ(apply(letter), TemplateApplyResult::applied);
  // The one question comes from the second apply, over the recorded texts; the first met an empty
  // form.
  EXPECT_EQ(questions.size(), 1u);
  // Results are counted from the start of the case: the first is the `noTranscript` one, the
  // second belongs to this apply.
  ASSERT_TRUE(waitForFill(2));
  EXPECT_EQ(fillResults[1].outcome, TemplateFillOutcome::applied);
  using S = devstack::ScriptedConsultation;
  EXPECT_EQ(field("history"), QStringLiteral("[[=") + S::kHistory + "]]");
  EXPECT_EQ(field("findings"), QStringLiteral("Befund: [[=") + S::kFindings + "]], [[?:Abstrich]]");
  EXPECT_EQ(field("therapy"), S::kTherapy);  // no text of the template's: left as recorded
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[TEMPLATE] template_applied not sent - no session socket")));
  EXPECT_TRUE(logs.contains(QStringLiteral("[TEMPLATE_FILL] Applied 2 offline-filled field(s)")));
}

TEST_F(TemplateApplyTest, ARetryAfterAFailedFillAsksOnlyForTheGapsStillOpen) {
  seedCategories({"history", "findings", "therapy"});
  // Only `history` and `therapy` hold open gaps. In `findings` one gap is already filled and the
  // other is a gender choice, which is not for the backend to fill.
  const QuickTemplate checkup = quickTemplate(QStringLiteral("tpl-c"), QStringLiteral("Kontrolle"),
                                              {{"history", "Seit [[Dauer]]"},
                                               {"findings", "[[=reizlos]], [[ g:er|sie]]"},
                                               {"therapy", "[[Therapie]]"}});
  fills.scriptNextAnswer(FillAnswer::withStatus(503));
  apply(checkup);
  ASSERT_TRUE(waitForFill());
  EXPECT_EQ(fillResults[0].outcome, TemplateFillOutcome::transientFailure);

  // The doctor filled one gap meanwhile; the other fields' gaps are filled or no gap.
  form.updateField(QStringLiteral("therapy"), QStringLiteral("Ibuprofen"),
                   FieldUpdateSource::doctorTyping);
  // A retry reads the form as it is now, not the texts first sent. `therapy` has become
  // "Ibuprofen" without a gap and `findings` never had an open one, so `history` alone goes out.
  const TemplateFillResult retried = runTask(fillResults[0].retry());
  ASSERT_EQ(fills.requests().size(), 2u);
  EXPECT_EQ(fills.requests()[1].data, (Json{{"history", "Seit [[Dauer]]"}}));
  EXPECT_EQ(retried.outcome, TemplateFillOutcome::applied);
  EXPECT_EQ(field("history"), QStringLiteral("Seit [[=Dauer]]"));

  // No open gap left: the next retry sends nothing.
  const TemplateFillResult nothing = runTask(retried.retry());
  EXPECT_EQ(nothing.outcome, TemplateFillOutcome::unchanged);
  EXPECT_EQ(fills.requests().size(), 2u);
  // An `unchanged` result can be retried as well, and gives `unchanged` again.
  EXPECT_EQ(runTask(nothing.retry()).outcome, TemplateFillOutcome::unchanged);
}

TEST_F(TemplateApplyTest, ApplyingBAfterAEmptiesOnlyTheFieldsOnlyAFilled) {
  seedCategories({"history", "findings", "therapy", "recommendation"});
  // Neither template writes this field, so its typed text must neither raise a question nor be
  // emptied when the templates change.
  form.updateField(QStringLiteral("recommendation"), QStringLiteral("Kontrolle in 2 Wochen"),
                   FieldUpdateSource::doctorTyping);
  const QuickTemplate first = quickTemplate(QStringLiteral("tpl-a"), QStringLiteral("A"),
                                            {{"history", "A-Anamnese"}, {"findings", "A-Befund"}});
  // The templates overlap in `findings` only: `history` belongs to A alone and `therapy` to B
  // alone.
  const QuickTemplate second = quickTemplate(QStringLiteral("tpl-b"), QStringLiteral("B"),
                                             {{"findings", "B-Befund"}, {"therapy", "B-Therapie"}});
  EXPECT_EQ(apply(first), TemplateApplyResult::applied);
  EXPECT_TRUE(questions.empty());  // nothing it writes holds text yet

  EXPECT_EQ(apply(second), TemplateApplyResult::applied);
  // A's text in `findings` is what B would overwrite, hence the question. After the yes, `history`
  // is emptied, `findings` replaced and `therapy` filled.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].newTemplateName, QStringLiteral("B"));
  EXPECT_EQ(questions[0].currentTemplateName, std::optional<QString>(QStringLiteral("A")));
  EXPECT_EQ(field("history"), QString());
  EXPECT_EQ(field("findings"), QStringLiteral("B-Befund"));
  EXPECT_EQ(field("therapy"), QStringLiteral("B-Therapie"));
  EXPECT_EQ(field("recommendation"), QStringLiteral("Kontrolle in 2 Wochen"));
  // The binding is kept without a session too, which is how the question above could name A as the
  // current template.
  EXPECT_EQ(session.templateBinding()->templateId, QStringLiteral("tpl-b"));
}

TEST_F(TemplateApplyTest, DecliningTheQuestionChangesNothing) {
  seedCategories({"history", "findings"});
  form.updateField(QStringLiteral("findings"), QStringLiteral("Rachen gerötet"),
                   FieldUpdateSource::doctorTyping);
  replaceAnswer = false;
  EXPECT_EQ(apply(tonsillitis), TemplateApplyResult::cancelled);
  ASSERT_EQ(questions.size(), 1u);
  // The text was typed and no template is bound, so the question has no current name to give.
  EXPECT_EQ(questions[0].currentTemplateName, std::nullopt);
  EXPECT_EQ(field("findings"), QStringLiteral("Rachen gerötet"));
  // Declining is all or nothing: `history` was empty and could have been written without loss, yet
  // it stays empty.
  EXPECT_EQ(field("history"), QString());
  EXPECT_FALSE(session.templateBinding().has_value());
  EXPECT_TRUE(fills.requests().empty());
}

// The screen that asked closed while the backend filled: the fill still reaches the form, and
// nothing of the closed screen is called.
TEST_F(TemplateApplyTest, AFillThatEndsAfterItsRequesterIsGoneStillFillsAndCallsNothing) {
  seedCategories({"history", "findings"});
  EXPECT_EQ(apply(tonsillitis), TemplateApplyResult::applied);
  // `apply` has returned but the fill is still running, so from here on its result has no one to
  // go to.
  requester.reset();
  // Waits on the field itself; `waitForFill` counts delivered results, and here none may arrive.
  ASSERT_TRUE(backend.settle(
      [this] { return field("history") == QStringLiteral("Seit [[=Dauer]] Halsschmerzen"); }));
  EXPECT_TRUE(fillResults.empty());
}

TEST_F(TemplateApplyTest, AScreenThatMovedOnCancelsTheApply) {
  // The form is empty, so no question could end this apply; the screen's own answer does, with the
  // same result as a declined question.
  stillShown = false;
  EXPECT_EQ(apply(tonsillitis), TemplateApplyResult::cancelled);
  EXPECT_EQ(field("history"), QString());
}

TEST_F(TemplateApplyTest, ReapplyingTheBoundTemplateOnlyRenewsTheBinding) {
  seedCategories({"history", "findings"});
  startRecording();
  apply(tonsillitis);
  form.updateField(QStringLiteral("history"), QStringLiteral("Seit gestern Halsschmerzen"),
                   FieldUpdateSource::doctorTyping);
  // The bound template is recognised before any text is compared: no question is asked although
  // `history` holds typed text, and the edit survives.
  EXPECT_EQ(apply(tonsillitis), TemplateApplyResult::reapplied);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(field("history"), QStringLiteral("Seit gestern Halsschmerzen"));
  const std::vector<Json> applied = templateFrames("template_applied");
  ASSERT_EQ(applied.size(), 2u);
  // The renewed message carries the form's present text, not the template's `Seit [[Dauer]]
  // Halsschmerzen`, so the session learns of the edit.
  EXPECT_EQ(applied[1].at("data").at("history"), "Seit gestern Halsschmerzen");
}

TEST_F(TemplateApplyTest, TextsOfFieldsWithoutACategoryAreLeftOut) {
  const QuickTemplate prescription =
      quickTemplate(QStringLiteral("tpl-r"), QStringLiteral("Rezept"),
                    {{"history", "Anamnese"},
                     {"rezept", "Amoxicillin"},
                     {"custom_fields", {{"nachsorge", "[[Termin]]"}}}});
  // Only `history` gets a category, so `rezept` is dropped, while `nachsorge` stays because it
  // comes from `custom_fields`.
  seedCategories({"history"});
  apply(prescription);
  EXPECT_EQ(field("history"), QStringLiteral("Anamnese"));
  EXPECT_EQ(field("rezept"), QString());
  EXPECT_EQ(field("nachsorge"), QStringLiteral("[[Termin]]"));  // own categories always stay
  ASSERT_TRUE(waitForFill());
  // `history` goes out although it has no gap: a first request carries all applied texts, while a
  // retry is narrowed to fields with open gaps. The custom field is sent flat, beside the others.
  EXPECT_EQ(fills.requests()[0].data, (Json{{"history", "Anamnese"}, {"nachsorge", "[[Termin]]"}}));
  EXPECT_EQ(field("nachsorge"), QStringLiteral("[[=Termin]]"));
}

TEST_F(TemplateApplyTest, WithoutAnyCategoryEveryFieldIsApplied) {
  // An account whose profile row is gone has no categories at all.
  devstack.removeRows(QStringLiteral("users"), QStringLiteral("user_id"), account.id);
  // With no categories at all the filter is off; with only `history` seeded, the same `rezept`
  // text was left out in the case before.
  const QuickTemplate prescription =
      quickTemplate(QStringLiteral("tpl-r"), QStringLiteral("Rezept"), {{"rezept", "Amoxicillin"}});
  apply(prescription);
  EXPECT_EQ(field("rezept"), QStringLiteral("Amoxicillin"));
}

TEST_F(TemplateApplyTest, ClearingDropsTheBindingAndTellsTheSession) {
  seedCategories({"history", "findings"});
  startRecording();
  apply(tonsillitis);
  // True because the session is open and the message could be sent. The binding and the protected
  // template fields go with it.
  EXPECT_TRUE(session.sendTemplateCleared());
  EXPECT_FALSE(session.templateBinding().has_value());
  EXPECT_TRUE(protection.state().templateFields.isEmpty());
  EXPECT_EQ(templateFrames("template_cleared").size(), 1u);
}

}  // namespace
}  // namespace tirva::test
