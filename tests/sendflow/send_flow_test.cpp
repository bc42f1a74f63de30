// The send from the consultation screen to the practice system and its completion, over the
// devstack: a file route for real, the window check on a simulated desktop, a scripted sequence.
#include "tests/sendflow/send_flow_fixture.h"

#include "app/consultation/report_email/report_email_dialog.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/send/send_documentation_dialog.h"
#include "app/documentation/message_bar_state.h"
#include "app/recording/field_protection/field_protection_state.h"

#include <QTimeZone>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::storedTime;
using test::waitUntil;

// Four parts separated by " | ", the last being the practice system's patient number. The file
// route needs that number: the same identifier cut to three parts is refused further down.
const QString kFlowIdentifier = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");

// Returns bare file names from the folder itself, not from subfolders, and an empty list when
// nothing matches. Comparing the whole list therefore also catches a second, unexpected export.
QStringList exportedFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.gdt")}, QDir::Files);
}

// Each test gets a new fixture object, but the simulated desktop behind `sim` is shared by the
// process, so isolation there depends on the resets in the fixture's SetUp and TearDown.
class SendFlowTest : public test::SendFlowFixture {};

TEST_F(SendFlowTest, AGdtSendSavesFirstSendsTheActiveCategoriesAndCompletes) {
  // "findings" is deliberately left out although the row below holds text for it, so an empty
  // `findings` in the sent form shows that the category filter ran.
  seedCategories({"history", "recommendation", "icd"});
  configureFileTransfer();
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  runTask(preferences.setBool(QStringLiteral("show_duration_documentation"), true));
  runTask(preferences.setInt(QStringLiteral("post_send_expiration_minutes"), 30));
  ConversationPageState* page =
      openPatient(kFlowIdentifier, {{"recommendation", "Kontrolle in einer Woche."},
                                    {"findings", "Rachen gerötet"},
                                    {"dauer", 3900}});
  // The stored 3900 seconds must have reached the session before the send, because the duration
  // line is built from it. Pressing earlier could send a form with a missing or wrong duration.
  ASSERT_TRUE(waitUntil([&] { return recording.recording().state().elapsed == 3900s; }));
  // Typed just now: only the send's own save can have brought it to the row.
  recording.patientForm().updateField(QStringLiteral("history"), QStringLiteral("Halsschmerzen"),
                                      FieldUpdateSource::doctorTyping);
  // The row's times are compared with this reading exactly, so nothing between here and the
  // completion may advance the test clock.
  const QDateTime sentAt = clock.now();

  // The press only starts the send. Its end is observed through the navigation, since the
  // completion of a successful send leads back to "/home" alone.
  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return onlyHome(); }));

  EXPECT_FALSE(page->send().sendDialog().isOpen());
  // An assertion that stops the test, because the lines below index the first entry.
  ASSERT_EQ(observedFileRoute.rowsAtCall.size(), 1);
  // The observed route reads the stored row before it calls the real route, so finding the typed
  // text here proves the order: save first, then send.
  EXPECT_EQ(observedFileRoute.rowsAtCall[0].at("history"), "Halsschmerzen");
  const PatientFormData& sent = observedFileRoute.forms[0];
  EXPECT_EQ(sent.findings, QString());  // no active category
  // 3900 s is 1 h (3600 s) plus 5 min (300 s), hence "1:05:00". It goes on its own line after the
  // stored recommendation text.
  EXPECT_TRUE(sent.recommendation.endsWith(QStringLiteral("\nGesprächsdauer: 1:05:00")))
      << sent.recommendation.toStdString();
  // The name is just the configured prefix "TIRVA" plus the extension ".gdt".
  EXPECT_EQ(exportedFiles(exportFolder), QStringList{QStringLiteral("TIRVA.gdt")});

  const Json row = storedPatient(patientId);
  // The preference counts minutes and the stored time is a moment: 30 minutes become 1800 seconds
  // after the send.
  EXPECT_EQ(storedTime(row, "expiration_datetime"), sentAt.addSecs(30 * 60));
  EXPECT_EQ(storedTime(row, "last_sent_at"), sentAt);
  EXPECT_TRUE(justSent.consume());
  EXPECT_TRUE(toasts.contains(QStringLiteral("success:Export erfolgreich")));
  EXPECT_TRUE(toasts.contains(QStringLiteral("info:Dieser Patient wird in 30 Minuten gelöscht")));
  // The identifier never reaches the log.
  for (const QString& line : logs.lines()) EXPECT_FALSE(line.contains(QStringLiteral("Schmidt")));
}

