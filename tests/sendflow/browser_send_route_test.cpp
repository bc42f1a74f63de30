// The "cdp" send into a record page of our own in headless Chromium: a field that cannot be
// written keeps the send open, the next send writes only what is still missing, and the fields
// the insurance excludes and the patient's name are never written.
#include "tests/sendflow/send_flow_fixture.h"

#include "app/config/cdp_automation_config.h"
#include "app/config/cdp_configuration.h"
#include "app/core/app_strings.h"
#include "app/documentation/message_bar_state.h"

#include "tests/support/browser_session.h"
#include "tests/support/qt_printers.h"

namespace tirva {
namespace {

using test::runTask;

const QString kPage = QStringLiteral("send_record.html");
const QString kBrowserRouteIdentifier = QStringLiteral("Schmidt | Eva | 05.03.1980 | 4711");

class BrowserSendRouteTest : public test::SendFlowFixture {
protected:
  void SetUp() override {
    SendFlowFixture::SetUp();
    seedCategories({"history", "findings", "therapy", "privatleistung", "ebmleistung"});
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("cdp")));
    ASSERT_TRUE(
        browser.open(QUrl::fromLocalFile(QStringLiteral(TIRVA_BROWSER_PAGES "/") + kPage), kPage));
  }

  // What the confirmed send hands over once the check connected to the record's tab. The flow
  // disconnects after the route; the test connects again to read the page.
  void send(ConversationPageState* page, const BrowserFieldMappings& mappings) {
    SendAction action = confirmedAction(*page);
    action.browser = browser.client;
    action.cdpFieldMappings = mappings;
    action.binding.tabAddress = tabAddress;
    browser.runAdvancing(flow.executeSendAction(page, action));
    EXPECT_FALSE(browser.client->isConnected());
    ASSERT_TRUE(runTask(browser.client->connectToTab(browser.pageAddress)));
  }

  QString value(const char* id) {
    return browser.evaluate(QStringLiteral("document.getElementById('%1').value").arg(id))
        .get<QString>();
  }
  QString text(const char* id) {
    return browser.evaluate(QStringLiteral("document.getElementById('%1').textContent").arg(id))
        .get<QString>();
  }
  // How often the page saw the field written.
  int writes(const char* id) {
    const Json count =
        browser.evaluate(QStringLiteral("window.writes['%1'] || 0").arg(QLatin1String(id)));
    return count.get<int>();
  }
  bool completed() {
    const Json row = storedPatient(patientId);
    return row.contains("last_sent_at") && row.at("last_sent_at").is_string();
  }
  // The completion's write reaches the stored row after the send has returned.
  bool completesSoon() {
    return test::waitUntil([&] { return completed(); });
  }

  test::BrowserSession browser{clock};
  std::optional<QString> tabAddress;  // the record the send's check read, if any
};

