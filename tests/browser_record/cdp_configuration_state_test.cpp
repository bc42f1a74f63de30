// The browser configuration's state against headless Chromium showing a record of our own:
// connecting, the discovery, a page too busy to answer, and what Save stores.
#include "app/browser_record/browser_record_services.h"
#include "app/browser_record/cdp_configuration_screen_state.h"
#include "app/browser_record/devtools_check.h"
#include "app/browser_record/field_picker_state.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/browser/cdp_filler.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/core/language_state.h"
#include "app/shell/navigator.h"
#include "app/ui/toast_sink.h"

#include "tests/backup/recording_preferences.h"
#include "tests/support/browser_session.h"
#include "tests/support/shown_toast.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// Keeps the toasts in order of arrival; the unnamed last argument is dropped.
class RecordingToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  // Searches the whole list, so a match says nothing about when or how often the toast was shown.
  bool has(const QString& kind, const QString& title, const QString& text = {}) const {
    return shown.contains(test::ShownToast{kind, title, text});
  }
  QList<test::ShownToast> shown;
};

// The key doubles as the display name; the remaining fields keep their defaults.
CategoryConfiguration category(const char* key) {
  CategoryConfiguration c;
  c.categoryKey = QString::fromLatin1(key);
  c.displayName = c.categoryKey;
  return c;
}

// Joins a browser session, a manual clock and the state under test. A test calls open() first,
// which creates the state, and then connect() before discover(). The state's timers move through
// clock().advance(), while the browser runs in real time, so a test waits for a timer to be armed
// before advancing past it.
class CdpConfigurationStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    const QUrl page = QUrl::fromLocalFile(QStringLiteral(TIRVA_BROWSER_PAGES "/record.html"));
    ASSERT_TRUE(browser.open(page, QStringLiteral("record.html")));
    // Read after opening, when Chromium is running and has its port.
    endpoint = {QStringLiteral("127.0.0.1"), browser.chromium->port()};
    navigator.push(QStringLiteral("/cdp/configuration"));
  }

  // The screen as it opens, with `keys` as the user's categories.
  void open(QStringList keys = {}) {
    // Filled before the state is created, because the state gets its categories through deps while
    // loading.
    for (const QString& key : keys) categories << category(key.toLatin1().constData());
    state = std::make_unique<CdpConfigurationScreenState>(deps);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
  }
  // Runs the whole attempt before returning and asserts nothing, so tests can also use it for
  // attempts that are meant to fail.
  void connect() {
    state->setEmrUrl(browser.pageAddress);
    runTask(CdpConfigurationScreenState::runConnect(state.get()));
  }
  // Runs the discovery, moving the clock past its settling wait.
  void discover() {
    state->discoverFields();
    // Advancing before the settling wait is armed would not release it: the timer would then count
    // its full delay from the later time.
    ASSERT_TRUE(waitUntil([&] { return clock().activeTimerCount() > 0; }));
    clock().advance(CdpFiller::kDiscoveryDelay);
  }
  ManualClock& clock() { return browser.clock; }
  std::optional<QString> stored(const QString& key) { return runTask(preferences.getString(key)); }

  test::BrowserSession browser;
  // The callbacks in deps read this at each call, so changing the port in a test affects the next
  // connection attempt.
  CdpEndpoint endpoint;
  Navigator navigator;
  test::RecordingPreferences preferences;
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  RecordingToasts toasts;
  CdpService service{preferences};
  CategoryList categories;
  int backups = 0;
  // Refers to members declared above it and is used by the state below, which is therefore
  // destroyed before the things it works with.
  BrowserRecordDependencies deps{
      navigator,
      *language,
      toasts,
      browser.clock,
      preferences,
      service,
      [this] { return std::make_shared<CdpClient>(browser.clock, browser.network, endpoint); },
      [this] { return devToolsAvailable(browser.network, browser.clock, endpoint); },
      [this] { return std::optional<CategoryList>(categories); },
      []() -> QCoro::Task<CategoryList> { co_return CategoryList{}; },
      [this] { ++backups; }};
  std::unique_ptr<CdpConfigurationScreenState> state;
};

