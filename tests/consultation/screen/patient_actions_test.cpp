// The consultation screen's actions on the whole patient, over the devstack and the backend
// stand-in: the re-run of all categories and the deletion.
#include "tests/consultation/consultation_fixture.h"

#include "app/consultation/screen/demo_consultation.h"
#include "app/core/app_strings.h"
#include "app/documentation/message_bar_state.h"
#include "app/patients/patient_cache.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "tests/support/log_capture.h"

using namespace std::chrono_literals;

namespace tirva {
namespace {

using devstack::CategorizeEndpoint;
using devstack::EndpointAnswer;
using devstack::ScriptedConsultation;
using test::kSchmidt;
using test::waitUntil;

// Opens consultations on top of the home page and checks each action in four places: the form, the
// message bar, the requests sent and the stored row.
class PatientActionsTest : public test::ConsultationFixture {
protected:
  void SetUp() override {
    ConsultationFixture::SetUp();
    // With home at the bottom, an open consultation makes the navigator's depth 2. A deletion that
    // closes the screen brings it back to 1.
    navigator.push(QStringLiteral("/home"));
  }
  // A patient opened from the list whose row holds a transcript, a text of the doctor and the
  // custom entries of a sent report.
  ConversationPageState* openWorkedPatient() {
    // Kept in a member because the row and the list entry share this text, and the deletion test
    // later searches the log for exactly it.
    encryptedName = encrypted(kSchmidt);
    patientId = seedPatient({{"patientnumber", encryptedName},
                             {"transcript", ScriptedConsultation::kFinalTranscript},
                             {"history", "Vom Arzt geschrieben."},
                             {"custom_fields",
                              {{"report_email_meta", {{"email", "praxis@hno.example"}}},
                               {"billing_messages", "EBM 03000 fehlt"}}}});
    ConversationPageState* page = openFromList(patientId, encryptedName);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns a page.
    EXPECT_TRUE(waitSettled(page));
    return page;
  }
  // Reaches the bar through the page's Qt property, the way the screen's QML would. The page must
  // still exist when this is called.
  static MessageBarState& bar(ConversationPageState* page) {
    return *qobject_cast<MessageBarState*>(page->property("messageBar").value<QObject*>());
  }
  // Returns the German text with its placeholders untouched; callers that expect a reason replace
  // {error} themselves.
  static QString tr(const char* key) { return AppStrings("de").tr(QString::fromLatin1(key)); }
  QString field(const char* key) { return recording.patientForm().fieldValue(key); }
  // Counts all row updates so far. Opening a patient may already have caused some, so a test
  // compares two readings instead of expecting zero.
  int patientWrites() {
    return devstack.countRequests("PATCH", QStringLiteral("/rest/v1/patients"));
  }

