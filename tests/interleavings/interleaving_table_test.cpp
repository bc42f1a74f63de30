// The interleaving table: every patient-writing flow against every outside event, at each of the
// flow's await points. A row is a flow the doctor starts for patient A; a column is an event for
// patient B (or the page, or the session) that comes while the flow waits; a case holds the
// flow's n-th await (a call of its fakes, a request to a stand-in), injects the event, releases
// the await and lets everything end. Then nothing of A has reached B's record, tab, address or
// file, nothing is written for a target that moved, no screen is left loading or busy, and the
// doctor has been told where a write was refused. A case whose flow ends before its n-th await
// says so: the row's count of awaits is then too high and the table's count is lowered.
#include "tests/interleavings/interleaving_fixture.h"

#include "app/browser_record/browser_record_services.h"
#include "app/browser_record/cdp_test_screen_state.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/consultation/report_email/report_email_dialog.h"
#include "app/consultation/send/send_control_state.h"
#include "app/consultation/send/send_documentation_dialog.h"
#include "app/core/app_strings.h"
#include "app/detection/active_cdp_connection.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/documentation/message_bar_state.h"
#include "app/integrations/fhir_test_send_state.h"
#include "app/recording/session/recording_state_notifier.h"
#include "native/wordsim/word_sim.h"
#include "tests/support/browser_session.h"

#include <qcoro/qcorotimer.h>
#include <QDeadlineTimer>

#include <iostream>
#include <string>

