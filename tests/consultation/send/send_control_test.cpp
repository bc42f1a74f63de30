// The send control's hand-over to the send flow and the report e-mail, over the devstack with a
// scripted send flow in place of the real one.
#include "tests/consultation/consultation_fixture.h"
#include "tests/consultation/fake_send_flow.h"

#include "app/consultation/report_email/report_email_dialog.h"
#include "app/consultation/send/send_documentation_dialog.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/browser/cdp_client.h"
#include "app/transfer/export_result.h"

#include "tests/support/fake_devtools_server.h"
#include "tests/support/shown_toast.h"

#include <QNetworkAccessManager>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;

const QString kSendConsent = QStringLiteral("Pat. willigte zur Aufnahme mit Tirva ein.");
const QString kRecommendation = QStringLiteral("Kontrolle in einer Woche.");

class SendControlTest : public test::ConsultationFixture {
protected:
  void SetUp() override {
    // The base fixture is set up first, then the scripted flow is put in place before a test opens
    // its page.
    ConsultationFixture::SetUp();
    consultation.setSendFlow(flow);
    QObject::connect(
        &services, &ScreenServices::toastRequested,
        [this](const QString& kind, const QString& title, const QString& text, int durationMs) {
          // Kind, title, text and duration are kept together and in order, so a test can compare
          // the whole run of toasts with one list.
          toastTexts.append({kind, title, text, durationMs});
        });
  }

  // A patient from the list with a recommendation and a 65-minute recording, once it is loaded.
  ConversationPageState* openSchmidt(const QVariantMap& extra = {}) {
    // The same ciphertext goes into the stored row and the page's arguments, so both refer to the
    // patient by an identical value.
    const QString ciphertext = encrypted(kSchmidt);
    patientId = seedPatient({{"patientnumber", ciphertext},
                             {"recommendation", kRecommendation.toStdString()},
                             {"icd", R"([{"code":"J03.9","description":"Akute Tonsillitis"}])"},
                             {"dauer", 3900}});
    QVariantMap arguments{{"patientId", patientId}, {"patientName", ciphertext}};
    // Inserted last, so an entry in extra replaces a default with the same key.
    arguments.insert(extra);
    ConversationPageState* page = open(arguments);
    // These are EXPECT checks because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(waitSettled(page));
    // The duration line is made from the elapsed time, so a test must not send before the stored
    // 3900 seconds have arrived.
    EXPECT_TRUE(waitUntil([&] { return recording.recording().state().elapsed == 3900s; }));
    return page;
  }
  static QString messageText(ConversationPageState* page) { return page->messageBar().text(); }

  test::FakeSendFlow flow{recording.patientForm()};
  QString patientId;
  QList<test::ShownToast> toastTexts;
};

TEST_F(SendControlTest, ADirectModeHandsOverAtOnceAndOnlyTheSentCopyCarriesTheLines) {
  // With this preference and the consent given below, both extra lines are due in each send.
  runTask(preferences.setBool(QStringLiteral("show_duration_documentation"), true));
  ConversationPageState* page = openSchmidt();
  page->setConsentGiven(true);
  const QStringList modes{"file_transfer", "gdt", "api", "word_com"};
  for (const QString& mode : modes) {
    flow.mode = mode;
    page->send().press();
    // The next press has to wait for this: a press during a running send is dropped, and the
    // action count below would fall short.
    ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); })) << mode.toStdString();
  }
  // Direct modes neither check the patient nor ask for confirmation, so the dialog stays closed.
  EXPECT_EQ(flow.checks, 0);
  EXPECT_FALSE(page->send().sendDialog().isOpen());
  ASSERT_EQ(flow.actions.size(), modes.size());
  for (const SendAction& action : flow.actions) {
    EXPECT_EQ(action.patientName, kSchmidt);
    // The consent line alone in the empty history; each send adds the lines again.
    EXPECT_EQ(action.form.history, kSendConsent);
    // 3900 seconds are 65 minutes, written as 1:05:00 on a line of its own below the
    // recommendation.
    EXPECT_EQ(action.form.recommendation, kRecommendation + "\nGesprächsdauer: 1:05:00");
    EXPECT_FALSE(action.browser);
    EXPECT_FALSE(action.windowHandle.has_value());
  }
  // The hand-over itself changes neither the form nor the patient's row.
  EXPECT_TRUE(recording.patientForm().form().history.isEmpty());
  // The actions alone could not prove this: appendToRecommendation leaves a text that already
  // holds the line as it is, so a changed form could still give the same sent text.
  EXPECT_EQ(recording.patientForm().form().recommendation, kRecommendation);
  const Json row = storedPatient(patientId);
  // A missing, null or empty history all count as unchanged. The null test comes first and also
  // covers a missing key, so at() is reached only when the key exists.
  EXPECT_TRUE(row.value("history", Json()).is_null() || row.at("history") == "");
  EXPECT_EQ(row.value("recommendation", ""), kRecommendation.toStdString());
}

