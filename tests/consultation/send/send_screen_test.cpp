// The send control and its dialogs on the consultation screen in the shell's window, driven by
// pointer and keyboard, with a scripted send flow.
#include "tests/consultation/consultation_screen_fixture.h"
#include "tests/consultation/fake_send_flow.h"

#include <QColor>
#include <QKeyEvent>
#include <QTest>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;

// Sends go to a fake flow that keeps what reaches it: prepares counts the sends started, actions
// holds the confirmed ones, reportRuns and reportAnswers do the same for the report mail. The
// tests assert on these records and on what the screen shows.
class SendScreenTest : public test::ConsultationScreenFixture {
protected:
  void SetUp() override {
    ConsultationScreenFixture::SetUp();
    // The flow is in place before a test opens a page, so the first send of that page already
    // reaches the fake.
    consultation.setSendFlow(flow);
  }

  void openSchmidt(const QVariantMap& extra = {}) { openPatient(kSchmidt, extra); }
  // Seeds a patient with one ICD code and opens the conversation page for it, returning once the
  // page is loaded and at rest. An ASSERT that fails in here leaves just this helper; the calling
  // test goes on with its next line.
  void openPatient(const QString& identifier, const QVariantMap& extra = {}) {
    const QString id =
        seedPatient({{"patientnumber", encrypted(identifier)},
                     {"icd", R"([{"code":"J03.9","description":"Akute Tonsillitis"}])"}});
    showHome();
    // The name is passed empty on purpose: the title awaited below can then come just from the
    // stored record, which shows that it was read and decrypted.
    QVariantMap arguments{{"patientId", id}, {"patientName", ""}};
    // A key in `extra` replaces the same key above, so a test can override the id or the name as
    // well as add arguments.
    arguments.insert(extra);
    navigator.push(QStringLiteral("/conversation"), arguments);
    ASSERT_TRUE(waitForRoute("/conversation"));
    ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
    ASSERT_TRUE(waitUntil([&] { return text("appBarTitle") == identifier; }));
    // The pointer reaches the page once the route's transition has ended.
    ASSERT_TRUE(
        waitUntil([&] { return !item(QStringLiteral("routeStack"))->property("busy").toBool(); }));
  }
  QColor buttonColor() { return item("sendButtonBackground")->property("color").value<QColor>(); }
  // A popup is "opened" when its entry animation is over and its exit has not begun. "visible"
  // stays true through the exit, so waiting for a dialog to be gone has to look at that property
  // instead.
  bool dialogOpen(const QString& name) { return popup(name)->property("opened").toBool(); }
  // The mouse functions take window coordinates, hence the mapping out of the item's own system.
  QPoint centreOf(QQuickItem* target) {
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
  }
  void clickAt(const QString& name) {
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(item(name)));
  }
  // A horizontal drag of the send button by `dx` pixels, in steps as a hand moves.
  void dragSendButton(int dx) {
    // The start is read once, before the press. The offsets below count from this fixed point even
    // if the button follows the pointer.
    const QPoint start = centreOf(item("sendButton"));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
    // For dx = 90 the moves go to 5, 10, ... 85 and the release lands on 90. A dx of 5 or less
    // gives a press and a release without a move between them.
    for (int moved = 5; moved < dx; moved += 5)
      QTest::mouseMove(window.get(), start + QPoint(moved, 0));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, start + QPoint(dx, 0));
  }
  // Builds the events by hand because QTest's key functions cannot mark a key as auto-repeated.
  // The events carry no text, so this presses keys but types no characters. sendEvent delivers at
  // once and leaves ownership here, which is why they can live on the stack; processEvents then
  // runs what the handlers have queued.
  void pressKey(int key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(window.get(), &press);
    QCoreApplication::sendEvent(window.get(), &release);
    QCoreApplication::processEvents();
  }

  // Base class members are built first, so `recording` exists when the flow is given its form.
  test::FakeSendFlow flow{recording.patientForm()};
};

