// The test page's state against headless Chromium showing a record of our own: the test fill
// asks first and never writes a name field, the name is read through the shared connection,
// and the submit test finds a button by its text.
#include "app/browser_record/cdp_test_screen_state.h"
#include "app/browser_record/browser_record_services.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/detection/active_cdp_connection.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/shell/navigator.h"
#include "app/ui/toast_sink.h"

#include "tests/backup/recording_preferences.h"
#include "tests/support/browser_session.h"

#include <QSignalSpy>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// Drops every toast; the tests read the outcome from the state's successMessage() and
// errorMessage().
class NoToasts final : public ToastSink {
public:
  void showToast(const QString&, const QString&, const QString&, int) override {}
};

// The order of the members matters: deps is built from the ones above it, and state comes last so
// that it is destroyed before everything it works with. The settings are written in SetUp, before
// a test creates the state.
class CdpTestScreenStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    page = QUrl::fromLocalFile(QStringLiteral(TIRVA_BROWSER_PAGES "/test_record.html"));
    ASSERT_TRUE(browser.open(page, page.toString()));
    // The port is known only once Chromium runs. The client factory in deps reads endpoint when it
    // is called, not when deps is built, so it gets this value.
    endpoint = {QStringLiteral("127.0.0.1"), browser.chromium->port()};
    navigator.push(QStringLiteral("/cdp/test"));
    // The stored address is that of the tab just opened, which lets the state find its tab; the
    // test without a matching tab overwrites it.
    runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, page.toString()));
    // "diagnosis" points at a name field: it must be left alone like the name key itself.
    runTask(preferences.setString(
        CdpConfiguration::kFieldMappingsKey,
        R"({"history":"#history","findings":"#findings","patientName":"#patient",)"
        R"("diagnosis":"#firstName","transcript":null})"));
    // The order of the selectors is the order of the parts in the name read later: "Schmidt, Eva"
    // from #patient and "Eva" from #firstName give "Schmidt, Eva Eva".
    runTask(preferences.setStringList(CdpConfiguration::kPatientNameSelectorsKey,
                                      {QStringLiteral("#patient"), QStringLiteral("#firstName")}));
  }

  // The page as it opens; connected by its own wait after loading.
  void openConnected() {
    // Creating the state is enough to start connecting; no test calls a connect method.
    state = std::make_unique<CdpTestScreenState>(deps, reading);
    ASSERT_TRUE(settle([&] { return state->isConnected(); }));
    ASSERT_TRUE(state->isConnected()) << state->errorMessage().toStdString();
  }
  // Waits for `done`, moving the manual clock on while the state waits for time.
  bool settle(const std::function<bool()>& done) {
    return waitUntil(
        [&] {
          // Moves time in steps of 100 ms, one for each poll, and only while a timer is running,
          // so no step is spent before the state has begun to wait. A message may be set while
          // work still goes on, hence the second condition that loading has ended.
          if (!done() && clock().activeTimerCount() > 0) clock().advance(100ms);
          return done() && !state->isLoading();
        },
        20s);
  }
  // Starts the test fill and answers its question.
  void testSend(bool confirm) {
    // The spy has to exist before testSend(), or a question asked during the call would be missed.
    QSignalSpy asked(state.get(), &CdpTestScreenState::testSendConfirmationRequested);
    state->testSend();
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), "Test record");
    EXPECT_EQ(asked.at(0).at(1).toString(), page.toString());
    if (confirm) {
      state->confirmTestSend();
      // Waits for either message, so a failed fill ends the wait at once and the calling test can
      // print the error.
      ASSERT_TRUE(settle(
          [&] { return !state->successMessage().isEmpty() || !state->errorMessage().isEmpty(); }));
    } else {
      state->declineTestSend();
    }
  }
  QString pageText(const char* expression) {
    return browser.evaluate(QString::fromLatin1(expression)).get<QString>();
  }
  ManualClock& clock() { return browser.clock; }

  QUrl page;
  test::BrowserSession browser;
  CdpEndpoint endpoint;
  Navigator navigator;
  test::RecordingPreferences preferences;
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  NoToasts toasts;
  CdpService service{preferences};
  ActiveCdpConnection connection;
  CdpPatientValidator validator{preferences, connection, browser.clock};
  BrowserPatientReading reading{connection, validator};
  // Filled by position, so the entries must keep the order of the struct's members. The optional
  // category list is empty and the loaded one has no entries, so no test depends on categories.
  BrowserRecordDependencies deps{
      navigator,
      *language,
      toasts,
      browser.clock,
      preferences,
      service,
      [this] { return std::make_shared<CdpClient>(browser.clock, browser.network, endpoint); },
      []() -> QCoro::Task<bool> { co_return true; },
      [] { return std::optional<CategoryList>(); },
      []() -> QCoro::Task<CategoryList> { co_return CategoryList{}; },
      [] {}};
  std::unique_ptr<CdpTestScreenState> state;
};

