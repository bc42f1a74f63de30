// A whole consultation of a patient with a distinctive name through every route of the send:
// created by an import, recorded with the backend's scripted consultation, a text typed by the
// doctor, sent. Every log line of the run and every crash breadcrumb (the crash reporter as the
// application configures it) is then searched for the patient's name, birth date, number, the
// stored ciphertext of the name and every documentation text.
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/consultation/send/send_control_state.h"
#include "app/crash/crash_reporter.h"
#include "app/crash/crash_reporting.h"
#include "app/documentation/message_bar_state.h"
#include "devstack/backend/session_endpoint.h"
#include "devstack/practice/fhir_service.h"
#include "native/wordsim/word_sim.h"
#include "tests/sendflow/native_send_fixture.h"
#include "tests/support/browser_session.h"

#include <QRegularExpression>

namespace tirva::test {
namespace {

using ScriptedConsultation = devstack::ScriptedConsultation;

// The surname, given name and number here must match the parts of kIdentifier, because forbidden()
// searches for each one separately. If only one side changes, the scan looks for a value the run
// never used.
const QString kSurname = QStringLiteral("Quirinsdottir");
const QString kGivenName = QStringLiteral("Zelmira");
const QString kNumber = QStringLiteral("8804137");
const QString kIdentifier = QStringLiteral("Quirinsdottir | Zelmira | 17.09.1963 | 8804137");
// What the doctor types into the diagnosis during the consultation.
const QString kTyped = QStringLiteral("Brummkreiselschwindel links betont");
// The FHIR service is built with this key and useFhir() saves the same one for the account, so
// both ends agree.
const QString kFhirKey = QStringLiteral("fhir-key-praxis-31");

// Declared ahead because the route's callbacks take the fixture, while the fixture needs the
// complete route type as its test parameter.
class PrivacyScanTest;

// One way out of the consultation: what it arranges before the patient is opened, how the
// doctor's send runs (it returns once the send has finished) and whether it reached its place.
struct PrivacyRoute {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters and digits, as GoogleTest requires.
  const char* name;
  // Runs before consult(). A fatal assertion in here only leaves the helper it stands in, so the
  // test body checks for one afterwards.
  std::function<void(PrivacyScanTest&)> arrange;
  std::function<void(PrivacyScanTest&, ConversationPageState&)> send;
  std::function<bool(PrivacyScanTest&, ConversationPageState&)> arrived;
};
// GoogleTest finds this overload by argument type and prints the route's name instead of the raw
// bytes of the struct.
void PrintTo(const PrivacyRoute& route, std::ostream* out) {
  *out << route.name;
}

// Holds the setup, send and arrival helpers that the route table combines. Each test instance uses
// one route's helpers, and the consultation and the scan are the same for all of them.
class PrivacyScanTest : public NativeSendFixture, public testing::WithParamInterface<PrivacyRoute> {
public:  // the route table arranges and sends on the fixture
  using NativeSendFixture::sendNatively;
  void SetUp() override {
    NativeSendFixture::SetUp();
    // The word processor simulator is one shared instance, so documents left by an earlier test
    // would still be open here. It is cleared before and after each test.
    wordsim::WordSim::instance().reset();
    seedCategories({"history", "findings", "therapy", "diagnosis", "icd"});
  }
  void TearDown() override {
    wordsim::WordSim::instance().reset();
    NativeSendFixture::TearDown();
  }