TEST_F(BrowserSendRouteTest, AnUnwrittenFieldKeepsTheSendOpenAndLaterSendsWriteOnlyWhatIsMissing) {
  ConversationPageState* page = openPatient(
      kBrowserRouteIdentifier,
      {{"history", "Husten"}, {"findings", "Rachen gerötet"}, {"therapy", "Ibuprofen 400"}});
  const QString first = patientId;
  const BrowserFieldMappings mappings{{QStringLiteral("history"), QStringLiteral("#history")},
                                      {QStringLiteral("findings"), QStringLiteral("#findings")},
                                      {QStringLiteral("therapy"), QStringLiteral("#therapy")}};

  send(page, mappings);
  EXPECT_EQ(value("history"), "old\n\nHusten");
  EXPECT_EQ(text("findings"), "Rachen gerötet");
  EXPECT_EQ(value("therapy"), "") << "the record keeps the field read-only";
  const QString notSent = AppStrings::of(language.get())
                              .tr("cdp.fieldsNotSent")
                              .replace(QStringLiteral("{count}"), QStringLiteral("1"));
  EXPECT_EQ(page->messageBar().text(), notSent);
  EXPECT_FALSE(completed());
  EXPECT_FALSE(onlyHome()) << "the consultation stays open for another send";
  EXPECT_FALSE(justSent.consume());

  // Another patient is sent in between; the first one's unfinished send is not forgotten.
  send(openPatient(QStringLiteral("Weber | Jan | 01.02.1970 | 4712"), {{"history", "Fieber"}}),
       mappings);
  ASSERT_TRUE(completesSoon());
  ASSERT_EQ(value("history"), "old\n\nHusten\n\nFieber");

  // The practice unlocks the field and the doctor sends the first patient again.
  patientId = first;
  browser.evaluate(QStringLiteral("document.getElementById('therapy').readOnly = false"));
  page = openFromList(
      first, QString::fromStdString(storedPatient(first).at("patientnumber").get<std::string>()));
  ASSERT_TRUE(waitSettled(page));
  send(page, mappings);
  EXPECT_EQ(value("history"), "old\n\nHusten\n\nFieber") << "nothing written twice";
  EXPECT_EQ(text("findings"), "Rachen gerötet");
  EXPECT_EQ(value("therapy"), "Ibuprofen 400");
  EXPECT_EQ(writes("findings"), 1);
  EXPECT_EQ(writes("therapy"), 1);
  EXPECT_TRUE(completesSoon());
  EXPECT_TRUE(onlyHome());
  EXPECT_TRUE(justSent.consume());
  for (const QString& line : logs.lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("Husten")));
    EXPECT_FALSE(line.contains(QStringLiteral("Ibuprofen")));
  }
}

