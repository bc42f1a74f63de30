// The consultation screen's layout in the shell's window: the sidebar and its width, the header
// toggles, the embedded quick-template panel with the re-categorisation, the hints during a
// recording, the microphone menu's demo entry, the deletion and Escape during an automation run.
#include "tests/consultation/consultation_screen_fixture.h"

#include "app/automation/sequence_cancel.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/templates/quick_template_panel_state.h"

#include <QKeyEvent>
#include <QTest>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using devstack::ScriptedConsultation;
using test::kSchmidt;
using test::runTask;
using test::waitUntil;

class ConsultationLayoutTest : public test::ConsultationScreenFixture {
protected:
  // Opens the patient's screen above the home screen and waits until it has loaded.
  void openPatient(const QString& id) {
    // The home screen lies underneath so that there is a route to return to when the patient's
    // screen closes, as it does after a deletion.
    showHome();
    // The name is passed on encrypted, in the same form as in the stored row.
    navigator.push(QStringLiteral("/conversation"),
                   QVariantMap{{"patientId", id}, {"patientName", encrypted(kSchmidt)}});
    ASSERT_TRUE(waitForRoute("/conversation"));
    // state() can still be null right after the route changes, so it is tested before it is used.
    ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // The centre of an item in the window's coordinates, which the mouse functions of QTest expect.
  QPoint centreOf(const QString& name) {
    QQuickItem* found = item(name);
    return found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
  }
  bool sessionActive() const {
    return state()->property("hints").value<QObject*>()->property("sessionActive").toBool();
  }
  // The German texts that the shown labels and messages are compared with.
  static QString tr(const char* key) { return AppStrings(QStringLiteral("de")).tr(key); }
};

TEST_F(ConsultationLayoutTest, TheSidebarOpensClosesAndKeepsItsWidthWithinItsLimits) {
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)},
                           {"transcript", ScriptedConsultation::kFinalTranscript}}));
  EXPECT_TRUE(glyphs().isEmpty()) << glyphs().join(u'\n').toStdString();
  for (const char* piece :
       {"consultationSidebar", "documentationArea", "hintSlot", "quickTemplatePanel",
        "deletePatientButton", "sendControl", "microphoneChip"})
    EXPECT_TRUE(find(piece)) << piece;
  // Collapsed at first: the rail with the expand button.
  EXPECT_EQ(item("consultationSidebar")->width(), 56);
  EXPECT_FALSE(find("sidebarResizeHandle")->isVisible());
  click("sidebarExpand");
  ASSERT_TRUE(waitUntil([&] { return item("consultationSidebar")->width() == 450; }));
  EXPECT_TRUE(item("sidebarResizeHandle")->isVisible());
  EXPECT_TRUE(shownTranscript().startsWith(QStringLiteral("Arzt: Guten Tag.")));

  // Dragging the handle far to the right stops at 700, far to the left at 250.
  const QPoint handle = centreOf("sidebarResizeHandle");
  // The drag starts at a width of 450, and both moves are measured from the point of the press:
  // 150 to the right gives 600, while 400 would give 850 and stops at 700.
  QTest::mousePress(window.get(), Qt::LeftButton, {}, handle);
  QTest::mouseMove(window.get(), handle + QPoint(150, 0));
  EXPECT_EQ(state()->ui().panelWidth(), 600);
  QTest::mouseMove(window.get(), handle + QPoint(400, 0));
  EXPECT_EQ(state()->ui().panelWidth(), 700);
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, handle + QPoint(400, 0));
  const QPoint moved = centreOf("sidebarResizeHandle");
  // The state holds the new width at once, but the item may take a moment to reach it, so the
  // item's width is waited for.
  ASSERT_TRUE(waitUntil([&] { return item("consultationSidebar")->width() == 700; }));
  QTest::mousePress(window.get(), Qt::LeftButton, {}, centreOf("sidebarResizeHandle"));
  // From 700, a move of 700 to the left would leave a width of 0, so the lower limit of 250
  // applies.
  QTest::mouseMove(window.get(), centreOf("sidebarResizeHandle") - QPoint(700, 0));
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, moved - QPoint(700, 0));
  EXPECT_EQ(state()->ui().panelWidth(), 250);
  test::saveScreenshot(window.get(), "consultation_sidebar_expanded");

  click("sidebarCollapse");
  ASSERT_TRUE(waitUntil([&] { return item("consultationSidebar")->width() == 56; }));
  click("sidebarExpand");
  // The sidebar opens again at the dragged 250 and not at the first 450, so collapsing it does not
  // lose the width.
  ASSERT_TRUE(waitUntil([&] { return item("consultationSidebar")->width() == 250; }));
}