TEST_F(CdpConfigurationStateTest, ConnectsAndStoresTheDiscoveredFieldsWithStableSelectors) {
  open();
  // The 12 targets are two transcripts, the patient name and nine fallback keys, used because no
  // categories were given.
  EXPECT_EQ(state->mappedSummary(), "Mapped Fields: 0 / 12") << "transcripts and fallback keys";
  connect();
  ASSERT_TRUE(state->isConnected()) << state->errorMessage().toStdString();
  EXPECT_TRUE(toasts.has("success", "Connected to browser"));

  discover();
  ASSERT_TRUE(waitUntil([&] { return !state->isScraping(); }));
  EXPECT_TRUE(toasts.has("success", QStringLiteral("Found %1 fields").arg(state->scrapedCount())));
  const std::optional<Json> fields =
      parseJson(stored(CdpConfiguration::kScrapedFieldsKey)->toUtf8());
  ASSERT_TRUE(fields && fields->is_array() && !fields->empty());
  QStringList stable;
  // at() throws if the key is absent, so this also checks that each stored field has a stable
  // selector.
  for (const Json& field : *fields) stable << field.at("stableSelector").get<QString>();
  // A field's id wins over its position in the record's structure.
  EXPECT_EQ(stable.first(), "#reason");
  EXPECT_EQ(stable.size(), state->scrapedCount());
}

TEST_F(CdpConfigurationStateTest, AMissingEndpointOrTabIsShownAndAFailedReconnectDisconnects) {
  open();
  connect();
  ASSERT_TRUE(state->isConnected());
  // The state is connected already, so this second attempt shows that a failure drops the earlier
  // connection as well.
  state->setEmrUrl(QStringLiteral("no-such-record"));
  runTask(CdpConfigurationScreenState::runConnect(state.get()));
  EXPECT_EQ(state->errorMessage(), "Failed to navigate to URL");
  EXPECT_FALSE(state->isConnected());
  // Without a connection the call ends in a warning toast instead of a discovery.
  state->discoverFields();
  EXPECT_TRUE(toasts.has("warning", "Please connect to browser first"));

  endpoint.port = 1;  // nothing listens there
  // connect() puts the valid address back, so the failure comes from the endpoint and not from the
  // address.
  connect();
  EXPECT_EQ(state->errorMessage(), "Exception: " + CdpConfigurationScreenState::kDevToolsMissing);
  EXPECT_FALSE(state->isConnecting());
}

TEST_F(CdpConfigurationStateTest, APageTooBusyToAnswerAsksForASimplerPage) {
  open();
  connect();
  ASSERT_TRUE(state->isConnected());
  // The page's own script keeps it busy past the evaluation limit.
  browser.evaluate(
      "setTimeout(() => { const end = Date.now() + 6000; while (Date.now() < end) {} }, 0), 1");
  // The script above returns 1 at once, since setTimeout defers the loop. The page then blocks for
  // 6000 ms of real time, so the discovery's evaluation gets no answer.
  discover();
  ASSERT_TRUE(waitUntil([&] { return clock().activeTimerCount() > 0; }));
  // This second timer is the evaluation limit, armed after the settling wait. Moving the clock
  // past it ends the wait while the page is still busy.
  clock().advance(CdpClient::kEvaluateLimit);
  ASSERT_TRUE(waitUntil([&] { return !state->isScraping(); }));
  EXPECT_TRUE(toasts.has("error",
                         "Page too complex. Try navigating to a simpler page or "
                         "specific patient record."));
}