  // The mode stays "gdt" for all six file formats; only the transfer configuration tells them
  // apart. "pegamed", for example, also runs with the mode "gdt".
  void useFileFormat(const char* format) {
    configureFileTransfer(format);
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  }
  // Maps three of the five seeded categories; therapy and icd get no entry here.
  void useDuria() {
    configureDuria({{"history", "ANAM"}, {"findings", "BEF"}, {"diagnosis", "DIAG"}});
  }
  void useFhir() {
    const Json config{{"activeProvider", "t2med"}, {"t2med", Json::object()}};
    runTask(preferences.setString(ApiIntegrationConfiguration::kPreferenceKey,
                                  QString::fromUtf8(toJsonBytes(config))));
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("api")));
    runTask(FhirSecrets::saveApiKey(account.store, kFhirKey));
    runTask(FhirSecrets::saveTrustedHost(account.store, fhir.baseAddress()));
    // The context is filed under the patient number from kIdentifier and points to the same base
    // address that was just saved as the trusted host.
    t2medContexts.put({QStringLiteral("K-77"), fhir.baseAddress(), {}, clock.now()}, kNumber);
  }
  void useBrowser() {
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("cdp")));
    browser.emplace(clock);
    const QString page = QStringLiteral("send_record.html");
    ASSERT_TRUE(
        browser->open(QUrl::fromLocalFile(QStringLiteral(TIRVA_BROWSER_PAGES "/") + page), page));
  }
  // Bypasses the send button: the action is built here so that it can carry the test's browser
  // client and field selectors. Only history and findings are mapped, so no other category has a
  // place on the page.
  void sendToBrowser(ConversationPageState& page) {
    SendAction action = confirmedAction(page);
    action.browser = browser->client;
    action.cdpFieldMappings = {{QStringLiteral("history"), QStringLiteral("#history")},
                               {QStringLiteral("findings"), QStringLiteral("#findings")}};
    browser->runAdvancing(flow.executeSendAction(&page, action));
    // The flow disconnects after the route; the test connects again to read the page.
    ASSERT_TRUE(runTask(browser->client->connectToTab(browser->pageAddress)));
  }
  // Each heading in the letter is followed by an empty paragraph, as in "Anamnese\r\r", and the
  // three heading texts are the ones bindLetterTemplate() names. Change them in both places.
  void useWord() {
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("word_com")));
    letter = &wordsim::WordSim::instance()
                  .addInstance()
                  .addDocument(u"L\u00FCckentext Arztbrief.docx", u"C:\\Briefe")
                  .append(
                      u"Quirinsdottir, Zelmira, geb. am 17.09.1963\rAnamnese\r\rBefunde\r\r"
                      u"Diagnosen\r\rMit freundlichen Gr\u00FC\u00DFen\r");
  }
  // Called from the route's send step, after consult() has opened and recorded the patient, and
  // not while the route is being arranged.
  void bindLetterTemplate() {
    const Json map{
        {"doc_map_version", 1},
        {"source_template_fingerprint", "f"},
        {"gaps", Json::array()},
        {"sections",
         {{"history", "Anamnese"}, {"findings", "Befunde"}, {"diagnosis", "Diagnosen"}}}};
    recording.recording().bindTemplate(QStringLiteral("t1"), QStringLiteral("Arztbrief"),
                                       Json::object(), toJsonText(map), std::nullopt);
  }
  // `failingGroup`: the diagnosis is a group sent key by key, which fails on its plain text.
  void useNative(bool failingGroup) {
    // Has to come first: it opens the practice window, sets the runner of the sequence and writes
    // the two targets that the actions below refer to.
    startNativeAutomation();
    for (const Json& action :
         {sequenceStep("clickTarget", "anamnese"),
          sequenceStep("pasteToTargetSimple", "anamnese", {{"text", "{history}"}}),
          sequenceStep("delay", "", {{"milliseconds", 123}}),
          sequenceStep("clickTarget", "diagnose"),
          sequenceStep("pasteToTargetSimple", "diagnose", {{"text", "{diagnosis}"}})})
      sequence.actions.append(SequenceAction::fromJson(action));
    if (!failingGroup) return;
    GroupExecutionConfig groups;
    // The typed diagnosis is plain text and cannot be parsed as JSON keys. The failing route
    // depends on that, as it expects "Invalid JSON" in the message bar.
    groups.groupConfigs = {{1, SendEachJsonKeyConfig{}}};
    sequence.groups = groups;
  }
  // Pressing only starts the send, so this waits for two things: the button no longer reports
  // sending, and the send has left a visible result. Either one alone could hold while the other
  // is still pending.
  void pressSend(ConversationPageState& page) {
    page.send().press();
    ASSERT_TRUE(runUntil([&] { return !page.send().sending() && sendSettled(); }));
  }
  bool exported() { return !QDir(exportFolder).entryList(QDir::Files).isEmpty(); }
  // A row whose last_sent_at is null counts as not sent, and so does a patient without a stored
  // row.
  bool stamped() {
    const Json row = storedPatient(patientId);
    return row.is_object() && row.contains("last_sent_at") && row.at("last_sent_at").is_string();
  }
  bool casefilesWritten() {
    return std::any_of(duria.requests().begin(), duria.requests().end(), [](const auto& request) {
      return request.path == QLatin1String("/write-casefile");
    });
  }
  // Needs the connection that sendToBrowser() opens again after the flow has disconnected. It
  // reads the live value of the field, which may contain more than the scripted history.
  bool browserWritten() {
    return browser->evaluate(QStringLiteral("document.getElementById('history').value"))
        .get<QString>()
        .contains(ScriptedConsultation::kHistory);
  }
  // Looks for the doctor's typed text, so it also shows that the letter received the edited
  // diagnosis. Without useWord() there is no letter and the answer is false.
  bool letterWritten() {
    return letter && QString::fromStdU16String(letter->story()).contains(kTyped);
  }
  // Compares the whole field, so extra text around the diagnosis or a second paste of it fails the
  // route.
  bool pastedIntoPracticeSystem() {
    return QString::fromStdU16String(practice->field(u"diagnose")) == kTyped;
  }
  // Any of three results ends the wait: only the home page is left, a toast was shown, or the row
  // was stamped. A toast may also report a failure, which keeps a failed send from running into
  // the timeout; the route's arrival check then decides.
  bool sendSettled() {
    const Json row = storedPatient(patientId);
    return onlyHome() || !toasts.isEmpty() ||
           (row.is_object() && row.contains("last_sent_at") && row.at("last_sent_at").is_string());
  }

  // The consultation: imported, recorded to its end, the doctor's text typed in.
  ConversationPageState* consult() {
    navigator.push(QStringLiteral("/home"));
    ConversationPageState* page = openImport(kIdentifier);
    // Failures in this function are EXPECT ones because GoogleTest's ASSERT macros need a void
    // function. The test body stops on them through HasFailure() once the page is returned.
    EXPECT_TRUE(waitSettled(page));
    patientId = page->patientId();
    page->toggleRecording(page->recordPressStops());
    // Waits until the scripted therapy has reached the form before the doctor's text is entered,
    // so the typing happens on a form the backend has already filled.
    EXPECT_TRUE(runUntil([&] {
      return recording.patientForm().fieldValue(QStringLiteral("therapy")) ==
             ScriptedConsultation::kTherapy;
    }));
    recording.patientForm().updateField(QStringLiteral("diagnosis"), kTyped,
                                        FieldUpdateSource::doctorTyping);
    // The stop below is only pressed once the button is enabled and a press would mean stop.
    EXPECT_TRUE(runUntil([&] { return page->recordEnabled() && page->recordPressStops(); }));
    page->toggleRecording(true);
    EXPECT_TRUE(
        runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));
    // This wait and the next read the stored row, not the form, so the send starts only after the
    // final transcript and the typed diagnosis have been saved.
    EXPECT_TRUE(runUntil([&] {
      return storedPatient(patientId).value("transcript", "") ==
             ScriptedConsultation::kFinalTranscript.toStdString();
    }));
    EXPECT_TRUE(runUntil(
        [&] { return storedPatient(patientId).value("diagnosis", "") == kTyped.toStdString(); }));
    return page;
  }

  // What must never reach a log line or a breadcrumb: words matched whole, case-insensitive, and
  // the start of the name's ciphertext.
  QList<QRegularExpression> forbidden() {
    // The birth date is listed in four spellings, because a log line could format it differently
    // from the import. Single words stand beside the full texts so that a line quoting only a
    // fragment is found too.
    QStringList texts{kSurname,
                      kGivenName,
                      kNumber,
                      QStringLiteral("17.09.1963"),
                      QStringLiteral("17.9.1963"),
                      QStringLiteral("17091963"),
                      QStringLiteral("1963-09-17"),
                      kTyped,
                      QStringLiteral("Brummkreiselschwindel"),
                      ScriptedConsultation::kHistory,
                      ScriptedConsultation::kFindings,
                      ScriptedConsultation::kTherapy,
                      ScriptedConsultation::kFinalTranscript,
                      QStringLiteral("Tonsillen"),
                      QStringLiteral("Ibuprofen"),
                      QStringLiteral("Halsschmerzen")};
    QList<QRegularExpression> patterns;
    // Lookarounds are used instead of \b because they also work for texts that begin or end with
    // punctuation. "8804137" is found in "id=8804137" but not in "18804137". The Unicode option
    // makes umlauts count as word characters.
    for (const QString& text : texts)
      patterns.append(QRegularExpression(
          QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text) + QStringLiteral("(?!\\w)"),
          QRegularExpression::CaseInsensitiveOption |
              QRegularExpression::UseUnicodePropertiesOption));
    // The first 16 characters of the name's stored ciphertext, which the whole one contains.
    const Json row = storedPatient(patientId);
    const QString ciphertext = row.is_object() ? row.value("patientnumber", QString()) : QString();
    EXPECT_FALSE(ciphertext.isEmpty());
    // An empty ciphertext would become an empty pattern, which matches every line, so it is
    // reported above and left out here.
    if (!ciphertext.isEmpty())
      patterns.append(QRegularExpression(QRegularExpression::escape(ciphertext.left(16))));
    return patterns;
  }

  devstack::FhirService fhir{clock, kFhirKey};
  std::optional<BrowserSession> browser;
  // Not owned here; stays null except on the word processor route.
  wordsim::DocumentModel* letter = nullptr;
  // The crash reporter as the application configures it, sending nowhere and keeping every
  // breadcrumb of the run. It wraps the fixture's log capture.
  QList<CrashBreadcrumb> breadcrumbs;
  // Declared after the breadcrumb list, so it is destroyed first and its callback cannot reach a
  // list that is already gone.
  CrashReporter reporter{clock, [this] {
                           CrashReportOptions options = configureCrashReporting(std::nullopt);
                           options.dsn.clear();
                           // High enough that no breadcrumb of a run should be pushed out by the
                           // limit.
                           options.maxBreadcrumbs = 1'000'000;
                           // The capture copies the configured callback before the assignment
                           // replaces it. The list therefore receives what the application's own
                           // scrubbing lets through, not the raw breadcrumb.
                           options.beforeBreadcrumb = [this, scrub = options.beforeBreadcrumb](
                                                          CrashBreadcrumb breadcrumb) {
                             // An empty result means the breadcrumb was dropped; it is not
                             // recorded, and the empty result is passed on to the reporter.
                             std::optional<CrashBreadcrumb> kept = scrub(std::move(breadcrumb));
                             if (kept) breadcrumbs.append(*kept);
                             return kept;
                           };
                           return options;
                         }()};
};

