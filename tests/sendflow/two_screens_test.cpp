// Two consultation screens on the stack: one opened from the patient list, an import's screen on
// top of it. Only the top screen, whose patient the session and the form are bound to, acts on
// what the screens share; the covered one stays silent, and the send flow refuses a screen whose
// patient is not the form's and the session's.
#include "tests/sendflow/send_flow_fixture.h"

#include "app/core/app_strings.h"

#include "app/consultation/report_email/report_email_dialog.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/sidebar/consultation_sidebar_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/sendflow/report_email_flow.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::storedTime;
using test::waitUntil;

const QString kKeller = QStringLiteral("Keller | Anna | 01.02.1960 | 11");
const QString kSchmidt = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");

class TwoScreensTest : public test::SendFlowFixture {
protected:
  void SetUp() override {
    SendFlowFixture::SetUp();
    seedCategories({"history", "findings"});
    configureFileTransfer();
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  }

  // The doctor's consultation from the list (recording first when asked, stopped as an import
  // stops it), then the import of another patient above it.
  void openBoth(bool kellerRecordsFirst = false) {
    openKeller();
    if (kellerRecordsFirst) {
      record(keller);
      runTask(recording.recording().stop(true));
    }
    importSchmidtAbove();
    ASSERT_TRUE(schmidt->actsOnSession());
    ASSERT_FALSE(keller->actsOnSession());
  }
  void openKeller() {
    kellerId = seedPatient(
        {{"patientnumber", encrypted(kKeller)}, {"history", "Knieschmerzen links seit dem Sturz"}});
    keller = openFromList(kellerId, encrypted(kKeller));
    ASSERT_TRUE(waitSettled(keller));
  }
  // The import's screen above Keller's, as a GDT file of Eva Schmidt opens it.
  void importSchmidtAbove() {
    schmidtId = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
    schmidt = open({{"patientId", schmidtId},
                    {"patientName", ""},
                    {"initialRawPatientIdentifier", kSchmidt},
                    {"imported", true},
                    {"fromHotkey", true}});
    keller->pageDeactivated();
    ASSERT_TRUE(waitSettled(schmidt));
    patientId = schmidtId;  // the row the observed route notes
  }
  void record(ConversationPageState* page) {
    page->toggleRecording(page->recordPressStops());
    ASSERT_TRUE(
        runUntil([&] { return recording.recording().state().state == RecordingState::recording; }));
  }
  QString exported() {
    QFile file(exportFolder + QStringLiteral("/TIRVA.gdt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }

  QString kellerId;
  QString schmidtId;
  ConversationPageState* keller = nullptr;
  ConversationPageState* schmidt = nullptr;
};

TEST_F(TwoScreensTest, TheHotkeysStopSendsOnceWithTheTopPatientsIdentityAndDocumentation) {
  openBoth();
  recording.patientForm().updateField(QStringLiteral("history"),
                                      QStringLiteral("Halsschmerzen seit gestern"),
                                      FieldUpdateSource::doctorTyping);
  record(schmidt);

  // What the hotkey does while a session records.
  QCoro::Task<> stop = recording.recording().stopRecordingAndShowSendDialog();
  ASSERT_TRUE(runUntil([&] { return !observedFileRoute.forms.isEmpty(); }));
  // The file is written off the UI thread within a limit on the manual clock: from here the
  // clock stands, so a slow worker never runs into that limit.
  ASSERT_TRUE(waitUntil([&] { return onlyHome(); }));

  ASSERT_EQ(observedFileRoute.forms.size(), 1);
  const QString file = exported();
  EXPECT_TRUE(file.contains(QStringLiteral("3101Schmidt"))) << file.toStdString();
  EXPECT_TRUE(file.contains(QStringLiteral("3000") + QStringLiteral("4711")));
  EXPECT_TRUE(file.contains(QStringLiteral("Halsschmerzen seit gestern")));
  EXPECT_FALSE(file.contains(QStringLiteral("Keller")));
  EXPECT_FALSE(file.contains(QStringLiteral("Knieschmerzen")));
  EXPECT_TRUE(storedTime(storedPatient(schmidtId), "expiration_datetime").isValid());
  EXPECT_FALSE(storedTime(storedPatient(kellerId), "expiration_datetime").isValid());
  EXPECT_EQ(storedPatient(kellerId).at("history"), "Knieschmerzen links seit dem Sturz");
}

TEST_F(TwoScreensTest, OnlyTheTopScreenSoundsItsAudioWarnings) {
  // The microphone, whose recording runs until stopped (the test audio ends by itself).
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
  // The list's screen recorded before the import replaced its session: its warning is armed.
  openBoth(true);

  QSignalSpy kellerNotices(&keller->sidebar(), &ConsultationSidebarState::noAudioNoticeRequested);
  QSignalSpy schmidtNotices(&schmidt->sidebar(), &ConsultationSidebarState::noAudioNoticeRequested);
  devstack::ConnectionScript script;
  script.onFirstAudio = {QStringLiteral(R"({"status":"no_audio_warning","state":"warning"})")};
  endpoint.scriptNextConnection(script);
  toasts.clear();
  record(schmidt);
  ASSERT_TRUE(runUntil([&] { return schmidtNotices.size() == 1; }));
  // Unclear passages beyond the threshold: the top screen beeps and warns once.
  QString transcript = QStringLiteral("Arzt: Guten Tag.");
  for (int i = 0; i < 16; ++i) transcript += QStringLiteral(" Patient: [UNKLAR]");
  recording.patientForm().updateField(QStringLiteral("transcript"), transcript,
                                      FieldUpdateSource::system);
  run(500ms);
  ASSERT_TRUE(waitUntil([&] { return sounds->sounds().size() >= 2; }));
  run(500ms);

  EXPECT_EQ(kellerNotices.size(), 0);
  EXPECT_EQ(schmidtNotices.size(), 1);
  EXPECT_EQ(sounds->sounds().size(), 2u);  // one cue, one beep
  EXPECT_EQ(toasts.filter(QStringLiteral("warning:Audioqualität prüfen")).size(), 1)
      << toasts.join(u',').toStdString();
}

TEST_F(TwoScreensTest, ASendOfAScreenWhosePatientIsNotTheFormsIsRefusedAndSendsNothing) {
  openBoth();
  // However the covered screen got to send (a stale press, a send it had begun), the flow
  // finds the form and the session bound to the other patient.
  keller->send().press();
  ASSERT_TRUE(waitUntil([&] { return !keller->send().sending(); }));

  EXPECT_TRUE(observedFileRoute.forms.isEmpty());
  EXPECT_TRUE(exported().isEmpty());
  EXPECT_EQ(keller->messageBar().text(),
            QStringLiteral("Senden abgebrochen: Die Dokumentation gehört nicht zum angezeigten "
                           "Patienten. Nichts wurde gesendet. Bitte öffnen Sie den Patienten "
                           "erneut."));
  EXPECT_FALSE(storedTime(storedPatient(kellerId), "expiration_datetime").isValid());
  EXPECT_FALSE(storedTime(storedPatient(schmidtId), "expiration_datetime").isValid());
  EXPECT_TRUE(
      logs.contains("Send refused: the screen, the form and the recording are bound to "
                    "different patients"));
}

// The list's screen sends; while its file is written, an import opens another patient's screen
// on top. The sent patient's row is recorded, but the covered screen neither shows its messages
// over the other patient nor takes the doctor home from there.
TEST_F(TwoScreensTest, ASendEndingUnderAnotherPatientsScreenRecordsItsRowAndLeavesTheTopScreen) {
  openKeller();
  patientId = kellerId;
  observedFileRoute.heldAnswers.hold();
  keller->send().press();
  ASSERT_TRUE(waitUntil([&] { return observedFileRoute.heldAnswers.waiting() == 1; }));
  importSchmidtAbove();
  patientId = kellerId;
  toasts.clear();

  observedFileRoute.heldAnswers.release();
  ASSERT_TRUE(waitUntil([&] { return !keller->send().sending(); }));

  EXPECT_TRUE(storedTime(storedPatient(kellerId), "expiration_datetime").isValid());
  EXPECT_FALSE(storedTime(storedPatient(schmidtId), "expiration_datetime").isValid());
  EXPECT_TRUE(schmidt->isTopRoute());
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  EXPECT_FALSE(justSent.consume());
}

// The covered screen's report e-mail takes nothing of the patient whose screen is on top: the
// address and legacy password of that patient's last report are not read for it (the password
// is never kept under the covered patient's key), and no question opens over the other
// patient's screen; the covered screen says why on its own bar.
TEST_F(TwoScreensTest, AReportEmailOfTheCoveredScreenTakesNothingOfTheTopPatient) {
  openBoth();
  recording.patientForm().updateField(
      QStringLiteral("report_email_meta"),
      QStringLiteral(R"({"email":"eva.schmidt@example.de","password":"schmidt-7"})"),
      FieldUpdateSource::system);

  runTask(flow.runReportEmail(keller));

  EXPECT_FALSE(keller->send().reportDialog().isOpen());
  EXPECT_FALSE(runTask(account.store.read(reportPasswordKey(kellerId))).has_value());
  EXPECT_TRUE(reportEndpoint.requests().empty());
  EXPECT_EQ(keller->messageBar().text(),
            AppStrings::of(language.get()).tr(QStringLiteral("target.moved")));
}

}  // namespace
}  // namespace tirva