TEST_F(SendControlTest, AConfirmedModeShowsTheCheckedPatientAndSendsWhatWasConfirmed) {
  // The handle enters through the page's arguments and has to come out again in the action.
  ConversationPageState* page = openSchmidt({{"emrWindowHandle", 4242}});
  flow.mode = QStringLiteral("native");
  // Written in lower case and with bars, yet it has to count as the same patient, so no warning
  // appears.
  flow.check.emrPatientName = QStringLiteral("schmidt | eva | 05.03.1980");
  page->send().press();
  SendDocumentationDialogState& dialog = page->send().sendDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
  EXPECT_EQ(flow.checks, 1);
  // The check has run but nothing is handed over while the dialog is waiting for its answer.
  EXPECT_TRUE(flow.actions.isEmpty());
  EXPECT_FALSE(dialog.showsWarning());
  EXPECT_TRUE(dialog.sendAllowed());
  EXPECT_EQ(dialog.patientName(), kSchmidt);
  EXPECT_EQ(dialog.icdLine(), QStringLiteral("AD: J03.9"));
  EXPECT_FALSE(dialog.privatePatient());

  dialog.send();
  dialog.send();  // the dialog closed with the first
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
  // One action for two calls of send(); the assertion also guards the first() below against an
  // empty list.
  ASSERT_EQ(flow.actions.size(), 1);
  const SendAction& action = flow.actions.first();
  EXPECT_EQ(action.patientName, kSchmidt);
  EXPECT_EQ(action.windowHandle, 4242);
  EXPECT_TRUE(action.form.history.isEmpty());              // no consent given
  EXPECT_EQ(action.form.recommendation, kRecommendation);  // no duration asked for
  EXPECT_FALSE(dialog.isOpen());
}

TEST_F(SendControlTest, ACancelledWindowChoiceEndsTheSendWithoutADialog) {
  ConversationPageState* page = openSchmidt();
  flow.mode = QStringLiteral("native");
  // The check is still counted, but its outcome ends the send before a dialog opens, and sending()
  // has to drop back to false.
  flow.cancelWindowChoice = true;
  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
  EXPECT_EQ(flow.checks, 1);
  EXPECT_FALSE(page->send().sendDialog().isOpen());
  EXPECT_TRUE(flow.actions.isEmpty());
}

TEST_F(SendControlTest, CancelAClickOutsideAndLeavingSendNothingAndReleaseTheBrowser) {
  // The server and the network manager are declared ahead of the clients, so they are destroyed
  // after the test's own pointers to them.
  test::FakeDevToolsServer devtools;
  QNetworkAccessManager network;
  ConversationPageState* page = openSchmidt();
  flow.mode = QStringLiteral("cdp");
  SendDocumentationDialogState& dialog = page->send().sendDialog();
  // Runs one send up to its open dialog with a client that is really connected to the fake server,
  // so each way out below starts from a live connection.
  const auto openWithBrowser = [&]() -> std::shared_ptr<CdpClient> {
    auto browser = std::make_shared<CdpClient>(
        clock, network, CdpEndpoint{QStringLiteral("127.0.0.1"), devtools.httpPort()});
    EXPECT_TRUE(runTask(browser->connectToTab(QStringLiteral("https://record.example/patient"))));
    flow.check = {std::nullopt, browser, true, BrowserFieldMappings{{"history", "#anamnese"}}};
    page->send().press();
    EXPECT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
    // Drops the fake flow's own share of the client, so its script does not keep the connection
    // object alive.
    flow.check = {};
    return browser;
  };

  std::shared_ptr<CdpClient> browser = openWithBrowser();
  dialog.cancel();
  // Cancelling disconnects within the call, so this is checked without waiting.
  EXPECT_FALSE(browser->isConnected());
  EXPECT_TRUE(logs.contains(QStringLiteral(": User CANCELLED sending data")));
  EXPECT_TRUE(logs.contains(QStringLiteral("📤 [SEND_CONFIRMATION] Reason: User clicked cancel")));
  EXPECT_TRUE(logs.contains(QStringLiteral("CDP connection cleaned up on cancel")));
  // The next round presses send again, which would be ignored while this send is still ending.
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));

  browser = openWithBrowser();
  dialog.dismiss();
  EXPECT_FALSE(browser->isConnected());
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));

  browser = openWithBrowser();
  page->requestBack();
  page->dispose();  // as when its page is removed for good
  // When the page goes, the release may come later than dispose() returns, so this polls where the
  // two cases above check at once.
  ASSERT_TRUE(waitUntil([&] { return !browser->isConnected(); }));
  EXPECT_FALSE(dialog.isOpen());
  EXPECT_TRUE(flow.actions.isEmpty());
}