namespace tirva::test {

AwaitPoints& tablePoints() {
  static AwaitPoints points;
  return points;
}

HeldTraffic& hostedRelay() {
  // Reachable for the whole run (the relay outlives every fixture); the leak check counts only
  // what nothing points at.
  static HeldTraffic* relay = new HeldTraffic(tablePoints());
  return *relay;
}

namespace {

// Every case of this program reaches the hosted project through the relay.
const bool kRelayed = [] {
  ConsultationFixture::defaultDevstack = [] { return InterleavingFixture::relayedDevstack(); };
  return true;
}();

enum class Flow {
  sendByFileTransfer,
  sendBySequence,
  sendByCasefile,
  sendByFhir,
  sendByWordLetter,
  sendByBrowserRecord,
  reportEmail,
  fhirTestSend,
  browserTestFill,
  importOpen,
  patientCreation,
  recordStartStop,
};

struct Row {
  Flow flow;
  const char* name;
  int awaits;  // the await points the table holds in turn
};

// The rows and how many awaits each has (a case past the last checks that there are no more).
const Row kRows[] = {
    {Flow::sendByFileTransfer, "SendByFileTransfer", 2},
    {Flow::sendBySequence, "SendByNativeSequence", 4},
    {Flow::sendByCasefile, "SendByRestCasefile", 5},
    {Flow::sendByFhir, "SendByFhir", 3},
    {Flow::sendByWordLetter, "SendByWordLetter", 1},
    {Flow::sendByBrowserRecord, "SendByBrowserRecord", 2},
    {Flow::reportEmail, "ReportEmail", 5},
    {Flow::fhirTestSend, "FhirTestSend", 7},
    {Flow::browserTestFill, "BrowserTestFill", 1},
    {Flow::importOpen, "ImportOrHotkeyOpen", 12},
    {Flow::patientCreation, "PatientCreationWithScreenshot", 10},
    {Flow::recordStartStop, "RecordStartStop", 2},
};

const Outside kColumns[] = {Outside::gdtImport, Outside::launchLink, Outside::hotkey,
                            Outside::back,      Outside::signOut,    Outside::practiceShowsB};

struct Cell {
  Row row;
  Outside event;
  int await;
};

std::vector<Cell> allCells() {
  std::vector<Cell> cells;
  for (const Row& row : kRows)
    for (const Outside event : kColumns)
      for (int await = 0; await <= row.awaits; ++await) cells.push_back({row, event, await});
  return cells;
}

// Goes on once `condition` holds, or after the bound the test's own waits give up at; the event
// loop runs meanwhile, the manual clock does not.
QCoro::Task<> until(std::function<bool()> condition) {
  QDeadlineTimer bound(std::chrono::seconds(30));
  while (!condition() && !bound.hasExpired())
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

class InterleavingTable : public InterleavingFixture, public testing::WithParamInterface<Cell> {
protected:
  void TearDown() override {
    if (HasFailure() || IsSkipped() || qEnvironmentVariableIsSet("TIRVA_TABLE_LOG")) {
      const QStringList& lines = logs.lines();
      const qsizetype from = qEnvironmentVariableIsSet("TIRVA_TABLE_LOG") ? 0 : lines.size() - 40;
      std::string tail;
      for (qsizetype i = std::max<qsizetype>(0, from); i < lines.size(); ++i)
        tail += lines[i].toStdString() + '\n';
      std::cerr << "awaits: " << points.labels().join(u", ").toStdString() << "\nlog:\n" << tail;
    }
    InterleavingFixture::TearDown();
  }

  Flow rowFlow() const { return GetParam().row.flow; }

  // ---- the rows: the scene before the count starts, the flow, and what it must leave ----

  void prepare() {
    switch (rowFlow()) {
      case Flow::sendByFileTransfer:
        seedCategories({"history", "findings"});
        configureFileTransfer();
        runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
        ASSERT_TRUE(openA());
        break;
      case Flow::sendBySequence:
        seedCategories({"history"});
        runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("native")));
        sequence.actions = {SequenceAction::fromJson(
            Json{{"type", "click"}, {"targetId", "anamnese"}, {"parameters", Json::object()}})};
        sequence.points = &points;
        sequence.onRun = [this] {
          runWindowTitles.append(QString::fromStdU16String(sim.window(window)->spec.title));
        };
        ASSERT_TRUE(openA());
        break;
      case Flow::sendByCasefile:
        seedCategories({"history", "findings"});
        configureDuria({{"history", "ANAM"}, {"findings", "BEF"}});
        ASSERT_TRUE(openA({{"findings", "Erguss"}}));
        break;
      case Flow::sendByFhir:
        seedCategories({"history", "icd"});
        runTask(preferences.setString(
            ApiIntegrationConfiguration::kPreferenceKey,
            QString::fromUtf8(
                toJsonBytes(Json{{"activeProvider", "t2med"}, {"t2med", Json::object()}}))));
        runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("api")));
        t2medContexts.put({kContextA, fhir.baseAddress(), {}, clock.now()}, QStringLiteral("11"));
        ASSERT_TRUE(openA({{"icd", R"([{"code":"M25.56","description":"Knieschmerz"}])"}}));
        break;
      case Flow::sendByWordLetter:
        wordsim::WordSim::instance().reset();
        seedCategories({"history"});
        runTask(
            preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("word_com")));
        letterOf(kPatientA);
        // The practice system opens B's letter as it shows B.
        onPracticeSwitch = [this] { letterOf(kPatientB); };
        ASSERT_TRUE(openA());
        recording.recording().bindTemplate(
            QStringLiteral("t1"), QStringLiteral("Arztbrief"), Json::object(),
            toJsonText(Json{{"doc_map_version", 1},
                            {"source_template_fingerprint", "f"},
                            {"gaps", Json::array()},
                            {"sections", {{"history", "Anamnese"}}}}),
            std::nullopt);
        break;
      case Flow::fhirTestSend:
        seedCategories({"history", "icd"});
        navigator.push(QStringLiteral("/home"));
        navigator.push(QStringLiteral("/api-integrations/configuration"));
        t2medContexts.put({kContextA, fhir.baseAddress(), {}, clock.now()}, QStringLiteral("11"));
        testSend = std::make_unique<FhirTestSendState>(integrations, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !testSend->loading(); }));
        coveredScreen = [this] {
          return testSend && testSend->isShown() && !testSend->isTopRoute();
        };
        // The section goes with its page, as the shell deletes it.
        QObject::connect(&navigator, &Navigator::changed, testSend.get(), [this] {
          if (testSend && !testSend->isShown()) {
            testSend->dispose();
            testSend->deleteLater();
            testSend.release();
          }
        });
        testSend->setProperty("dryRun", false);
        QObject::connect(testSend.get(), &FhirTestSendState::confirmRequested, testSend.get(),
                         [this] { answering = confirmTestSend(); });
        break;
      case Flow::sendByBrowserRecord:
        seedCategories({"history"});
        runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("cdp")));
        ASSERT_NO_FATAL_FAILURE(openRecordTab("send_record.html"));
        ASSERT_TRUE(openA());
        break;
      case Flow::browserTestFill:
        ASSERT_NO_FATAL_FAILURE(openRecordTab("test_record.html"));
        runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, recordPage.toString()));
        runTask(preferences.setString(CdpConfiguration::kFieldMappingsKey,
                                      R"({"history":"#history","patientName":"#patient"})"));
        runTask(preferences.setStringList(CdpConfiguration::kPatientNameSelectorsKey,
                                          {QStringLiteral("#patient")}));
        navigator.push(QStringLiteral("/home"));
        navigator.push(QStringLiteral("/cdp/test"));
        testFill = std::make_unique<CdpTestScreenState>(browserDeps, browserReading);
        ASSERT_TRUE(waitAdvancing([&] {
          return testFill->isConnected() && !testFill->isLoading();
        })) << testFill->errorMessage().toStdString();
        coveredScreen = [this] {
          return testFill && testFill->isShown() && !testFill->isTopRoute();
        };
        QObject::connect(testFill.get(), &CdpTestScreenState::testSendConfirmationRequested,
                         testFill.get(), [this] { answering = confirmTestFill(); });
        QObject::connect(&navigator, &Navigator::changed, testFill.get(), [this] {
          if (testFill && !testFill->isShown()) {
            testFill->dispose();
            testFill->deleteLater();
            testFill.release();
          }
        });
        break;
      case Flow::reportEmail:
        seedCategories({"history"});
        ASSERT_TRUE(openA({{"custom_fields",
                            {{"report_email_meta",
                              R"({"email":"anna.keller@example.de","password":"keller-1"})"}}}}));
        break;
      case Flow::importOpen:
        patientA = seedPatient({{"patientnumber", encrypted(kPatientA)}, {"history", kTextOfA}});
        patientId = patientA;
        navigator.push(QStringLiteral("/home"));
        break;
      case Flow::patientCreation:
        navigator.push(QStringLiteral("/home"));
        break;
      case Flow::recordStartStop:
        ASSERT_TRUE(openA());
        break;
    }
  }

  QCoro::Task<> runFlow() {
    switch (rowFlow()) {
      case Flow::sendByFileTransfer: {
        ConversationPageState* a = screenOfA();
        a->send().press();
        co_await until([this] { return !screenOfA() || !screenOfA()->send().sending(); });
        break;
      }
      case Flow::sendBySequence: {
        // The send as the screen hands it over once the doctor confirmed it for the practice
        // window that showed A.
        ConversationPageState* a = screenOfA();
        SendAction action = confirmedAction(*a);
        action.windowHandle = static_cast<qint64>(window);
        action.patientName = a->ui().patientName();
        action.practicePatientName = QStringLiteral("Keller | Anna | 01.02.1960");
        co_await flow.executeSendAction(a, std::move(action));
        break;
      }
      case Flow::sendByCasefile:
      case Flow::sendByFhir:
      case Flow::sendByWordLetter: {
        ConversationPageState* a = screenOfA();
        a->send().press();
        co_await until([this] { return !screenOfA() || !screenOfA()->send().sending(); });
        break;
      }
      case Flow::sendByBrowserRecord: {
        // The send as the dialog hands it over, bound to the record the check read; the route
        // runs after the hand-over's own await.
        ConversationPageState* a = screenOfA();
        SendAction action = confirmedAction(*a);
        // A client of its own, as the practice check makes: the flow disconnects it at the end.
        std::shared_ptr<CdpClient> client = makeBrowserClient();
        if (!co_await client->connectToTab(browser->pageAddress)) {
          ADD_FAILURE() << "the send's client found no record tab";
          break;
        }
        action.browser = client;
        action.cdpFieldMappings =
            BrowserFieldMappings{{QStringLiteral("history"), QStringLiteral("#history")}};
        action.binding.tabAddress = co_await client->currentUrl();
        co_await points.pass(QStringLiteral("send handed over"));
        if (!screenOfA()) break;
        co_await flow.executeSendAction(screenOfA(), std::move(action));
        break;
      }
      case Flow::browserTestFill:
        testFill->testSend();
        co_await until([this] { return !testFill || !testFill->isLoading(); });
        break;
      case Flow::fhirTestSend:
        testSend->requestSend();
        co_await until(
            [this] { return !testSend || (!testSend->sending() && testSend->canSend()); });
        break;
      case Flow::reportEmail: {
        ConversationPageState* a = screenOfA();
        answerReportDialog(*a);
        a->send().dragBy(10'000);
        a->send().endDrag();
        co_await until([this] { return !screenOfA() || !screenOfA()->send().reporting(); });
        break;
      }
      case Flow::importOpen:
        co_await hotkeyImport.importPatient(kPatientA, static_cast<qint64>(window));
        co_await until([this] { return settledScreens(); });
        break;
      case Flow::patientCreation: {
        const PatientImportResult result =
            co_await hotkeyImport.importPatient(kPatientA, static_cast<qint64>(window));
        if (result.patientId && patientA.isEmpty()) patientA = *result.patientId;
        co_await until([this] { return settledScreens(); });
        if (patientA.isEmpty()) {
          for (ConversationPageState* page : shell.pages())
            if (page->parameters().initialRawPatientIdentifier == kPatientA)
              patientA = page->patientId();
        }
        break;
      }
      case Flow::recordStartStop: {
        ConversationPageState* a = screenOfA();
        a->toggleRecording(a->recordPressStops());
        co_await until([this] {
          return !screenOfA() || recording.recording().state().state != RecordingState::idle ||
                 !screenOfA()->messageBar().text().isEmpty();
        });
        if (screenOfA() && screenOfA()->recordPressStops()) screenOfA()->toggleRecording(true);
        co_await until([this] {
          const RecordingState state = recording.recording().state().state;
          return state == RecordingState::idle || state == RecordingState::recording;
        });
        break;
      }
    }
  }

  void checkRow() {
    switch (rowFlow()) {
      case Flow::sendByFileTransfer: {
        const QString file = exported();
        if (!file.isEmpty()) {
          EXPECT_FALSE(file.contains(QStringLiteral("4711"))) << "A's file names B";
          EXPECT_FALSE(file.contains(QStringLiteral("Schmidt"))) << "A's file names B";
        }
        break;
      }
      case Flow::sendBySequence:
        for (const QString& title : runWindowTitles)
          EXPECT_FALSE(title.contains(QStringLiteral("Schmidt")))
              << "A's documentation ran into B's practice window";
        if (GetParam().event == Outside::practiceShowsB && runWindowTitles.isEmpty())
          expectToldOnA();
        break;
      case Flow::sendByCasefile:
        for (const devstack::RecordedRequest& request : duria.requests()) {
          if (request.path != QLatin1String("/write-casefile")) continue;
          EXPECT_TRUE(request.body.contains(R"("patient_id":"11")"))
              << "a casefile of A went to " << request.body.toStdString();
        }
        break;
      case Flow::sendByFhir:
      case Flow::fhirTestSend:
        for (const Json& bundle : fhir.bundles()) {
          EXPECT_FALSE(QString::fromStdString(bundle.dump()).contains(QStringLiteral("4711")))
              << "A's bundle went into B's chart";
        }
        if (rowFlow() == Flow::fhirTestSend && testSend &&
            GetParam().event == Outside::launchLink && fhir.bundles().empty()) {
          EXPECT_EQ(testSend->errorText(), movedText()) << "the refused test send does not say why";
        }
        break;
      case Flow::sendByWordLetter:
        for (wordsim::DocumentModel* letter : letters) {
          if (letter->name == letterOf(kPatientA).name) continue;
          EXPECT_FALSE(QString::fromStdU16String(letter->story()).contains(kTextOfA))
              << "A's documentation went into another patient's letter";
        }
        break;
      case Flow::sendByBrowserRecord:
      case Flow::browserTestFill:
        if (historyAtSwitch && !historyAtSwitch->contains(QStringLiteral("Knie")) &&
            !historyAtSwitch->contains(QStringLiteral("Test"))) {
          const QString now =
              browser->evaluate(QStringLiteral("document.getElementById('history').value"))
                  .get<QString>();
          EXPECT_EQ(now, *historyAtSwitch) << "the record of B was filled after the tab moved";
          if (GetParam().event == Outside::practiceShowsB) {
            if (rowFlow() == Flow::sendByBrowserRecord) expectToldOnA();
            if (testFill) {
              EXPECT_EQ(testFill->errorMessage(), movedText())
                  << "the refused test fill does not say why";
            }
          }
        }
        break;
      case Flow::reportEmail:
        for (const devstack::ReportSenderEndpoint::Request& request : reportEndpoint.requests()) {
          EXPECT_EQ(request.patientId, patientA) << "a report of A went out for another patient";
          EXPECT_EQ(QString::fromStdString(request.body.value("patient_email", std::string())),
                    QStringLiteral("anna.keller@example.de"));
        }
        break;
      case Flow::importOpen:
      case Flow::patientCreation:
        for (const devstack::ReceivedUpload& upload : screenshots.uploads()) {
          EXPECT_EQ(QString::fromUtf8(upload.part("patient_id")->data), patientA)
              << "a picture went to another patient's row";
        }
        break;
      case Flow::recordStartStop:
        break;
    }
  }

  // Whether the flow is one that does not open a screen itself (so B's screen, once open, stays).
  static bool opens(Flow flow) { return flow != Flow::importOpen && flow != Flow::patientCreation; }

  // The report e-mail's dialog, answered as the doctor would once it opens; its being open is
  // one await of the flow.
  void answerReportDialog(ConversationPageState& page) {
    ReportEmailDialogState* dialog = &page.send().reportDialog();
    QObject::connect(dialog, &ReportEmailDialogState::openChanged, dialog, [this, dialog] {
      if (dialog->isOpen()) answering = answer(dialog);
    });
  }
  QCoro::Task<> answer(QPointer<ReportEmailDialogState> dialog) {
    if (aCovered()) ++coveredQuestions;
    co_await points.pass(QStringLiteral("report e-mail dialog open"));
    if (!dialog || !dialog->isOpen()) co_return;
    dialog->setDoctorName(QStringLiteral("Dr. Weber"));
    dialog->setConsent(true);
    dialog->send();
  }

  // The doctor confirms the test send's question once it asks; its being open is one await.
  QCoro::Task<> confirmTestSend() {
    if (aCovered()) ++coveredQuestions;
    co_await points.pass(QStringLiteral("test send question open"));
    if (testSend) testSend->confirmSend();
  }
  QString movedText() const {
    return AppStrings::of(language.get()).tr(QStringLiteral("target.moved"));
  }
  // A's screen, still open, says its write was refused because the target moved.
  void expectToldOnA() {
    if (ConversationPageState* a = screenOfA()) {
      EXPECT_EQ(a->messageBar().text(), movedText()) << "A's refused send does not say why";
    }
  }
  // The record page of A in headless Chromium on the fixture's clock; the practice system's
  // switch to B moves the tab to B's record.
  void openRecordTab(const char* file) {
    recordPage = QUrl::fromLocalFile(QStringLiteral(TIRVA_BROWSER_PAGES "/") + QLatin1String(file));
    browser.emplace(clock);
    ASSERT_TRUE(browser->open(recordPage, recordPage.toString()));
    browserEndpoint = {QStringLiteral("127.0.0.1"), browser->chromium->port()};
    browser->evaluate(
        QStringLiteral("document.getElementById('patient').textContent = 'Keller, Anna'"));
    onPracticeSwitch = [this] {
      historyAtSwitch =
          browser->evaluate(QStringLiteral("document.getElementById('history').value"))
              .get<QString>();
      browser->evaluate(
          QStringLiteral("history.pushState({}, '', '?patient=4711');"
                         "document.getElementById('patient').textContent = 'Schmidt, Eva'; 1"));
    };
  }
  // Waits for `done`, moving the manual clock on while only time is awaited.
  bool waitAdvancing(const std::function<bool()>& done) {
    return waitUntil(
        [&] {
          if (!done() && clock.activeTimerCount() > 0 && !browserEvaluating())
            clock.advance(std::chrono::milliseconds(100));
          return done();
        },
        std::chrono::seconds(30));
  }
  // A client of the record tab, counted so that the clock waits while any of them evaluates.
  std::shared_ptr<CdpClient> makeBrowserClient() {
    auto client = std::make_shared<CdpClient>(clock, browser->network, browserEndpoint);
    browserClients.push_back(client);
    return client;
  }
  bool browserEvaluating() const {
    if (browser && browser->client->pendingEvaluationCount() > 0) return true;
    for (const std::weak_ptr<CdpClient>& held : browserClients)
      if (const std::shared_ptr<CdpClient> client = held.lock())
        if (client->pendingEvaluationCount() > 0) return true;
    return false;
  }
  // The browser's rows move the manual clock on while only time is awaited; the others never
  // move it.
  bool waitFor(const std::function<bool()>& done) {
    if (rowFlow() == Flow::sendByBrowserRecord || rowFlow() == Flow::browserTestFill)
      return waitAdvancing(done);
    return waitUntil(done, std::chrono::seconds(30));
  }
  QCoro::Task<> confirmTestFill() {
    if (aCovered()) ++coveredQuestions;
    co_await points.pass(QStringLiteral("test fill question open"));
    if (testFill) testFill->confirmTestSend();
  }

  // The letter of a patient in the simulated word processor, opened once.
  wordsim::DocumentModel& letterOf(const QString& identifier) {
    const QStringList parts = identifier.split(QStringLiteral(" | "));
    const std::u16string name =
        (parts.value(0) + QStringLiteral(" Arztbrief.docx")).toStdU16String();
    for (wordsim::DocumentModel* letter : letters)
      if (letter->name == name) return *letter;
    wordsim::DocumentModel& letter =
        wordsim::WordSim::instance().addInstance().addDocument(name, u"C:\\Briefe");
    letter.append((parts.value(0) + QStringLiteral(", ") + parts.value(1) +
                   QStringLiteral("\rAnamnese\r\rMit freundlichen Gr\u00FC\u00DFen\r"))
                      .toStdU16String());
    letters.push_back(&letter);
    return letter;
  }

  std::optional<BrowserSession> browser;
  QUrl recordPage;
  CdpEndpoint browserEndpoint;
  std::vector<std::weak_ptr<CdpClient>> browserClients;
  std::optional<QString> historyAtSwitch;  // the tab's history field as it moved to B
  CdpService cdpService{preferences};
  ActiveCdpConnection browserConnection;
  CdpPatientValidator browserValidator{preferences, browserConnection, clock};
  BrowserPatientReading browserReading{browserConnection, browserValidator};
  BrowserRecordDependencies browserDeps{
      navigator,
      *language,
      services,
      clock,
      preferences,
      cdpService,
      [this] { return makeBrowserClient(); },
      []() -> QCoro::Task<bool> { co_return true; },
      [] { return std::optional<CategoryList>(); },
      []() -> QCoro::Task<CategoryList> { co_return CategoryList{}; },
      [] {}};
  std::unique_ptr<CdpTestScreenState> testFill;
  QCoro::Task<> answering;
  QStringList runWindowTitles;  // the practice window's title as each sequence run started
  std::unique_ptr<FhirTestSendState> testSend;
  std::vector<wordsim::DocumentModel*> letters;
};