// The doctor closes the screen while the written file's send is still answering: the patient's
// row is still stamped with the send, but nothing is shown and nothing navigates.
TEST_F(SendFlowTest, ASendCompletingAfterItsScreenClosedStillUpdatesTheRow) {
  configureFileTransfer();
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  runTask(preferences.setInt(QStringLiteral("post_send_expiration_minutes"), 30));
  // Pushed before the patient is opened, so it lies beneath the conversation screen. A completion
  // that wrongly navigated home would replace it, which the last expectation would notice.
  navigator.push(QStringLiteral("/settings"));  // where the doctor went back to
  ConversationPageState* page = openPatient(kFlowIdentifier, {{"history", "Husten"}});
  const QDateTime sentAt = clock.now();
  // Must be set before the press. The hold sits after the real route's send, so the file gets
  // written while the flow still waits for the outcome.
  observedFileRoute.heldAnswers.hold();
  page->send().press();
  ASSERT_TRUE(waitUntil([&] { return observedFileRoute.heldAnswers.waiting() == 1; }));
  // The documentation has already left at this point, which is why the row has to be stamped even
  // though the screen closes next.
  EXPECT_EQ(exportedFiles(exportFolder), QStringList{QStringLiteral("TIRVA.gdt")});

  closePage(page);
  // Drops whatever was shown up to the closing, so the check for no toasts covers the completion
  // alone.
  toasts.clear();
  observedFileRoute.heldAnswers.release();

  // With the screen gone there is no toast or navigation to wait for; the stamped row is the only
  // sign that the completion ran.
  ASSERT_TRUE(
      waitUntil([&] { return storedTime(storedPatient(patientId), "last_sent_at").isValid(); }));
  const Json row = storedPatient(patientId);
  EXPECT_EQ(storedTime(row, "last_sent_at"), sentAt);
  EXPECT_EQ(storedTime(row, "expiration_datetime"), sentAt.addSecs(30 * 60));
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
  // The same completion sets this flag when its screen is still open, as the first test expects.
  // Here it must stay unset, like the toasts and the route.
  EXPECT_FALSE(justSent.consume());
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
}