TEST_F(SendControlTest, TheConfirmedBrowserSendTakesTheConnectionAndItsMappings) {
  test::FakeDevToolsServer devtools;
  QNetworkAccessManager network;
  ConversationPageState* page = openSchmidt();
  flow.mode = QStringLiteral("cdp");
  auto browser = std::make_shared<CdpClient>(
      clock, network, CdpEndpoint{QStringLiteral("127.0.0.1"), devtools.httpPort()});
  ASSERT_TRUE(runTask(browser->connectToTab(QStringLiteral("https://record.example/patient"))));
  const BrowserFieldMappings mappings{{"history", "#anamnese"}};
  // The name read from the practice system is the patient's own.
  flow.check = {kSchmidt, browser, true, mappings};
  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return page->send().sendDialog().isOpen(); }));
  page->send().sendDialog().send();
  ASSERT_TRUE(waitUntil([&] { return flow.actions.size() == 1; }));
  // Compares the shared pointers, so the action must hold this very client and not a second
  // connection.
  EXPECT_EQ(flow.actions.first().browser, browser);
  EXPECT_EQ(flow.actions.first().cdpFieldMappings, mappings);
  EXPECT_TRUE(browser->isConnected());  // the route uses it and disconnects it itself
}

TEST_F(SendControlTest, ASendStillRunningIsNotStartedAgain) {
  ConversationPageState* page = openSchmidt();
  // An unsettled gate keeps the fake's execution open, which holds the control in its sending
  // state for as long as the test needs.
  flow.executeGate = std::make_shared<Settlement<void>>();
  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return flow.actions.size() == 1; }));
  EXPECT_TRUE(page->send().sending());
  // Both ways to start a send are tried while one is running, and the count of prepares shows that
  // neither got through.
  page->send().press();
  page->send().sendConfirmation();
  EXPECT_EQ(flow.prepares, 1);
  EXPECT_TRUE(logs.contains(QStringLiteral("[SEND] A send is already running")));

  flow.executeGate->setDone();
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
  // With the gate gone the next send can run to its end; that it starts at all shows the control
  // was released.
  flow.executeGate.reset();
  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return flow.actions.size() == 2; }));
}

TEST_F(SendControlTest, TheRecordingsSendRequestRunsOneSendAndIsCleared) {
  ConversationPageState* page = openSchmidt();
  // The request travels through the recording's pending action, which the page picks up, and not
  // through a press on the control.
  runTask(recording.recording().stopRecordingAndShowSendDialog());
  ASSERT_TRUE(waitUntil([&] { return flow.actions.size() == 1; }));
  EXPECT_EQ(flow.prepares, 1);
  // If the action stayed pending, it could start another send, so it has to be back at none.
  EXPECT_EQ(recording.recording().state().pendingAction, RecordingAction::none);
  EXPECT_TRUE(
      logs.contains(QStringLiteral("ConversationPage: shouldShowSendDialog action triggered")));
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
  // Counted again after the send has ended, to catch a second one started by its completion.
  EXPECT_EQ(flow.prepares, 1);
}