TEST_F(SendScreenTest, TheButtonTellsWhetherThereIsSomethingToSendAndOnlyItsMainEnterSends) {
  // No dialog comes up in this test, which leaves prepares as the trace of a started send.
  flow.mode.reset();  // every send ends in the flow's own checks
  openSchmidt();
  EXPECT_EQ(text("sendLabel"), QStringLiteral("Dokumentation senden"));
  EXPECT_EQ(item("sendIcon")->property("name").toString(), QStringLiteral("send"));
  // The seeded ICD codes are worth sending; an emptied code list is not, and a click on the
  // white look still starts the send.
  EXPECT_EQ(buttonColor(), QColor("#0A84FF"));
  // "[]" is not an empty string, so the white look shows that the codes in the list count, not the
  // length of the text.
  recording.patientForm().updateField(QStringLiteral("icd"), QStringLiteral("[]"),
                                      FieldUpdateSource::system);
  ASSERT_TRUE(waitUntil([&] { return buttonColor() == QColor("white"); }));
  test::saveScreenshot(window.get(), "send_control_empty");
  clickAt(QStringLiteral("sendButton"));
  ASSERT_TRUE(waitUntil([&] { return flow.prepares == 1; }));

  // The code list is still empty here: text in one other field is enough to bring the blue back.
  recording.patientForm().updateField(QStringLiteral("history"),
                                      QStringLiteral("Seit drei Tagen Halsschmerzen."),
                                      FieldUpdateSource::doctorTyping);
  ASSERT_TRUE(waitUntil([&] { return buttonColor() == QColor("#0A84FF"); }));

  // Key events sent to the window go to the item with the active focus, so the button needs it
  // before any key is pressed.
  item("sendButton")->forceActiveFocus();
  ASSERT_TRUE(
      waitUntil([&] { return item("sendFocusRing")->property("opacity").toDouble() == 1.0; }));
  test::saveScreenshot(window.get(), "send_control_focused");
  // Key_Enter with the keypad modifier is the number pad's key, and the second press is the main
  // key held down. Neither may add a send, so the count stays at the 1 left by the click; the
  // plain Return after them makes it 2.
  pressKey(Qt::Key_Enter, Qt::KeypadModifier);
  pressKey(Qt::Key_Return, {}, true);
  EXPECT_EQ(flow.prepares, 1);
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return flow.prepares == 2; }));

  // Enter in a field editor stays the editor's.
  state()->cards().card(QStringLiteral("history"))->startEditing();
  // The focus has to have left the button before Return is pressed, or the key would start a third
  // send.
  ASSERT_TRUE(waitUntil([&] { return item("card:history:editor")->hasActiveFocus(); }));
  pressKey(Qt::Key_Return);
  EXPECT_EQ(flow.prepares, 2);
}