TEST_P(PrivacyScanTest, NoLogLineOrBreadcrumbCarriesThePatientsNameBirthDateOrDocumentation) {
  GetParam().arrange(*this);
  if (HasFatalFailure()) return;
  ConversationPageState* page = consult();
  ASSERT_NE(page, nullptr);
  // Also stops on the non-fatal failures of consult(), since a scan after an incomplete
  // consultation would prove little.
  ASSERT_FALSE(HasFailure());

  GetParam().send(*this, *page);
  // Not fatal, so the logs are still scanned when the send did not arrive.
  EXPECT_TRUE(GetParam().arrived(*this, *page))
      << toasts.join(u',').toStdString() << " / " << page->messageBar().text().toStdString();

  const QList<QRegularExpression> patterns = forbidden();
  // With nothing captured the scan would pass without having checked anything, so both sources
  // must hold entries.
  ASSERT_FALSE(logs.lines().isEmpty());
  ASSERT_FALSE(breadcrumbs.isEmpty());
  int leaks = 0;
  // Counts one hit per matching pattern, so a line with both surname and number adds two. Only the
  // first 20 are printed: with 25 hits there are 20 messages, and the final check still reports
  // 25.
  const auto scan = [&](const QString& where, const QString& text) {
    for (const QRegularExpression& pattern : patterns) {
      if (!pattern.match(text).hasMatch()) continue;
      if (++leaks <= 20)
        ADD_FAILURE() << where.toStdString() << " carries \"" << pattern.pattern().toStdString()
                      << "\": " << text.toStdString();
    }
  };
  for (const QString& line : logs.lines()) scan(QStringLiteral("log line"), line);
  // Message and data are joined into one text, so values stored only in the data are searched as
  // well.
  for (const CrashBreadcrumb& breadcrumb : breadcrumbs)
    scan(QStringLiteral("breadcrumb"), breadcrumb.message + u' ' + toJsonText(breadcrumb.data));
  EXPECT_EQ(leaks, 0);
}