TEST_F(SendControlTest, WithoutAPatientThePressAndTheSlideWarnAndWhileLoadingTheyGoAhead) {
  ConversationPageState* loading = open({{"patientId", ""}, {"patientName", ""}});
  ASSERT_TRUE(loading->ui().isLoading());
  flow.mode.reset();
  loading->send().press();
  // Checked right after the press without waiting: a page that is still loading does not hold the
  // send back.
  EXPECT_EQ(flow.prepares, 1);
  loading->send().dragBy(150);
  loading->send().endDrag();
  ASSERT_TRUE(waitUntil([&] { return loading->send().reportDialog().isOpen(); }));
  loading->send().reportDialog().cancel();
  // The first report has to be answered before the slide is tried again, as a report still asking
  // blocks a new one.
  ASSERT_TRUE(waitUntil([&] { return flow.reportAnswers.size() == 1; }));

  ASSERT_TRUE(waitSettled(loading));
  ASSERT_TRUE(loading->patientId().isEmpty());
  // Loading is over and the patient is still empty, so from here on the same gestures must warn.
  loading->send().press();
  EXPECT_EQ(messageText(loading),
            QStringLiteral("Senden nicht möglich: Patient nicht vollständig initialisiert."));
  EXPECT_EQ(loading->messageBar().kind(), QStringLiteral("warning"));
  // Both warnings read the same; clearing the bar proves that the slide shows its own and not the
  // one left by the press.
  loading->messageBar().clear();
  loading->send().dragBy(150);
  loading->send().endDrag();
  EXPECT_EQ(messageText(loading),
            QStringLiteral("Senden nicht möglich: Patient nicht vollständig initialisiert."));
  // Both counts still stand at the one run from the loading phase.
  EXPECT_EQ(flow.prepares, 1);
  EXPECT_EQ(flow.reportRuns, 1);
  // The warning goes after its 4 s.
  run(4s);
  EXPECT_TRUE(messageText(loading).isEmpty());
}

TEST_F(SendControlTest, TheSlideStartsTheReportOnlyPastHalfItsPathAndAlwaysSnapsBack) {
  ConversationPageState* page = openSchmidt();
  SendControlState& control = page->send();
  // 60 and 40 add up to 0.5, so the whole path is 200 long. Exactly half is not enough: letting go
  // here starts no report.
  control.dragBy(60);
  control.dragBy(40);
  EXPECT_DOUBLE_EQ(control.slideProgress(), 0.5);
  control.endDrag();
  EXPECT_EQ(control.slideProgress(), 0.0);
  EXPECT_EQ(flow.reportRuns, 0);

  // Overshoot is cut off at once: 250 stops at 200, and going back 150 leaves 50, or 0.25. Had the
  // full 250 been kept, the result would be 0.5.
  control.dragBy(250);
  EXPECT_EQ(control.slideProgress(), 1.0);
  control.dragBy(-150);
  EXPECT_DOUBLE_EQ(control.slideProgress(), 0.25);
  control.dragBy(-500);
  EXPECT_EQ(control.slideProgress(), 0.0);
  control.dragBy(150);
  // 150 is well past half, but a cancelled drag snaps back without starting the report.
  control.cancelDrag();
  EXPECT_EQ(control.slideProgress(), 0.0);
  EXPECT_EQ(flow.reportRuns, 0);

  // Set before the slide, because the dialog takes its address and doctor from here; the request
  // expected at the end repeats them without any input in between.
  flow.reportInputs = {QStringLiteral("eva@example.de"), {QStringLiteral("Dr. Weber")}, {}};
  // 101 of 200 is just past half, the counterpart to the 100 that did nothing.
  control.dragBy(101);
  control.endDrag();
  EXPECT_EQ(control.slideProgress(), 0.0);
  ReportEmailDialogState& dialog = control.reportDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
  EXPECT_TRUE(control.reporting());
  control.dragBy(150);
  control.endDrag();  // a report already asking is not started again
  EXPECT_EQ(flow.reportRuns, 1);
  dialog.setConsent(true);
  dialog.send();
  ASSERT_TRUE(waitUntil([&] { return !control.reporting(); }));
  ASSERT_EQ(flow.reportAnswers.size(), 1);
  EXPECT_EQ(flow.reportAnswers.first(),
            (ReportEmailRequest{QStringLiteral("eva@example.de"), QStringLiteral("Dr. Weber")}));
}

TEST_F(SendControlTest, ThePagesDialogsAnswerNothingOnceItGoes) {
  ConversationPageState* page = openSchmidt();
  page->send().dragBy(150);
  page->send().endDrag();
  ASSERT_TRUE(waitUntil([&] { return page->send().reportDialog().isOpen(); }));
  page->requestBack();
  page->dispose();  // as when its page is removed for good
  // The report is waiting on its dialog; leaving the page has to settle that wait with an empty
  // answer, or the report would never end.
  ASSERT_TRUE(waitUntil([&] { return flow.reportAnswers.size() == 1; }));
  EXPECT_FALSE(flow.reportAnswers.first().has_value());
}