TEST_F(SendScreenTest,
       WithoutAPracticePatientTheDialogBlocksUntilSendAnywayThenEnterAndTheButtonSendAlike) {
  // With a mode set, a send stops at the confirmation dialog instead of ending in the checks.
  flow.mode = QStringLiteral("native");
  // The handle 7 travels from the route's arguments into the send action, where it is compared at
  // the end.
  openSchmidt({{"emrWindowHandle", 7}});
  // The seeded patient has no history. With the consent given, the sent history is still expected
  // to begin with "Pat. willigte".
  state()->setConsentGiven(true);
  clickAt(QStringLiteral("sendButton"));
  ASSERT_TRUE(waitUntil([&] { return dialogOpen("sendDocumentationDialog"); }));
  EXPECT_EQ(text("sendWarningText"),
            QStringLiteral("Warnung: Kein Patient im PVS erkannt. Aktueller Patient: "
                           "'Schmidt, Eva 05.03.1980'"));
  EXPECT_EQ(text("insuranceBadgeText"), QStringLiteral("GKV-Patient"));
  EXPECT_EQ(text("sendIcdLine"), QStringLiteral("AD: J03.9"));
  // allowedLook tells how the button looks, not whether it takes clicks. It still takes them, so
  // the refusal has to come from the handler behind it.
  EXPECT_FALSE(item("sendConfirm")->property("allowedLook").toBool());
  test::saveScreenshot(window.get(), "send_dialog_no_practice_patient");

  // Enter and a click both run into the same check. No action is recorded, the dialog stays open,
  // and the log names the reason.
  pressKey(Qt::Key_Return);
  clickAt(QStringLiteral("sendConfirm"));
  EXPECT_TRUE(flow.actions.isEmpty());
  EXPECT_TRUE(dialogOpen("sendDocumentationDialog"));
  EXPECT_TRUE(logs.contains(QStringLiteral(": Send BLOCKED due to patient mismatch")));
  EXPECT_TRUE(logs.contains(QStringLiteral("📤 [SEND_CONFIRMATION] Security check: ❌ FAILED")));

  clickAt(QStringLiteral("sendAnyway"));
  ASSERT_TRUE(item("sendConfirm")->property("allowedLook").toBool());
  // The box goes on, off and on again over these three clicks, so Return finds it ticked and the
  // send goes through.
  clickAt(QStringLiteral("sendAnyway"));  // unticked, it blocks again
  EXPECT_FALSE(item("sendConfirm")->property("allowedLook").toBool());
  clickAt(QStringLiteral("sendAnyway"));
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return flow.actions.size() == 1; }));
  // Gone, its closing animation included.
  ASSERT_TRUE(
      waitUntil([&] { return !popup("sendDocumentationDialog")->property("visible").toBool(); }));
  // The second send starts after the page has reported the first as over, so the next dialog
  // belongs to a new send.
  ASSERT_TRUE(waitUntil([&] { return !state()->send().sending(); }));

  // The same send by the button.
  clickAt(QStringLiteral("sendButton"));
  ASSERT_TRUE(waitUntil([&] { return dialogOpen("sendDocumentationDialog"); }));
  // The override holds for one dialog: the box is unticked again although the patient and the
  // mismatch are the same.
  EXPECT_FALSE(item("sendAnyway")->property("checked").toBool());
  clickAt(QStringLiteral("sendAnyway"));
  clickAt(QStringLiteral("sendConfirm"));
  ASSERT_TRUE(waitUntil([&] { return flow.actions.size() == 2; }));

  // Index 0 is the send by Enter, index 1 the one by the button, in the order they were confirmed.
  // Nothing is appended to the list from here on, so the references stay valid.
  const SendAction& byEnter = flow.actions.at(0);
  const SendAction& byButton = flow.actions.at(1);
  EXPECT_EQ(byEnter.patientName, kSchmidt);
  EXPECT_EQ(byEnter.windowHandle, 7);
  EXPECT_TRUE(byEnter.form.history.startsWith(QStringLiteral("Pat. willigte")));
  // The parts are compared one by one, so a failure names the part that differs between the two
  // ways of sending.
  EXPECT_EQ(byEnter.patientName, byButton.patientName);
  EXPECT_EQ(byEnter.windowHandle, byButton.windowHandle);
  EXPECT_EQ(byEnter.form.toDatabaseMap(), byButton.form.toDatabaseMap());
  EXPECT_EQ(byEnter.browser, byButton.browser);
  EXPECT_EQ(byEnter.cdpFieldMappings, byButton.cdpFieldMappings);
}