// What a failed file route leaves: no completion, the screen open, the reason in a toast. A
// patient without the practice system's patient number (added with "+": one part; read from a
// window title: three) is told where a sendable patient comes from.
TEST_F(SendFlowTest, AFileSendThatCannotRunCompletesNothing) {
  // `toast` is the kind and title as one string, `text` the body of that same toast. `configured`
  // says whether the case stores a file transfer configuration before sending.
  struct Case {
    const char* name;
    QString identifier;
    bool configured;
    QString toast;
    QString text;
  };
  const QString noPatientNumber = QStringLiteral(
      "Ungültiger Patient-Identifier\nIm Dateiaustausch muss der Patient aus dem PVS kommen, denn "
      "nur so ist seine Patientennummer bekannt. Öffnen Sie den Patienten im PVS und rufen Sie "
      "Tirva über dessen GDT-Anforderung auf, oder drücken Sie die Schnelltaste (Übertragung) in "
      "einem PVS-Fenster, das die Patientennummer zeigt.");
  // The case without a configuration has to stay first: the loop never removes the configuration
  // once a later case has stored it. The last case does have four parts, so it passes the check
  // for a patient number and fails on its empty second part instead, with a different text.
  const QList<Case> cases{
      {"no configuration", kFlowIdentifier, false, "error:Export-Konfiguration fehlt",
       "Bitte konfigurieren Sie die Export-Einstellungen"},
      {"three parts", QStringLiteral("Schmidt | Eva | 05.03.1980"), true,
       "error:Export fehlgeschlagen", noPatientNumber},
      {"one part", QStringLiteral("Schmidt, Eva 05.03.1980"), true, "error:Export fehlgeschlagen",
       noPatientNumber},
      {"an empty part", QStringLiteral("Schmidt |  | 05.03.1980 | 4711"), true,
       "error:Export fehlgeschlagen", "Patientendaten unvollständig"},
  };
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.configured) configureFileTransfer();
    // Both lists are cleared together because the position of a toast in one is used to look up
    // its text in the other.
    toasts.clear();
    toastTexts.clear();
    ConversationPageState* page = openPatient(c.identifier, {{"history", "Husten"}});
    page->send().press();
    // A failed send leaves the screen open, so its end is read from the send control and not from
    // the navigation.
    ASSERT_TRUE(waitUntil([&] { return !page->send().sending(); }));
    const qsizetype shown = toasts.indexOf(c.toast);
    // Guards the lookup below, as indexOf returns -1 when the toast was not shown.
    ASSERT_NE(shown, -1) << toasts.join(u',').toStdString();
    EXPECT_EQ(toastTexts.at(shown), c.text);
    EXPECT_FALSE(storedTime(storedPatient(patientId), "expiration_datetime").isValid());
    EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/conversation"));
    EXPECT_TRUE(exportedFiles(exportFolder).isEmpty());
    EXPECT_FALSE(justSent.consume());
  }
}

TEST_F(SendFlowTest, ASendNeedsAPatientThatFinishedLoading) {
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  ConversationPageState* page = openImport(QStringLiteral("Neu | Nina | 01.01.1990 | 9"));
  // Makes sure the premise holds: if the import had already loaded its patient, the empty result
  // below would prove nothing.
  ASSERT_TRUE(page->ui().isLoading() || page->patientId().isEmpty());
  EXPECT_FALSE(runTask(flow.prepareSend(page)).has_value());
  EXPECT_TRUE(observedFileRoute.forms.isEmpty());
}

// Only the native mode resolves its recorded targets ahead of the run, without waiting for it.
TEST_F(SendFlowTest, OnlyANativeSendWarmsTheTargetCache) {
  ConversationPageState* page = openPatient(QStringLiteral("Schmidt, Eva"), {{"history", "x"}});
  // The second number is the running total of warm-ups, not the count per mode. Native raises it
  // from 0 to 1, and the modes after it must leave it at 1.
  for (const auto& [mode, warmUps] :
       {std::pair{"gdt", 0}, std::pair{"native", 1}, std::pair{"cdp", 1}, std::pair{"api", 1}}) {
    runTask(preferences.setString(QStringLiteral("automation_mode"), QString::fromLatin1(mode)));
    // The returned action is of no interest here; the flow's warm-up callback raises the counter
    // during this call.
    runTask(flow.prepareSend(page));
    EXPECT_EQ(targetCacheWarmUps, warmUps) << mode;
  }
}