  QString patientId;
  QString encryptedName;
};

// ---- the re-run of all categories ----

TEST_F(PatientActionsTest, ARerunTakesTheAnswerButKeepsLockedTextsAndTheCustomEntries) {
  ConversationPageState* page = openWorkedPatient();
  // The source matters here: text typed by the doctor is protected, so the answer's history must
  // not replace it. Findings and therapy are not typed and serve as the counterpart.
  recording.patientForm().updateField(QStringLiteral("history"), QStringLiteral("Meine Anamnese."),
                                      FieldUpdateSource::doctorTyping);
  ASSERT_TRUE(page->canRecategorize());

  page->recategorizeAll();
  // The flag has to be set before recategorizeAll() returns. Together with canRecategorize()
  // turning false it keeps a second press from starting another run.
  EXPECT_TRUE(page->isRecategorizing());
  EXPECT_FALSE(page->canRecategorize());
  ASSERT_TRUE(waitUntil([&] { return !page->isRecategorizing(); }));

  ASSERT_EQ(categorizations.requests().size(), 1u);
  const CategorizeEndpoint::Request& request = categorizations.requests().front();
  EXPECT_EQ(request.patientId, patientId);
  EXPECT_TRUE(request.categories.isEmpty());  // every category
  EXPECT_EQ(request.outputMode, QStringLiteral("short"));
  EXPECT_EQ(request.recommendationMode, QStringLiteral("short"));

  // Nobody typed in these two fields, so the answer goes straight into them.
  EXPECT_EQ(field("findings"), ScriptedConsultation::kFindings);
  EXPECT_EQ(field("therapy"), ScriptedConsultation::kTherapy);
  // The doctor's text stays; the new one waits to be accepted.
  EXPECT_EQ(field("history"), QStringLiteral("Meine Anamnese."));
  // The answer's history is not thrown away; it is held beside the field as a pending version.
  EXPECT_EQ(recording.fieldProtection().pendingAiVersion(QStringLiteral("history")),
            ScriptedConsultation::kHistory);
  // This value comes from the row's custom_fields and must survive the merge of the answer.
  EXPECT_EQ(field("billing_messages"), QStringLiteral("EBM 03000 fehlt"));
  EXPECT_EQ(bar(page).text(), tr("categorization.success"));
  EXPECT_EQ(bar(page).kind(), QStringLiteral("success"));

  // The merged form reaches the row with the report's entry.
  ASSERT_TRUE(runUntil([&] {
    return storedPatient(patientId).value("findings", "") ==
           ScriptedConsultation::kFindings.toStdString();
  }));
  // Saving the merged form must not reduce custom_fields to what the form shows. The report's
  // e-mail entry has to come back unchanged beside the billing text.
  const Json custom = storedPatient(patientId).at("custom_fields");
  EXPECT_EQ(custom.at("report_email_meta"), (Json{{"email", "praxis@hno.example"}}));
  EXPECT_EQ(custom.at("billing_messages"), "EBM 03000 fehlt");
}

// One way the re-run can fail: the answer the endpoint gives, how long to run before looking, and
// the reason expected in the bar. The name only labels the test.
struct RerunFailure {
  const char* name;
  EndpointAnswer answer;
  // Zero for answers that come at once; only the time limit needs real waiting on the test's
  // clock.
  std::chrono::milliseconds wait;
  const char* message;
};

class RerunFailureTest : public PatientActionsTest,
                         public ::testing::WithParamInterface<RerunFailure> {};

TEST_P(RerunFailureTest, ShowsTheFailureInTheRedBarAndChangesNothing) {
  ConversationPageState* page = openWorkedPatient();
  // Has to be scripted before the re-run starts, since it applies to the next request.
  categorizations.scriptNextAnswer(GetParam().answer);
  page->recategorizeAll();
  // In the slow case this runs 30,100 ms, 100 ms past the limit of 30 s. In the other cases it is
  // 0 ms and the wait below does the work.
  run(GetParam().wait, 100ms);
  ASSERT_TRUE(waitUntil([&] { return !page->isRecategorizing(); }));
  // The translated sentence carries a placeholder that is filled with the failure's reason, so
  // both parts are checked in one comparison.
  EXPECT_EQ(bar(page).text(),
            tr("categorization.error").replace(QStringLiteral("{error}"), GetParam().message));
  EXPECT_EQ(bar(page).kind(), QStringLiteral("error"));
  // The row's own text is still there and findings is still empty, so a failed run leaves no
  // partial result behind.
  EXPECT_EQ(field("history"), QStringLiteral("Vom Arzt geschrieben."));
  EXPECT_TRUE(field("findings").isEmpty());
  // The run has to release its lock on failure too, or the doctor could not try again.
  EXPECT_TRUE(page->canRecategorize());
}

// An unreadable answer and a timeout end in the same message, while 404 and 401 have their own and
// 503 shows its number. The lambda turns each name into the test's suffix, as in "/slow"; such
// names must be unique and may not contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Failures, RerunFailureTest,
    ::testing::Values(RerunFailure{"notFound", EndpointAnswer::withStatus(404), 0ms,
                                   "Patient not found or no transcript available."},
                      RerunFailure{"expired", EndpointAnswer::withStatus(401), 0ms,
                                   "Authentication expired. Please log in again."},
                      RerunFailure{"serverError", EndpointAnswer::withStatus(503), 0ms,
                                   "Server error: 503"},
                      RerunFailure{"unreadable", EndpointAnswer::unreadable(), 0ms,
                                   "Network error: Unable to reach server"},
                      // Nothing within the 30 s limit.
                      RerunFailure{"slow", EndpointAnswer::slow(), 30'100ms,
                                   "Network error: Unable to reach server"}),
    [](const ::testing::TestParamInfo<RerunFailure>& info) { return info.param.name; });

TEST_F(PatientActionsTest, AnAnswerArrivingAfterTheFormMovedToAnotherPatientIsIgnored) {
  ConversationPageState* first = openWorkedPatient();
  // The answer is held back for 5 s, which leaves time to open the second patient while the
  // request is under way.
  categorizations.scriptNextAnswer(
      EndpointAnswer::later(EndpointAnswer::withObject({{"findings", "Für den ersten."}}), 5s));
  first->recategorizeAll();
  // The request must have left before the patient changes; otherwise the test would not cover a
  // late answer at all.
  ASSERT_TRUE(waitUntil([&] { return categorizations.requests().size() == 1; }));

  const QString other =
      seedPatient({{"patientnumber", encrypted(QStringLiteral("Weber, Jan 01.02.1970"))},
                   {"findings", "Befund des zweiten."}});
  // Both pages work on the one patient form of the recording session. Opening this patient rebinds
  // it, so an unchecked answer would land in the second patient's findings.
  ConversationPageState* second =
      openFromList(other, encrypted(QStringLiteral("Weber, Jan 01.02.1970")));
  ASSERT_TRUE(waitSettled(second));
  // Lets the delayed answer arrive. The first page still lies under the second and has to finish
  // its run.
  run(5s, 100ms);
  ASSERT_TRUE(waitUntil([&] { return !first->isRecategorizing(); }));
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[RECATEGORIZE] Patient changed during categorization")));
  // The second patient keeps his own findings, and the first page reports neither success nor
  // error.
  EXPECT_EQ(field("findings"), QStringLiteral("Befund des zweiten."));
  EXPECT_TRUE(bar(first).text().isEmpty());
}

TEST_F(PatientActionsTest, WithoutATranscriptNothingIsAskedAndTheOrangeBarSaysWhy) {
  patientId = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openFromList(patientId, encrypted(kSchmidt));
  ASSERT_TRUE(waitSettled(page));
  EXPECT_FALSE(page->canRecategorize());
  // Called although canRecategorize() is false: the method must refuse by itself and not rely on a
  // disabled button.
  page->recategorizeAll();
  EXPECT_EQ(bar(page).text(), tr("categorization.noTranscript"));
  EXPECT_EQ(bar(page).kind(), QStringLiteral("warning"));
  EXPECT_TRUE(categorizations.requests().empty());
}

// ---- deletion ----

TEST_F(PatientActionsTest, DeletingRemovesTheRowBeforeAnySaveAndClosesTheScreen) {
  ConversationPageState* page = openWorkedPatient();
  // Puts the patient in the cache, so that the deletion has an entry to remove and the checks at
  // the end mean something.
  patients.cache().add(patientId, encrypted(kSchmidt), kSchmidt);
  // The doctor typed: an auto-save waits.
  recording.patientForm().updateField(QStringLiteral("findings"), QStringLiteral("Neu getippt."),
                                      FieldUpdateSource::doctorTyping);
  // Read before the deletion, so that any later write, above all the waiting auto-save, shows up
  // as a difference.
  const int writes = patientWrites();
  ASSERT_EQ(navigator.depth(), 2);

  // Starts just before the deletion, so the checks below cover only what the deletion logs.
  // Neither the encrypted nor the plain name may appear there.
  const test::LogCapture log;
  page->deletePatient();
  // Depth 1 means the consultation was closed and home is on top again.
  ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 1; }));
  EXPECT_TRUE(storedPatients().empty());
  EXPECT_TRUE(log.contains(QStringLiteral("[PATIENT_DELETE] Database deletion successful")));
  EXPECT_FALSE(log.contains(encryptedName));
  EXPECT_FALSE(log.contains(kSchmidt));
  EXPECT_TRUE(toasts.contains(QStringLiteral("success:") + tr("patient.deleteSuccess")));
  // The form has to let go of the patient as well. Had it kept the id and the typed findings, the
  // pending save would still have a target.
  EXPECT_TRUE(recording.patientForm().patientId().isEmpty());
  EXPECT_TRUE(recording.patientForm().fieldValue(QStringLiteral("findings")).isEmpty());
  run(3s);  // beyond the auto-save
  // The same count as before the deletion: the typed text was neither saved first nor written
  // afterwards to a row that is gone.
  EXPECT_EQ(patientWrites(), writes);

  // The cache keeps the deleted patient out for 5 s.
  patients.cache().add(patientId, encrypted(kSchmidt), kSchmidt);
  // The add just above was ignored, because a late answer from a list load could otherwise bring
  // the patient back.
  EXPECT_FALSE(patients.cache().lookup(kSchmidt).has_value());
  // The 3 s run above and these 2.1 s make 5.1 s since the deletion, just past the 5 s, so the
  // next add is accepted.
  clock.advance(2100ms);
  patients.cache().add(patientId, encrypted(kSchmidt), kSchmidt);
  EXPECT_EQ(patients.cache().lookup(kSchmidt), patientId);
}