TEST_F(CdpTestScreenStateTest, AfterConfirmationEveryMappedFieldIsFilledAndNoNameField) {
  openConnected();
  testSend(true);
  const QString report = state->successMessage();
  ASSERT_FALSE(report.isEmpty()) << state->errorMessage().toStdString();
  // Of the five mapped keys two are written, history and findings. The transcript has no selector
  // and counts as skipped; patientName and diagnosis are left out as name fields and appear in
  // neither number.
  EXPECT_TRUE(report.startsWith("Field Operation Summary:\nVerified: 2 fields\n"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("Skipped: 1 unconfigured fields\n")) << report.toStdString();
  EXPECT_TRUE(report.contains("[OK] history: Sent and verified"));
  EXPECT_FALSE(report.contains("diagnosis"));
  // The two fields are read differently because one is a form control with a value and the other
  // an element with text content.
  EXPECT_EQ(pageText("document.getElementById('history').value"), testFieldValues()["history"]);
  EXPECT_EQ(pageText("document.getElementById('findings').textContent"),
            testFieldValues()["findings"]);
  EXPECT_EQ(pageText("document.getElementById('firstName').value"), "Eva");
  EXPECT_EQ(pageText("document.getElementById('patient').textContent"), "Schmidt, Eva");
  // An unchanged "Eva" alone would not rule out a write, so the page's own record of writes is
  // asked as well. The comparison runs in the page, as undefined has no JSON form.
  EXPECT_EQ(browser.evaluate("window.writes.firstName === undefined"), Json(true));
}

TEST_F(CdpTestScreenStateTest, DecliningTheQuestionWritesNothing) {
  openConnected();
  testSend(false);
  state->confirmTestSend();  // a late answer to a question no longer asked
  EXPECT_FALSE(state->isLoading());
  // Counts all entries in the page's record of writes, so it covers fields the test does not name.
  EXPECT_EQ(browser.evaluate("Object.keys(window.writes).length"), Json(0));
  EXPECT_EQ(pageText("document.getElementById('history').value"), "");
  EXPECT_TRUE(state->successMessage().isEmpty());
}

// The tab moves to another record after the doctor confirmed its address: nothing is filled.
struct MovedTabCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  bool duringPreSendActions;  // else while the question is open
};

class CdpTestFillMovedTabTest : public CdpTestScreenStateTest,
                                public testing::WithParamInterface<MovedTabCase> {};

TEST_P(CdpTestFillMovedTabTest, FillsNothingIntoTheOtherRecord) {
  // pushState changes the address without loading a page: the document, the connection, the click
  // listener and window.writes all stay. Only a fresh look at the address can reveal the move.
  const QString otherRecord = QStringLiteral("history.pushState({}, '', '?patient=4712')");
  if (GetParam().duringPreSendActions) {
    CdpAutomationConfig preset;
    // The action clicks the first button, the same element that gets the listener below, so the
    // address changes after the confirmation and before the fill.
    preset.preSendActions = {{QStringLiteral("click"), QStringLiteral("button"), 0}};
    runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey,
                                  QString::fromUtf8(toJsonBytes(preset.toJson()))));
  }
  openConnected();
  if (GetParam().duringPreSendActions)
    browser.evaluate(QStringLiteral("document.querySelector('button').addEventListener('click', "
                                    "() => %1)")
                         .arg(otherRecord));
  // Does not use the testSend() helper, because the tab has to move between the question and its
  // answer and the expected end is an error.
  QSignalSpy asked(state.get(), &CdpTestScreenState::testSendConfirmationRequested);
  state->testSend();
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  if (!GetParam().duringPreSendActions) browser.evaluate(otherRecord);
  state->confirmTestSend();
  ASSERT_TRUE(settle([&] { return !state->errorMessage().isEmpty(); }));

  EXPECT_EQ(state->errorMessage(), AppStrings(QStringLiteral("en")).tr("target.moved"));
  EXPECT_EQ(browser.evaluate("Object.keys(window.writes).length"), Json(0));
  EXPECT_EQ(pageText("document.getElementById('history').value"), "");
  EXPECT_FALSE(state->isLoading());
}

INSTANTIATE_TEST_SUITE_P(Cases, CdpTestFillMovedTabTest,
                         testing::Values(MovedTabCase{"WhileTheQuestionIsOpen", false},
                                         MovedTabCase{"DuringThePreSendActions", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CdpTestScreenStateTest, TheNameIsReadThroughThisPagesConnectionAndSaveIsFoundByText) {
  openConnected();
  // The connection starts without a client. It has one here because the state shares its own when
  // it connects, and the name is then read through that one.
  ASSERT_TRUE(connection.client() && connection.client()->isConnected());
  state->testReadPatientName();
  ASSERT_TRUE(settle([&] { return !state->successMessage().isEmpty(); }))
      << state->errorMessage().toStdString();
  EXPECT_EQ(state->successMessage(), "Schmidt, Eva Eva");

  state->testSubmit();
  ASSERT_TRUE(settle([&] { return state->successMessage().contains("Save"); }))
      << state->errorMessage().toStdString();
  // :contains() is no standard CSS, so querySelector would reject this selector; the button has to
  // be found by comparing texts.
  EXPECT_TRUE(state->successMessage().endsWith(": button:contains(\"Save\")"));
  // Shows that the click reached the page and that the report does not merely name a button it
  // found.
  EXPECT_EQ(browser.evaluate("window.saved === true"), Json(true));
}

TEST_F(CdpTestScreenStateTest, WithoutAMatchingTabTheTestsAskToConnectFirst) {
  // Must be stored before the state is created, which starts connecting with the address it finds.
  // Chromium is running, but no tab has this one.
  runTask(preferences.setString(CdpConfiguration::kEmrUrlKey,
                                QStringLiteral("http://127.0.0.1:1/elsewhere")));
  // openConnected() cannot be used, as it asserts that the connection succeeds.
  state = std::make_unique<CdpTestScreenState>(deps, reading);
  ASSERT_TRUE(settle([&] { return !state->errorMessage().isEmpty(); }));
  EXPECT_FALSE(state->isConnected());
  state->testSend();
  // Read without waiting: the refusal is set during the call and replaces the message left by the
  // failed connection.
  EXPECT_EQ(state->errorMessage(),
            AppStrings(QStringLiteral("en")).tr("automation.browser.pleaseConnectFirst"));
}

}  // namespace
}  // namespace tirva