// Two practice-system windows show the consultation's patient: the title closer to the
// configured one wins without asking.
TEST_F(SendFlowTest, OfTwoWindowsOfThePatientTheCloserTitleWinsWithoutADialog) {
  const auto target = [](const char* id) {
    return Json{{"status", "valid"}, {"nativeTarget", {{"automationId", id}}}};
  };
  // "Praxis" occurs in both window titles, so the search alone can't decide; "Praxis Kern Akte" is
  // nearer to the second. The two targets joined with ", " give "Schmidt, Eva", the identifier of
  // the patient opened below.
  writeAutomationConfig(
      {{"emrWindow",
        {{"status", "valid"}, {"searchCriteria", "Praxis"}, {"windowTitle", "Praxis Kern Akte"}}},
       {"targets", {{"last", target("txtLast")}, {"first", target("txtFirst")}}},
       {"patientNameConfig", {{"targetIds", {"last", "first"}}, {"concatenationString", ", "}}}});
  std::vector<desktop_sim::Handle> windows;
  // The closer title is added second, so code that simply took the first matching window would
  // fail. Both windows show the same name, which leaves the title as the only difference.
  for (const char16_t* title : {u"Praxis Labor Befunde", u"Praxis Kern Akte 2"}) {
    sim.setProcessImage(4711, u"C:\\Praxis\\praxis.exe");
    const auto window = sim.addWindow({.title = title, .className = u"Praxis", .processId = 4711});
    sim.setTargetText(window, u"txtLast", u"Schmidt");
    sim.setTargetText(window, u"txtFirst", u"Eva");
    windows.push_back(window);
  }
  ConversationPageState* page = openPatient(QStringLiteral("Schmidt, Eva"), {{"history", "x"}});

  const std::optional<PracticePatientCheck> check =
      runTask(flow.checkPracticePatient(page, QStringLiteral("native")));

  ASSERT_TRUE(check.has_value());
  // The fixture's chooser records each question and answers with no window, so an empty list means
  // the doctor was not asked.
  EXPECT_TRUE(windowChoices.isEmpty());
  EXPECT_EQ(check->emrPatientName, QStringLiteral("Schmidt, Eva"));
  EXPECT_EQ(detection.validator.cachedWindow(), windows[1]);
}

// The recorded sequence gets the statutory patient's form without the private billing list;
// how the run ends decides the completion.
TEST_F(SendFlowTest, TheSequenceRunDecidesTheCompletion) {
  // Both billing lists are active categories. The private one missing from the run's form is thus
  // due to the patient type and not to the category filter.
  seedCategories({"history", "privatleistung", "ebmleistung"});
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("native")));
  // The action is never carried out, since the scripted sequence has no real runner here and
  // simply answers with `sequence.result`.
  sequence.actions = {SequenceAction::fromJson(
      Json{{"type", "click"}, {"targetId", "save"}, {"parameters", Json::object()}})};
  struct Case {
    const char* name;
    ExecutionResult result;
    bool completed;
    QString notice;  // toast or message bar
  };
  const QList<Case> cases{
      {"cancelled", ExecutionResult::failure(QStringLiteral("Cancelled by user"), 2, std::nullopt),
       false, "info:Automatisierung abgebrochen"},
      {"failed", ExecutionResult::failure(QStringLiteral("Target not found"), 1, std::nullopt),
       false, "Automatisierung fehlgeschlagen: Target not found"},
      {"sent", ExecutionResult::succeeded(std::nullopt), true,
       "Automatisierung erfolgreich abgeschlossen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sequence.result = c.result;
    // The forms pile up over the runs, so they are cleared for the size check to count this case
    // alone.
    sequence.runForms.clear();
    toasts.clear();
    ConversationPageState* page =
        openPatient(QStringLiteral("Schmidt, Eva"),
                    {{"history", "Husten"}, {"privatleistung", "GOÄ 1"}, {"ebmleistung", "03000"}});
    // Builds what the screen would hand over after the doctor's confirmation, which lets the test
    // run the send without the dialog.
    const SendAction action = confirmedAction(*page);
    runTask(flow.executeSendAction(page, action));

    ASSERT_EQ(sequence.runForms.size(), 1);
    EXPECT_EQ(sequence.runForms[0].privatleistung, QString());
    EXPECT_EQ(sequence.runForms[0].ebmleistung, QStringLiteral("03000"));
    EXPECT_EQ(storedTime(storedPatient(patientId), "expiration_datetime").isValid(), c.completed);
    EXPECT_EQ(onlyHome(), c.completed);
    // The notice may be a toast or the message bar's text, so both are joined and searched as one
    // string.
    const QString shown = toasts.join(u',') + u',' + page->messageBar().text();
    EXPECT_TRUE(shown.contains(c.notice)) << shown.toStdString();
    EXPECT_FALSE(page->send().automationRunning());
  }
}