TEST_P(InterleavingTable, WritesOnlyForItsTargetAndLeavesNothingBusy) {
  const Cell cell = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepare());
  ASSERT_TRUE(waitQuiet());
  toasts.clear();

  points.arm(cell.await);
  bool flowEnded = false;
  const auto flowing = [&]() -> QCoro::Task<> {
    flowRunning = true;
    co_await runFlow();
    flowRunning = false;
    flowEnded = true;
  };
  QCoro::Task<> running = flowing();
  ASSERT_TRUE(waitFor([&] { return points.holding() || flowEnded; }))
      << "awaits so far: " << points.labels().join(u", ").toStdString();
  if (!points.holding()) {
    points.disarm();
    if (cell.await < cell.row.awaits)
      GTEST_SKIP() << "the flow ended after " << points.passed() << " awaits ("
                   << points.labels().join(u", ").toStdString() << ")";
    SUCCEED();
    return;
  }
  const std::string held = points.heldLabel().toStdString();
  SCOPED_TRACE("held: " + held);
  EXPECT_LT(cell.await, cell.row.awaits)
      << "the flow has more awaits than its row counts: " << held;

  bool eventEnded = false;
  const auto injecting = [&]() -> QCoro::Task<> {
    co_await outside(cell.event);
    eventEnded = true;
  };
  QCoro::Task<> event = injecting();
  ASSERT_TRUE(waitFor([&] { return eventEnded; })) << "the event waits for the held await";
  // The screen the event opened (for another patient) is the one the flow must leave on top.
  ConversationPageState* opened = shell.top();
  const bool openedForB = opened && opened != screenOfA() && opens(rowFlow());
  points.release();
  ASSERT_TRUE(waitFor([&] { return flowEnded && settledScreens(); })) << "the flow did not end";
  if (openedForB) {
    EXPECT_TRUE(shell.top() && shell.top() != screenOfA())
        << "A's flow took the doctor away from B's screen (now "
        << navigator.currentRouteName().toStdString() << ")";
  }
  points.disarm();

  expectNothingOfAElsewhere();
  expectNothingBusy();
  expectTopScreenIsItsOwn();
  expectCoveredScreenSilent();
  checkRow();
}

INSTANTIATE_TEST_SUITE_P(Cells, InterleavingTable, testing::ValuesIn(allCells()),
                         [](const testing::TestParamInfo<Cell>& info) {
                           return std::string(info.param.row.name) + "_" +
                                  outsideName(info.param.event) + "_" +
                                  std::to_string(info.param.await);
                         });

}  // namespace
}  // namespace tirva::test