void sendByButton(PrivacyScanTest& test, ConversationPageState& page) {
  test.pressSend(page);
}
// The lambda keeps the format as a plain pointer and runs long after this function has returned,
// so callers have to pass string literals.
PrivacyRoute fileRoute(const char* name, const char* format) {
  return {name, [format](PrivacyScanTest& test) { test.useFileFormat(format); }, sendByButton,
          [](PrivacyScanTest& test, ConversationPageState&) {
            return test.exported() && test.stamped();
          }};
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, PrivacyScanTest,
    testing::Values(
        fileRoute("GdtFile", "gdt"), fileRoute("BdtFile", "interarzt"),
        fileRoute("XmlFile", "pegamed"), fileRoute("MedisoftwareFile", "medisoftware"),
        fileRoute("S3File", "s3"), fileRoute("DbiFile", "dbi"),
        PrivacyRoute{"DuriaRest", [](PrivacyScanTest& test) { test.useDuria(); }, sendByButton,
                     [](PrivacyScanTest& test, ConversationPageState&) {
                       return test.casefilesWritten() && test.stamped();
                     }},
        PrivacyRoute{"Fhir", [](PrivacyScanTest& test) { test.useFhir(); }, sendByButton,
                     [](PrivacyScanTest& test, ConversationPageState&) {
                       // Exactly one bundle is expected, so a send that posts twice fails as well.
                       return test.fhir.bundles().size() == 1 && test.stamped();
                     }},
        PrivacyRoute{
            "Browser", [](PrivacyScanTest& test) { test.useBrowser(); },
            [](PrivacyScanTest& test, ConversationPageState& page) { test.sendToBrowser(page); },
            [](PrivacyScanTest& test, ConversationPageState&) { return test.browserWritten(); }},
        PrivacyRoute{"WordProcessor", [](PrivacyScanTest& test) { test.useWord(); },
                     [](PrivacyScanTest& test, ConversationPageState& page) {
                       test.bindLetterTemplate();
                       test.pressSend(page);
                     },
                     [](PrivacyScanTest& test, ConversationPageState&) {
                       return test.letterWritten() && test.stamped();
                     }},
        PrivacyRoute{
            "NativeAutomation", [](PrivacyScanTest& test) { test.useNative(false); },
            [](PrivacyScanTest& test, ConversationPageState& page) { test.sendNatively(page); },
            [](PrivacyScanTest& test, ConversationPageState&) {
              return test.pastedIntoPracticeSystem() && test.stamped();
            }},
        // The failure's reason is shown to the doctor, never logged.
        PrivacyRoute{
            "NativeAutomationFailing", [](PrivacyScanTest& test) { test.useNative(true); },
            [](PrivacyScanTest& test, ConversationPageState& page) { test.sendNatively(page); },
            [](PrivacyScanTest& test, ConversationPageState& page) {
              // This route succeeds when the send fails: no stamp may be set, and the message bar
              // must give the reason. The scan then checks the logs of that failure.
              return !test.stamped() &&
                     page.messageBar().text().contains(QStringLiteral("Invalid JSON"));
            }}),
    [](const testing::TestParamInfo<PrivacyRoute>& info) { return info.param.name; });

}  // namespace
}  // namespace tirva::test