// Each insurance leaves the other's billing list out; the patient's name is never written, even
// with a selector and a value.
TEST_F(BrowserSendRouteTest, TheOtherInsurancesBillingListAndThePatientNameAreNeverWritten) {
  const BrowserFieldMappings mappings{
      {QStringLiteral("history"), QStringLiteral("#history")},
      {QStringLiteral("privatleistung"), QStringLiteral("#private")},
      {QStringLiteral("ebmleistung"), QStringLiteral("#statutory")},
      {QStringLiteral("patientName"), QStringLiteral("#name")}};
  const struct {
    const char* type;
    const char* privateItems;
    const char* statutoryItems;
  } cases[] = {{"gkv", "", "03000"}, {"privat", "GOÄ 1", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    browser.evaluate(QStringLiteral(
        "document.querySelectorAll('textarea, input').forEach((field) => { field.value = ''; });"
        "window.writes = {}; true"));
    ConversationPageState* page = openPatient(
        kBrowserRouteIdentifier, {{"history", "Husten"},
                                  {"privatleistung", "GOÄ 1"},
                                  {"ebmleistung", "03000"},
                                  {"custom_fields", {{"patientName", "Schmidt, Eva"}}}});
    page->choosePatientType(QString::fromLatin1(c.type));

    send(page, mappings);
    EXPECT_EQ(value("history"), "Husten");
    EXPECT_EQ(value("private"), QString::fromUtf8(c.privateItems));
    EXPECT_EQ(value("statutory"), QString::fromLatin1(c.statutoryItems));
    EXPECT_EQ(value("name"), "");
    EXPECT_EQ(writes("name"), 0);
    EXPECT_TRUE(completesSoon()) << "every field that was due was written";
  }
}

// The practice check reads the patient and the address of the record its tab shows: the send is
// bound to that record.
TEST_F(BrowserSendRouteTest, ThePracticeCheckReadsTheRecordTheSendIsBoundTo) {
  browserCheckEndpoint = {QStringLiteral("127.0.0.1"), browser.chromium->port()};
  runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, browser.pageAddress));
  runTask(preferences.setString(CdpConfiguration::kFieldMappingsKey, R"({"history":"#history"})"));
  runTask(preferences.setStringList(CdpConfiguration::kPatientNameSelectorsKey,
                                    {QStringLiteral("#patient")}));
  ConversationPageState* page = openPatient(kBrowserRouteIdentifier, {{"history", "Husten"}});

  const std::optional<PracticePatientCheck> check =
      runTask(flow.checkPracticePatient(page, QStringLiteral("cdp")));

  ASSERT_TRUE(check.has_value());
  ASSERT_TRUE(check->browser);
  EXPECT_EQ(check->emrPatientName, QStringLiteral("Schmidt, Eva"));
  EXPECT_EQ(check->tabAddress, runTask(browser.client->currentUrl()));
  check->browser->disconnect();
}

// The tab moves to another record after the send's check read its address: before
// the route starts, or through the preset's pre-send clicks. Nothing is filled, the send stays
// open and the screen says why.
struct MovedTabCase {
  const char* name;
  bool duringPreSendActions;  // else before the route starts
};

class BrowserSendMovedTabTest : public BrowserSendRouteTest,
                                public testing::WithParamInterface<MovedTabCase> {};

TEST_P(BrowserSendMovedTabTest, FillsNothingIntoTheOtherRecord) {
  const QString otherRecord = QStringLiteral("history.pushState({}, '', '?patient=4712')");
  if (GetParam().duringPreSendActions) {
    CdpAutomationConfig preset;
    preset.preSendActions = {{QStringLiteral("click"), QStringLiteral("#next"), 0}};
    runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey,
                                  QString::fromUtf8(toJsonBytes(preset.toJson()))));
    browser.evaluate(
        QStringLiteral("(() => { const next = document.createElement('button'); next.id = 'next';"
                       "next.addEventListener('click', () => { %1; });"
                       "document.body.appendChild(next); return 1; })()")
            .arg(otherRecord));
  }
  ConversationPageState* page = openPatient(kBrowserRouteIdentifier, {{"history", "Husten"}});
  tabAddress = runTask(browser.client->currentUrl());
  ASSERT_TRUE(tabAddress);
  if (!GetParam().duringPreSendActions) browser.evaluate(otherRecord + QStringLiteral("; 1"));

  send(page, {{QStringLiteral("history"), QStringLiteral("#history")}});
  EXPECT_EQ(value("history"), "old") << "the other record was filled";
  EXPECT_EQ(writes("history"), 0);
  EXPECT_EQ(page->messageBar().text(), AppStrings::of(language.get()).tr("target.moved"));
  EXPECT_FALSE(completed());
  EXPECT_FALSE(onlyHome()) << "the consultation stays open for another send";
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserSendMovedTabTest,
                         testing::Values(MovedTabCase{"BeforeTheRouteStarts", false},
                                         MovedTabCase{"DuringThePreSendActions", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The browser connection of a send ends with the send, also where the send ends early: a
// dispatch that cannot run (no field mappings kept) or a screen left before the dispatch.
TEST_F(BrowserSendRouteTest, ASendThatEndsEarlyStillDisconnectsTheBrowser) {
  const struct {
    const char* name;
    bool leaveScreen;
  } cases[] = {{"no field mappings", false}, {"screen left", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConversationPageState* page = openPatient(kBrowserRouteIdentifier, {{"history", "Husten"}});
    ASSERT_TRUE(browser.client->isConnected());
    SendAction action;
    action.form = recording.patientForm().form();
    action.browser = browser.client;
    if (c.leaveScreen) {
      action.cdpFieldMappings = BrowserFieldMappings{{"history", "#history"}};
      // The categories load again, so the send waits on the hosted database while the doctor
      // leaves.
      CategoryConfigurationService::clearCache();
      categories.invalidate();
    }
    QCoro::Task<> sending = flow.executeSendAction(page, action);
    if (c.leaveScreen) closePage(page);
    browser.runAdvancing(std::move(sending));

    EXPECT_FALSE(browser.client->isConnected());
    ASSERT_TRUE(runTask(browser.client->connectToTab(browser.pageAddress)));
    EXPECT_EQ(value("history"), "old") << "nothing written";
    EXPECT_FALSE(completed());
    if (!c.leaveScreen) {
      EXPECT_TRUE(
          page->messageBar().text().startsWith(QStringLiteral("Fehler bei der Automatisierung: ")))
          << page->messageBar().text().toStdString();
    }
  }
}

}  // namespace
}  // namespace tirva