TEST_F(ConsultationLayoutTest, TheHeaderTogglesSetTheGenderAndTheInsuranceOfThePatient) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}, {"patient_gender", "f"}});
  // Set before the screen opens so that the checkbox further down is there from the start.
  runTask(preferences.setBool(QStringLiteral("show_consent_checkbox"), true));
  openPatient(id);
  ASSERT_TRUE(waitUntil([&] { return item("genderToggle")->isVisible(); }));
  EXPECT_TRUE(item("genderToggle:f")->property("checked").toBool());
  EXPECT_EQ(item("genderToggle:f")->property("text").toString(), QString());
  click("genderToggle:m");
  EXPECT_EQ(state()->ui().patientGenderText(), QStringLiteral("m"));
  // The screen's state changes with the click, while the stored row follows later and has to be
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return storedPatient(id).value("patient_gender", "") == "m"; }));

  // The statutory insurance shows the EBM list, the private one the GOÄ list.
  ASSERT_TRUE(waitUntil([&] { return fieldKeys().contains(QStringLiteral("ebmleistung")); }));
  ASSERT_TRUE(item("patientTypeToggle")->isVisible());
  EXPECT_TRUE(item("patientTypeToggle:gkv")->property("checked").toBool());
  click("patientTypeToggle:privat");
  EXPECT_TRUE(state()->ui().isPrivate());
  EXPECT_TRUE(fieldKeys().contains(QStringLiteral("privatleistung")));
  EXPECT_FALSE(fieldKeys().contains(QStringLiteral("ebmleistung")));

  // The consent checkbox the practice asks for.
  ASSERT_TRUE(item("consentCheckbox")->isVisible());
  // toggle() changes the check mark but does not emit toggled(), which Qt keeps for a user's own
  // click. The signal is therefore raised by hand so that the screen hears of the change.
  QMetaObject::invokeMethod(item("consentCheckbox"), "toggle");
  QMetaObject::invokeMethod(item("consentCheckbox"), "toggled");
  EXPECT_TRUE(state()->consentGiven());
  test::saveScreenshot(window.get(), "consultation_header_controls");
}

TEST_F(ConsultationLayoutTest, WithoutABillingCategoryThereIsNoInsuranceToggle) {
  // The account gets a category list of its own, with the history as its single entry, so neither
  // of the two billing lists is among the fields. It has to be stored before the screen opens and
  // reads it.
  devstack.control("POST", "/rows",
                   Json{{"table", "user_report_categories"},
                        {"rows", Json::array({{{"user_id", account.id},
                                               {"category_key", "history"},
                                               {"display_name", "Anamnese"},
                                               {"display_order", 1}}})}});
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  // Without this wait the toggle could be hidden merely because the fields have not loaded yet.
  ASSERT_TRUE(waitUntil([&] { return fieldKeys() == QStringList{"history"}; }));
  EXPECT_FALSE(item("patientTypeToggle")->isVisible());
}