// A consultation opened with an empty id has no row to delete. The refusal must come before any
// request, and the screen stays open at depth 2.
TEST_F(PatientActionsTest, WithoutAPatientIdNothingIsDeleted) {
  ConversationPageState* page = open({{"patientId", ""}, {"patientName", ""}});
  ASSERT_TRUE(waitSettled(page));
  page->deletePatient();
  EXPECT_EQ(bar(page).text(), tr("error.deleteNotPossible"));
  EXPECT_EQ(bar(page).kind(), QStringLiteral("warning"));
  EXPECT_EQ(devstack.countRequests("DELETE", QStringLiteral("/rest/v1/patients")), 0);
  EXPECT_EQ(navigator.depth(), 2);
}

TEST_F(PatientActionsTest, AFailedDeletionKeepsTheScreenAndTheDoctorsTextAndSavesAgain) {
  ConversationPageState* page = openWorkedPatient();
  recording.patientForm().updateField(QStringLiteral("findings"), QStringLiteral("Neu getippt."),
                                      FieldUpdateSource::doctorTyping);
  // Only DELETE is made to fail, so the PATCH that saves the typed text can still get through.
  devstack.failRequests("DELETE", QStringLiteral("/rest/v1/patients"), 503,
                        Json{{"message", "unavailable"}}, 1);
  page->deletePatient();
  ASSERT_TRUE(waitUntil([&] { return !bar(page).text().isEmpty(); }));
  EXPECT_EQ(bar(page).kind(), QStringLiteral("error"));
  // Compares only the part before the placeholder: section() cuts at the first brace, so "A:
  // {error}" would give "A: ". The reason that follows is left open here.
  EXPECT_TRUE(bar(page).text().startsWith(tr("error.deletePatientError").section(u'{', 0, 0)));
  EXPECT_EQ(navigator.depth(), 2);
  // The row is still there, and the auto-save held up by the deletion has to resume. Without that
  // the typed findings would exist only on the screen.
  EXPECT_EQ(storedPatients().size(), 1u);
  // What was typed is still written to the row.
  ASSERT_TRUE(
      runUntil([&] { return storedPatient(patientId).value("findings", "") == "Neu getippt."; }));
}