TEST_F(SendControlTest, TheRoutesSuccessMessagesShowOnlyWhileTheScreenIsShown) {
  ConversationPageState* page = openSchmidt();
  SendNotices& notices = page->send().notices();
  // The native and browser messages go to the page's message bar, while the Duria and T2med ones
  // below are raised as toasts.
  notices.showNativeSuccess();
  EXPECT_EQ(messageText(page), QStringLiteral("Automatisierung erfolgreich abgeschlossen"));
  EXPECT_EQ(page->messageBar().kind(), QStringLiteral("success"));
  notices.showBrowserSuccess(3);
  EXPECT_EQ(messageText(page),
            QStringLiteral("CDP Browser-Sendung erfolgreich abgeschlossen (3 Felder)"));
  // Success messages are gone after 2 s, where the warning for a missing patient is given 4 s.
  run(2s);
  EXPECT_TRUE(messageText(page).isEmpty());

  // The first number is the total and the second the sent ones: {3, 2} reads "2 von 3". Equal
  // counts are not enough for success, as {0, 0} still warns. Warnings stay for 5000 ms, successes
  // for 3000 ms.
  notices.showDuriaSuccess({2, 2, {}});
  notices.showDuriaSuccess({3, 2, {QStringLiteral("Befund")}});
  notices.showDuriaSuccess({0, 0, {}});
  // A message key is translated with its parameters, here a count of 4; the result without a key
  // falls back to the title as its text.
  ExportResult accepted{true, {}, {}, QStringLiteral("cdp.sendSuccess"), {{"count", "4"}}};
  notices.showT2medSuccess(accepted);
  ExportResult bare;
  bare.success = true;
  notices.showT2medSuccess(bare);
  EXPECT_EQ(
      toastTexts,
      (QList<test::ShownToast>{
          {"success", "Export erfolgreich", "Dokumentation an Duria gesendet", 3000},
          {"warning", "Export erfolgreich", "2 von 3 Kategorien gesendet - fehlgeschlagen: Befund",
           5000},
          {"warning", "Export erfolgreich", "0 von 0 Kategorien gesendet - fehlgeschlagen: ", 5000},
          {"success", "Export erfolgreich",
           "CDP Browser-Sendung erfolgreich abgeschlossen (4 Felder)", 3000},
          {"success", "Export erfolgreich", "Export erfolgreich", 3000}}));

  page->dispose();
  navigator.pop();
  ASSERT_FALSE(page->isShown());
  // Emptied so that the last check sees only toasts raised after the page is gone.
  toastTexts.clear();
  notices.showNativeSuccess();
  notices.showDuriaSuccess({2, 2, {}});
  EXPECT_TRUE(toastTexts.isEmpty());
}

// Sets no send flow, so the page runs without one.
class UnavailableSendTest : public test::ConsultationFixture {};

TEST_F(UnavailableSendTest, UntilTheSendFlowIsComposedSendAndReportSaySoAndNothingIsSent) {
  const QString id = seedPatient(
      {{"patientnumber", encrypted(kSchmidt)}, {"history", "Seit drei Tagen Halsschmerzen."}});
  ConversationPageState* page = openFromList(id, QString());
  ASSERT_TRUE(waitSettled(page));
  page->send().press();
  EXPECT_EQ(
      page->messageBar().text(),
      QStringLiteral("Das Senden an das Praxissystem ist in dieser Version noch nicht verfügbar."));
  EXPECT_EQ(page->messageBar().kind(), QStringLiteral("warning"));
  EXPECT_FALSE(page->send().sendDialog().isOpen());
  // The failed send has to end as well, or the control would stay locked.
  ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
  page->send().dragBy(150);
  page->send().endDrag();
  // The report's message replaces the one from the send in the same bar.
  EXPECT_EQ(
      page->messageBar().text(),
      QStringLiteral("Der Berichtsversand per E-Mail ist in dieser Version noch nicht verfügbar."));
  EXPECT_FALSE(page->send().reportDialog().isOpen());
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
}

}  // namespace
}  // namespace tirva