TEST_F(ConsultationLayoutTest, TheEmbeddedPanelRunsTheRecategorisationOnlyWhenItCan) {
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)},
                           {"transcript", ScriptedConsultation::kFinalTranscript}}));
  ASSERT_TRUE(waitUntil([&] { return item("recategorizeButton")->isEnabled(); }));
  click("recategorizeButton");
  // The findings card may not exist until the result has filled it, so it is looked up before its
  // text is read.
  ASSERT_TRUE(waitUntil([&] {
    return find("card:findings") && fieldText("findings") == ScriptedConsultation::kFindings;
  }));
  // One click leads to exactly one request.
  EXPECT_EQ(categorizations.requests().size(), 1u);
  EXPECT_EQ(state()->property("messageBar").value<QObject*>()->property("text").toString(),
            tr("categorization.success"));

  // During a recording there is nothing to re-run.
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return state()->mainRecording(); }));
  EXPECT_FALSE(item("recategorizeButton")->isEnabled());
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return !sessionActive(); }));
  // The patient's transcript can be categorised again as soon as the session is over.
  EXPECT_TRUE(item("recategorizeButton")->isEnabled());
}

// A click on "Stoppen" just as the backend ends the recording starts no new one: neither a press
// that went down on "Stoppen" and comes up after the end, nor one that lands right after it.
TEST_F(ConsultationLayoutTest, AClickOnStoppenAsTheRecordingEndsStartsNothing) {
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  QQuickItem* button = item("recordButton");
  // Starts a recording and returns once the button offers to stop it. The button is off while
  // connecting, so the second wait covers its return as well as the recording itself.
  const auto record = [&] {
    ASSERT_TRUE(runUntil([&] { return button->isEnabled(); }));
    clickOn(button);
    ASSERT_TRUE(runUntil([&] { return state()->mainRecording() && button->isEnabled(); }));
    ASSERT_EQ(text("recordLabel"), tr("recording.stop"));
  };
  // Reports the end over the newest connection and returns as soon as a press would no longer stop
  // anything. That is the moment in which a late click could be taken for a new start.
  const auto backendEndsTheSession = [&] {
    endpoint.sendText(endpoint.connections().back().id,
                      QStringLiteral(R"({"status":"transcription_complete"})"));
    ASSERT_TRUE(runUntil([&] { return !state()->recordPressStops(); }));
  };
  // Every started recording opens one connection, so `upgrades` is the number of recordings begun
  // on purpose so far. The second of running gives an unwanted start the time to show itself.
  const auto nothingStarted = [&](int upgrades) {
    run(1s);
    EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
    EXPECT_EQ(endpoint.upgradeRequestCount(), upgrades);
  };

  // A failed ASSERT inside a lambda leaves only the lambda, so this wrapper is what ends the test.
  ASSERT_NO_FATAL_FAILURE(record());
  // The button is held down while the recording ends, so only the release, which completes the
  // click, comes after the end.
  QTest::mousePress(window.get(), Qt::LeftButton, {}, scenePoint(button));
  ASSERT_NO_FATAL_FAILURE(backendEndsTheSession());
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, scenePoint(button));
  nothingStarted(1);

  ASSERT_NO_FATAL_FAILURE(record());
  ASSERT_NO_FATAL_FAILURE(backendEndsTheSession());
  // Here the whole click, press and release, comes after the end.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, scenePoint(button));
  nothingStarted(2);
  test::saveScreenshot(window.get(), "consultation_record_button_after_the_end");

  // Once the new label has been up for a moment, a click starts the next recording.
  ASSERT_NO_FATAL_FAILURE(record());
  // The third connection shows that the button ignores clicks only for a while and then works
  // again.
  EXPECT_EQ(endpoint.upgradeRequestCount(), 3);
}