TEST_F(PatientActionsTest, DeletingOfflineShowsTheNetworkMessageInTheRedBar) {
  ConversationPageState* page = openWorkedPatient();
  // Unlike the 503 above, there is now no server to answer at all, which has to lead to the
  // translated network message.
  devstack.stop();
  page->deletePatient();
  ASSERT_TRUE(waitUntil([&] { return !bar(page).text().isEmpty(); }));
  EXPECT_EQ(bar(page).kind(), QStringLiteral("error"));
  EXPECT_EQ(bar(page).text(),
            tr("error.deletePatientError")
                .replace(QStringLiteral("{error}"), tr("error.networkUnavailable")));
  EXPECT_EQ(navigator.depth(), 2);
}

// ---- the demo consultation ----

TEST_F(PatientActionsTest, TheDemoConsultationFillsTranscriptAndDocumentation) {
  ConversationPageState* page = openWorkedPatient();
  page->loadDemoConsultation();
  // Read without waiting, so loadDemoConsultation() must have filled the form by the time it
  // returns.
  const QString transcript = field("transcript");
  EXPECT_TRUE(transcript.startsWith(QStringLiteral("Doc: ")));
  EXPECT_TRUE(transcript.contains(QStringLiteral("\nPat: ")));
  // Both bounds are exclusive and count UTF-16 units, as QString::size() does. They pin a rough
  // length and leave the wording free to change.
  EXPECT_GT(transcript.size(), 2500);
  EXPECT_LT(transcript.size(), 3500);
  EXPECT_FALSE(field("history").isEmpty());
  EXPECT_FALSE(field("findings").isEmpty());
  EXPECT_FALSE(field("recommendation").isEmpty());
  EXPECT_TRUE(page->formHasContent());
}

}  // namespace
}  // namespace tirva