TEST_F(SendScreenTest, ASlidePastHalfwayOpensTheReportDialogWhichSendsAValidAddressWithConsent) {
  // In order: the address to fill in, the doctor names used before, of which the first is filled
  // in, and what is known of the last report.
  flow.reportInputs = {
      QStringLiteral("eva@example.de"),
      {QStringLiteral("Dr. Weber"), QStringLiteral("Dr. Roth")},
      ReportEmailMeta{QStringLiteral("K7-QX2P"), QStringLiteral("eva.alt@example.de"),
                      QDateTime(QDate(2025, 3, 3), QTime(9, 5))}};
  openSchmidt();
  dragSendButton(90);  // 90 pixels: not past halfway
  // The button has to be back at rest before the next drag, which takes its starting point from
  // where the button is then.
  ASSERT_TRUE(waitUntil([&] { return state()->send().slideProgress() == 0.0; }));
  EXPECT_EQ(flow.reportRuns, 0);
  EXPECT_EQ(flow.prepares, 0);

  dragSendButton(150);
  ASSERT_TRUE(waitUntil([&] { return dialogOpen("reportEmailDialog"); }));
  EXPECT_EQ(flow.prepares, 0);  // a slide is no send
  EXPECT_EQ(state()->send().slideProgress(), 0.0);
  EXPECT_TRUE(item("lastReportBox")->isVisible());
  EXPECT_EQ(text("lastReportEmail"), QStringLiteral("Gesendet an eva.alt@example.de"));
  EXPECT_EQ(text("lastReportTime"), QStringLiteral("am 03.03.2025 09:05"));
  EXPECT_EQ(text("lastReportPassword"), QStringLiteral("K7-QX2P"));
  EXPECT_TRUE(waitUntil([&] { return item("reportEmailField")->hasActiveFocus(); }));
  EXPECT_EQ(text("reportEmailField"), QStringLiteral("eva@example.de"));
  EXPECT_EQ(text("reportDoctorField"), QStringLiteral("Dr. Weber"));
  // The address filled in is valid; what is missing is the consent.
  EXPECT_FALSE(item("reportSend")->isEnabled());

  test::typeInto(item("reportEmailField"), QStringLiteral("eva@example"));
  EXPECT_TRUE(item("reportEmailError")->isVisible());
  // The reverse case: the consent is given, but "eva@example" lacks a domain ending. The button
  // needs both conditions.
  clickAt(QStringLiteral("reportConsent"));
  EXPECT_FALSE(item("reportSend")->isEnabled());
  // Blanks around the address are accepted here and are gone from the request checked below.
  test::typeInto(item("reportEmailField"), QStringLiteral(" eva@example.de "));
  EXPECT_FALSE(item("reportEmailError")->isVisible());
  EXPECT_TRUE(item("reportSend")->isEnabled());

  click(QStringLiteral("doctorNameHistory"));
  ASSERT_TRUE(waitUntil([&] { return popup("doctorNameMenu")->property("opened").toBool(); }));
  // Raises the menu item's signal directly, without a pointer. The items count from 0, so 1 is
  // "Dr. Roth".
  QMetaObject::invokeMethod(item("doctorName:1"), "triggered");
  EXPECT_EQ(text("reportDoctorField"), QStringLiteral("Dr. Roth"));
  test::saveScreenshot(window.get(), "report_email_dialog");

  // The menu was used last, so the focus is put back into a field of the dialog for Return to act
  // there.
  item("reportEmailField")->forceActiveFocus();
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return flow.reportAnswers.size() == 1; }));
  EXPECT_EQ(flow.reportAnswers.first(),
            (ReportEmailRequest{QStringLiteral("eva@example.de"), QStringLiteral("Dr. Roth")}));
  EXPECT_TRUE(waitUntil([&] { return !dialogOpen("reportEmailDialog"); }));
}

// In a file-transfer mode the export file needs the practice system's patient number: a patient
// added with "+" or read from a window title has none, and the screen says so, with where the
// patient has to come from, before the doctor sends. A patient with the number, or another
// mode, shows nothing extra.
TEST_F(SendScreenTest, WithoutAPatientNumberTheFileTransferSaysWhereThePatientMustComeFrom) {
  // The mode and the identifier decide together. "Schmidt | Eva | 05.03.1980" has three parts and
  // no number, so "gdt" shows the notice; a fourth part, "4711", is the number and removes it. The
  // last case has no number either, but its mode needs none.
  const struct {
    const char* name;
    const char* mode;
    QString identifier;
    bool notice;
  } cases[] = {
      {"added with +", "file_transfer", kSchmidt, true},
      {"from a window title", "gdt", QStringLiteral("Schmidt | Eva | 05.03.1980"), true},
      {"from a GDT request", "file_transfer", QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711"),
       false},
      {"another mode", "native", kSchmidt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is stored before the page opens, and each case opens a page of its own.
    runTask(preferences.setString(QStringLiteral("automation_mode"), QString::fromLatin1(c.mode)));
    openPatient(c.identifier);
    // A notice can also be hidden because the page is still loading. Waiting for the end of that
    // keeps the cases without a notice from passing too early.
    ASSERT_TRUE(waitUntil([&] { return !state()->ui().isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(item("patientNumberNotice")->isVisible(), c.notice);
    if (!c.notice) continue;
    EXPECT_EQ(
        text("patientNumberNotice:text"),
        QStringLiteral("Dieser Patient kann nicht per Dateiaustausch gesendet werden.\n"
                       "Im Dateiaustausch muss der Patient aus dem PVS kommen, denn nur so "
                       "ist seine Patientennummer bekannt. Öffnen Sie den Patienten im PVS "
                       "und rufen Sie Tirva über dessen GDT-Anforderung auf, oder drücken Sie "
                       "die Schnelltaste (Übertragung) in einem PVS-Fenster, das die "
                       "Patientennummer zeigt."));
    EXPECT_TRUE(item("sendButton")->isVisible());  // the send itself stays where it was
    test::saveScreenshot(window.get(), "send_patient_number_notice");
  }
}

}  // namespace
}  // namespace tirva