// The template bound to the patient, which the screen restores into the session when it opens,
// is what the embedded panel replaces: the question names it, and the fields only it filled are
// emptied.
TEST_F(ConsultationLayoutTest, TheRestoredBindingDecidesWhatTheEmbeddedPanelReplaces) {
  // The two templates fill different fields, the letter the history and the report the findings,
  // so that the effect of a replacement can be told apart field by field.
  const QString letter =
      seedTemplate({{"name", "Arztbrief"}, {"data", {{"history", "Anamnese aus dem Brief"}}}});
  const QString report =
      seedTemplate({{"name", "Befundbericht"}, {"data", {{"findings", "Befund aus dem Bericht"}}}});
  // The history holds exactly the letter's text, while the findings hold text that comes from
  // neither template.
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)},
                           {"word_template_id", letter},
                           {"history", "Anamnese aus dem Brief"},
                           {"findings", "Vom Arzt"}}));
  // The binding may arrive after the screen counts as loaded. Applied earlier, the report would
  // find no template to replace.
  ASSERT_TRUE(waitUntil([&] { return recording.recording().templateBinding().has_value(); }));
  auto* panel = qobject_cast<QuickTemplatePanelState*>(
      item("quickTemplatePanel")->property("panelState").value<QObject*>());
  ASSERT_TRUE(panel);
  // Both templates have to be in the panel's list before one of them is applied by its id.
  ASSERT_TRUE(waitUntil([&] { return !panel->loading() && panel->templateCount() == 2; }));

  panel->applyQuickTemplate(report);
  ASSERT_TRUE(waitUntil([&] { return !panel->question().isEmpty(); }));
  const QVariantMap question = panel->question();
  EXPECT_TRUE(question.value("text").toString().contains(QStringLiteral("Arztbrief")))
      << question.value("text").toString().toStdString();
  EXPECT_TRUE(question.value("text").toString().contains(QStringLiteral("Befundbericht")));
  test::saveScreenshot(window.get(), "consultation_template_question");
  // The answer names the question it belongs to by its id, and true agrees to the replacement.
  panel->answerQuestion(question.value("id").toInt(), true);
  ASSERT_TRUE(waitUntil([&] { return fieldText("findings") == "Befund aus dem Bericht"; }));
  // The history came from the letter alone and is emptied, while the findings now hold the
  // report's text in place of the doctor's.
  EXPECT_TRUE(fieldText("history").isEmpty());
  EXPECT_EQ(recording.recording().templateBinding()->templateId, report);
}

TEST_F(ConsultationLayoutTest, TheCoachCardAndTheWrapUpToastFollowTheRecording) {
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  // The card exists from the start and is only hidden, so its visibility is checked and not its
  // presence.
  EXPECT_FALSE(find("coachCard")->isVisible());
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return state()->mainRecording(); }));
  ASSERT_TRUE(waitUntil([&] { return find("coachCard")->isVisible(); }));
  test::saveScreenshot(window.get(), "consultation_coach_card");
  click("dismissCoachCard");
  ASSERT_TRUE(waitUntil([&] { return !find("coachCard")->isVisible(); }));
  EXPECT_EQ(
      logs.lines().filter(QStringLiteral("[SESSION_PHASE] Coach card dismissed by user")).size(),
      1);

  // The phase is set directly on the session, so the toast does not depend on what is said in the
  // recording.
  recording.sessionPhase().setPhase(300, SessionPhase::endingSoon, QStringLiteral("test"));
  ASSERT_TRUE(waitUntil([&] { return find("wrapUpToast")->isVisible(); }));
  test::saveScreenshot(window.get(), "consultation_wrap_up_toast");
  // The session's clean-up resets the phase, and the toast goes with it.
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return !sessionActive(); }));
  ASSERT_TRUE(waitUntil([&] { return !find("wrapUpToast")->isVisible(); }));
  // The toast is not tied to a running recording: a phase that ends soon shows it without one.
  recording.sessionPhase().setPhase(310, SessionPhase::endingSoon, QStringLiteral("test"));
  ASSERT_TRUE(waitUntil([&] { return find("wrapUpToast")->isVisible(); }));
  click("dismissWrapUpToast");
  ASSERT_TRUE(waitUntil([&] { return !find("wrapUpToast")->isVisible(); }));
}