// The routes write with what the send was bound to when the flow checked its patient, never
// with what the shared session holds once another patient's screen took it.
TEST_F(SendFlowTest, TheSequenceFiltersTheCodesByTheProvenanceTheSendWasBoundTo) {
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("native")));
  sequence.actions = {SequenceAction::fromJson(
      Json{{"type", "click"}, {"targetId", "save"}, {"parameters", Json::object()}})};
  ConversationPageState* page =
      openPatient(kFlowIdentifier, {{"icd", R"([{"code":"J34.2","description":"Septumdeviation"},)"
                                            R"({"code":"Z01.1","description":"Untersuchung"}])"}});
  page->choosePatientType(QStringLiteral("privat"));
  // Ties Z01.1 to a statutory billing rule while the patient is private, which is what gets it
  // filtered out. J34.2 has no entry and must remain.
  recording.icdProvenance().apply(Json{{"Z01.1", {{"rule", "ebm:03000"}}}});
  const SendAction action = confirmedAction(*page);
  // Has to come after the action is built. A route that read the session now would find no
  // provenance and let Z01.1 through.
  recording.icdProvenance().clear();  // the session now holds another patient's codes

  RouteRequest request{page, action.form, {}, {}, {}, {}, action.binding, {}};
  runTask(sequenceRoute.send(std::move(request)));

  ASSERT_EQ(sequence.runForms.size(), 1);
  // Shows that the route filtered single codes and did not just empty the field.
  EXPECT_TRUE(sequence.runForms[0].icd.contains(QStringLiteral("J34.2")));
  EXPECT_FALSE(sequence.runForms[0].icd.contains(QStringLiteral("Z01.1")))
      << sequence.runForms[0].icd.toStdString();
}

// The doctor leaves the screen while the recorded sequence still runs: a run that pasted the
// documentation counts (the row is stamped), one that failed or was cancelled completes
// nothing, and neither shows anything or navigates.
TEST_F(SendFlowTest, ASequenceRunEndingAfterItsScreenClosedShowsNothing) {
  seedCategories({"history"});
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("native")));
  sequence.actions = {SequenceAction::fromJson(
      Json{{"type", "click"}, {"targetId", "save"}, {"parameters", Json::object()}})};
  const struct {
    const char* name;
    ExecutionResult result;
    bool completed;
  } cases[] = {
      {"failed", ExecutionResult::failure(QStringLiteral("Target not found"), 1, std::nullopt),
       false},
      {"cancelled", ExecutionResult::failure(QStringLiteral("Cancelled by user"), 2, std::nullopt),
       false},
      {"sent", ExecutionResult::succeeded(std::nullopt), true},
  };
  // The completion's first line: it has started.
  const auto completions = [this] {
    // The count covers the whole test's log, so a case compares it before and after its run and
    // doesn't expect zero.
    return std::count_if(logs.lines().begin(), logs.lines().end(), [](const QString& line) {
      return line.contains(QStringLiteral("Updating patient expiration date"));
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sequence.result = c.result;
    navigator.push(QStringLiteral("/settings"));  // where the doctor went back to
    // Seeds a new patient row in each round, so a stamp left by one case can't be mistaken for
    // that of another.
    ConversationPageState* page = openPatient(kFlowIdentifier, {{"history", "Husten"}});
    sequence.heldRuns.hold();
    page->send().press();
    SendDocumentationDialogState& dialog = page->send().sendDialog();
    ASSERT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
    dialog.setSendAnyway(true);  // no practice window to compare the patient with here
    dialog.send();
    // The run has started and is parked inside the sequence, so the screen closes in the middle of
    // it.
    ASSERT_TRUE(waitUntil([&] { return sequence.heldRuns.waiting() == 1; }));
    const QDateTime sentAt = clock.now();

    closePage(page);
    toasts.clear();
    const auto completionsBefore = completions();
    sequence.heldRuns.release();
    // The hold being empty only means the run was let go. Processing the events afterwards gives
    // the flow the chance to start a completion, which the failed cases then rule out.
    ASSERT_TRUE(waitUntil([&] { return sequence.heldRuns.waiting() == 0; }));
    QCoreApplication::processEvents();
    if (c.completed) {
      ASSERT_TRUE(waitUntil(
          [&] { return storedTime(storedPatient(patientId), "last_sent_at").isValid(); }));
      EXPECT_EQ(storedTime(storedPatient(patientId), "last_sent_at"), sentAt);
    } else {
      // The run that did not send has ended: no completion has started.
      EXPECT_EQ(completions(), completionsBefore);
      EXPECT_FALSE(storedTime(storedPatient(patientId), "last_sent_at").isValid());
    }
    // One more pass, so that a toast or navigation queued behind the row's update would show up
    // before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u',').toStdString();
    EXPECT_FALSE(justSent.consume());
    EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("/settings"));
    // Takes away the route pushed at the start of the round, so that the stack doesn't grow from
    // case to case.
    navigator.pop();
  }
}