TEST_F(CdpConfigurationStateTest, SaveStoresEveryKeyWithNullsForUnsetOnesAndSchedulesTheBackup) {
  open({"history", "findings", "therapy"});
  connect();
  discover();
  ASSERT_TRUE(waitUntil([&] { return !state->isScraping(); }));
  // The openers return a QObject pointer, hence the cast. A failed ASSERT leaves only this lambda,
  // not the test.
  const auto pick = [&](QObject* picker, const QString& selector) {
    auto* field = qobject_cast<FieldPickerState*>(picker);
    ASSERT_TRUE(field);
    field->select(selector);
    field->confirm();
  };
  pick(state->openMappingPicker("history"), "#reason");
  pick(state->openMappingPicker("findings"), "#summary");
  pick(state->openSlotPicker(0), "#locked");
  // Slot 0 exists from the start; slot 1 has to be added before its picker is opened.
  state->addNameSlot();
  pick(state->openSlotPicker(1), "#reason");
  // The 6 targets are two transcripts, three categories and the patient name. Set are history,
  // findings and the name, whose two slots count once.
  EXPECT_EQ(state->mappedSummary(), "Mapped Fields: 3 / 6");
  runTask(CdpConfigurationScreenState::runSave(state.get()));

  const Json mappings = *parseJson(stored(CdpConfiguration::kFieldMappingsKey)->toUtf8());
  const Json expected{{"transcript", nullptr},
                      {"temporaryTranscript", nullptr},
                      {"history", "#reason"},
                      {"findings", "#summary"},
                      {"therapy", nullptr}};
  // Equal sizes plus a match for each expected key rule out extra keys, and the nulls show that
  // unset rows are written rather than left out.
  EXPECT_EQ(mappings.size(), expected.size());
  for (const auto& [key, selector] : expected.items()) EXPECT_EQ(mappings.at(key), selector) << key;
  // The name selectors are stored as a list in slot order.
  EXPECT_EQ(runTask(preferences.getStringList(CdpConfiguration::kPatientNameSelectorsKey)),
            QStringList({"#locked", "#reason"}));
  const Json preset = *parseJson(stored(CdpConfiguration::kPresetConfigurationKey)->toUtf8());
  // The preset holds just the two mappings that are set, where the mappings key above holds five
  // entries including nulls.
  EXPECT_EQ(preset.at("fieldMappings").size(), 2u);
  EXPECT_EQ(stored(CdpConfiguration::kPresetKey), "custom");
  EXPECT_EQ(backups, 1);
  EXPECT_TRUE(toasts.has("success", "Configuration saved"));
}

TEST_F(CdpConfigurationStateTest, ACorruptStoredPresetIsIgnoredAndTheNextSaveKeepsTheAddress) {
  runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, browser.pageAddress));
  runTask(preferences.setString(CdpConfiguration::kFieldMappingsKey, R"({"history":"#reason"})"));
  // Not valid JSON: loading has to get past it and still read the address and the mappings from
  // their own keys.
  runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey, "{broken"));
  open({"history"});
  EXPECT_EQ(state->emrUrl(), browser.pageAddress);
  // One mapping, history, out of 4 targets: two transcripts, one category and the patient name.
  EXPECT_EQ(state->mappedSummary(), "Mapped Fields: 1 / 4");
  // The stored address connects by itself once the page has settled.
  ASSERT_TRUE(waitUntil([&] { return clock().activeTimerCount() > 0; }));
  clock().advance(CdpConfigurationScreenState::kAutoConnectDelay);
  ASSERT_TRUE(waitUntil([&] { return state->isConnected(); }));
  runTask(CdpConfigurationScreenState::runSave(state.get()));
  EXPECT_EQ(stored(CdpConfiguration::kEmrUrlKey), browser.pageAddress);
  EXPECT_EQ(parseJson(stored(CdpConfiguration::kFieldMappingsKey)->toUtf8())->at("history"),
            "#reason");
}

TEST_F(CdpConfigurationStateTest, LibreOsteoIsOfferedForItsCategoriesAndFillsOnlyPresentKeys) {
  open({"reason", "treatments", "conclusion", "history"});
  EXPECT_TRUE(state->libreOsteoDetected());
  state->applyPresetSelection("libreOsteo");
  EXPECT_EQ(state->emrUrl(), "localhost:8085");
  // The 7 targets are two transcripts, the four categories given to open() and the patient name.
  EXPECT_EQ(state->mappedSummary(), "Mapped Fields: 4 / 7") << "three preset keys and the name";
  // Two transcript rows plus four categories; the patient name counts in the summary but is not a
  // row here.
  EXPECT_EQ(state->fieldMappings().size(), 6u) << "no rows added for the other preset keys";
  state->applyPresetSelection("custom");
  EXPECT_EQ(state->emrUrl(), "localhost:8085") << "Custom keeps what the preset filled in";
}

}  // namespace
}  // namespace tirva