TEST_F(ConsultationLayoutTest, TheMicrophoneMenuListsItsEntriesAndAsksBeforeTheDemoOverwrites) {
  // The filled history gives the demo something to overwrite, which is what brings up the
  // question.
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)}, {"history", "Vom Arzt."}}));
  click("microphoneChip");
  ASSERT_TRUE(waitUntil([&] { return popup("microphoneMenu")->property("opened").toBool(); }));
  // No device found: no system default, a greyed line instead.
  EXPECT_TRUE(item("microphone:header")->isVisible());
  EXPECT_FALSE(item("microphone:default")->isVisible());
  EXPECT_TRUE(item("microphone:notFound")->isVisible());
  EXPECT_FALSE(item("microphone:notFound")->isEnabled());
  EXPECT_TRUE(logs.contains(QStringLiteral("[MIC_SELECTOR] Building menu with 0 mics")));
  EXPECT_TRUE(glyphs().isEmpty()) << glyphs().join(u'\n').toStdString();
  test::saveScreenshot(window.get(), "consultation_microphone_menu_empty");

  // The entry's signal is raised directly, so the test does not have to hit the entry in the open
  // menu.
  QMetaObject::invokeMethod(item("microphone:demo"), "triggered");
  ASSERT_TRUE(waitUntil([&] { return popup("overwriteDialog")->property("opened").toBool(); }));
  clickInDialog("overwriteDialog", "confirmCancel");
  ASSERT_TRUE(waitUntil([&] { return !popup("overwriteDialog")->property("visible").toBool(); }));
  // Cancelling keeps the doctor's text. It is read from the form itself and not from what the
  // screen shows.
  EXPECT_EQ(recording.patientForm().fieldValue(QStringLiteral("history")),
            QStringLiteral("Vom Arzt."));

  click("microphoneChip");
  ASSERT_TRUE(waitUntil([&] { return popup("microphoneMenu")->property("opened").toBool(); }));
  QMetaObject::invokeMethod(item("microphone:demo"), "triggered");
  ASSERT_TRUE(waitUntil([&] { return popup("overwriteDialog")->property("opened").toBool(); }));
  clickInDialog("overwriteDialog", "confirmAccept");
  // Once accepted, the demo fills the form, which shows in the transcript's first words.
  ASSERT_TRUE(waitUntil([&] {
    return recording.patientForm().fieldValue(QStringLiteral("transcript")).startsWith("Doc: ");
  }));
}

TEST_F(ConsultationLayoutTest, TheConfirmedDeletionClosesTheScreen) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  openPatient(id);
  // The row holds the name encrypted, so a readable title shows that it has been decrypted, which
  // the question below needs as well.
  ASSERT_TRUE(waitUntil([&] { return text("appBarTitle") == kSchmidt; }));
  click("deletePatientButton");
  ASSERT_TRUE(waitUntil([&] { return popup("deletePatientDialog")->property("opened").toBool(); }));
  EXPECT_TRUE(inDialog("deletePatientDialog", "confirmMessage")
                  ->property("text")
                  .toString()
                  .contains(kSchmidt));
  test::saveScreenshot(window.get(), "consultation_delete_dialog");
  clickInDialog("deletePatientDialog", "confirmAccept");
  ASSERT_TRUE(waitForRoute("/home"));
  // Checked without waiting: by the time the screen has closed, the row must already be gone.
  EXPECT_TRUE(storedPatients().empty());
  EXPECT_TRUE(toasts.contains(QStringLiteral("success:") + tr("patient.deleteSuccess")));
}

TEST_F(ConsultationLayoutTest, EscapeAsksARunningSequenceToEndAndLeavesTheKeyToOthers) {
  openPatient(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  // The request to cancel is kept outside the fixture, so it is cleared here and again at the end
  // to keep this test and others apart.
  clearSequenceCancel();
  // sendEvent() delivers the key before it returns, so the event already tells whether the window
  // took it. A key that is not accepted stays free for other handlers.
  const auto escape = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &press);
    return press.isAccepted();
  };
  // Nothing runs: nothing happens.
  EXPECT_FALSE(escape());
  EXPECT_FALSE(sequenceCancelRequested());

  state()->send().setAutomationRunning(true);
  // The key is not accepted even when it ends a sequence, so others can still react to it.
  EXPECT_FALSE(escape());
  EXPECT_TRUE(sequenceCancelRequested());
  // The running mark goes at once and does not wait for the sequence to notice the request.
  EXPECT_FALSE(state()->send().automationRunning());
  clearSequenceCancel();
}

}  // namespace
}  // namespace tirva