TEST_F(SendFlowTest, TheReportEmailKeepsItsPasswordInTheSecureStoreOnly) {
  // The stored details hold a password and a time that can't be parsed; the dialog must still
  // open.
  ConversationPageState* page = openPatient(
      kFlowIdentifier,
      {{"history", "Husten"},
       {"custom_fields",
        {{"report_email_meta",
          R"({"email":"frueher@praxis.test","sent_at":"kaputt","password":"alt-123"})"}}}});
  // Not passed to runTask, because the flow waits for a dialog that the test itself answers below.
  QCoro::Task<> run = flow.runReportEmail(page);
  ReportEmailDialogState& dialog = page->send().reportDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
  // The legacy password came from the row; it now lives in the secure store.
  EXPECT_EQ(runTask(account.store.read(reportPasswordKey(patientId))), QStringLiteral("alt-123"));
  dialog.setEmail(QStringLiteral("neu@praxis.test"));
  // A name of blanks only counts as no name: the request body below has no entry for it.
  dialog.setDoctorName(QStringLiteral("   "));
  dialog.setConsent(true);
  dialog.send();
  ASSERT_TRUE(waitUntil([&] { return reportEndpoint.passwords().size() == 1; }));
  // The endpoint has its password before the flow has handled the answer. The secure store and the
  // row are read only once the message bar offers "OK".
  ASSERT_TRUE(waitUntil([&] { return page->messageBar().actionText() == QLatin1String("OK"); }));

  ASSERT_EQ(reportEndpoint.requests().size(), 1u);
  EXPECT_EQ(reportEndpoint.requests()[0].patientId, patientId);
  // Compares the whole body, so any additional field in the request would fail the test too.
  EXPECT_EQ(reportEndpoint.requests()[0].body,
            (Json{{"patient_email", "neu@praxis.test"}, {"language", "de"}}));
  EXPECT_EQ(runTask(account.store.read(reportPasswordKey(patientId))),
            reportEndpoint.passwords()[0]);
  // The details are a JSON text inside the `custom_fields` object, so they need a parse of their
  // own.
  const Json meta = parseJson(QByteArray::fromStdString(storedPatient(patientId)
                                                            .at("custom_fields")
                                                            .at("report_email_meta")
                                                            .get<std::string>()))
                        .value_or(Json());
  EXPECT_EQ(meta.value("email", Json()), "neu@praxis.test");
  EXPECT_FALSE(meta.contains("password"));
  // The new password is shown to the doctor as the message bar's code, although the row doesn't
  // contain it.
  EXPECT_EQ(page->messageBar().code(), reportEndpoint.passwords()[0]);
}

TEST(SendCompletionTimes, TheRowTimesAreUtcWithMillisecondsAndZ) {
  // The first case shows that zero milliseconds are still written out. The second is given at an
  // offset of 3600 s, so 11:00:00.007 local time becomes 10:00:00.007 in UTC.
  const struct {
    QDateTime time;
    const char* expected;
  } cases[] = {
      {QDateTime(QDate(2025, 3, 4), QTime(10, 30), QTimeZone::utc()), "2025-03-04T10:30:00.000Z"},
      {QDateTime(QDate(2025, 3, 4), QTime(11, 0, 0, 7), QTimeZone(3600)),
       "2025-03-04T10:00:00.007Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(utcTimestamp(c.time), QLatin1String(c.expected));
}

}  // namespace
}  // namespace tirva
