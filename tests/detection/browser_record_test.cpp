// The browser-record readers against a real headless Chromium showing a record of our own.
#include "app/config/cdp_configuration.h"
#include "app/platform/browser/cdp_client.h"

#include "tests/detection/detection_fixture.h"
#include "tests/support/browser_session.h"
#include "tests/support/headless_chromium.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// Starts a browser on the local record page for each test and connects a client to its tab. The
// client then serves as the active connection, so tests can go through the detection or call the
// client directly.
class BrowserRecordTest : public test::DetectionFixture {
protected:
  void SetUp() override {
    DetectionFixture::SetUp();
    // Skipping here leaves the test body out, but TearDown still runs; it copes because it only
    // clears the active connection and scans the logs.
    if (test::HeadlessChromium::program().isEmpty())
      GTEST_SKIP() << "chromium is not installed (scripts/bootstrap installs it)";
    chromium = std::make_unique<test::HeadlessChromium>(QUrl(recordAddress()));
    ASSERT_NE(chromium->port(), 0) << chromium->failure().toStdString();
    client = std::make_shared<CdpClient>(
        clock, network, CdpEndpoint{QStringLiteral("127.0.0.1"), chromium->port()});
    // Fatal on purpose: a failure in SetUp keeps the test body from running against a page that is
    // not there.
    ASSERT_TRUE(connectWhenLoaded());
    detection.activeCdp.set(client);
    // The detection looks for the record by this address, so it must equal the one the browser was
    // started with.
    runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, recordAddress()));
    patientTexts << "Mustermann"
                 << "Erika"
                 << "erika.mustermann";
  }

  // The page may still be loading when the browser first lists it: try again for a while.
  bool connectWhenLoaded() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20'000) {
      if (runTask(client->connectToTab(recordAddress())) && pageLoaded()) return true;
      // The condition can't come true, which makes this a pause of 100 ms between attempts.
      waitUntil([] { return false; }, 100ms);
    }
    return false;
  }

  bool pageLoaded() {
    try {
      // The tab lists the page's address before the page replaces its first blank document.
      return runTask(
                 client->evaluate("document.readyState === 'complete' && location.href.includes('" +
                                  kRecordPart + "')")) == Json(true);
    } catch (const TirvaError&) {
      // An evaluation that fails while the page is being replaced counts as not loaded yet, so the
      // loop above tries again until its 20 seconds are over.
      return false;
    }
  }

  // For tasks that wait on the manual clock: its time does not pass by itself, so a plain runTask
  // could not get beyond such a wait.
  template <typename T>
  T runAdvancing(QCoro::Task<T> task) {
    return test::runAdvancing(std::move(task), clock, *client);
  }

  static inline const QString kRecordPart = QStringLiteral("patient_record.html");
  static QString recordAddress() {
    return QUrl::fromLocalFile(TIRVA_DETECTION_FIXTURES "/patient_record.html").toString();
  }
  QNetworkAccessManager network;
  std::unique_ptr<test::HeadlessChromium> chromium;
  std::shared_ptr<CdpClient> client;
};

TEST_F(BrowserRecordTest, TheNameComesFromInlineEditableFieldsAndBrokenSelectorsAreLeftOut) {
  // Positions count from 0 in the log messages: "#title" is field 1 and "#first[" is selector 3.
  // These two and "#missing" add neither text nor separator, which leaves "Mustermann" and "Erika"
  // joined by ", ".
  runTask(preferences.setStringList(
      CdpConfiguration::kPatientNameSelectorsKey,
      {R"([data-label="Nachname"])", "#title", "#firstName", "#first[", "#missing"}));
  runTask(preferences.setString(CdpConfiguration::kPatientNameSeparatorKey, ", "));

  EXPECT_EQ(runTask(detection.browser.extractPatientName()), "Mustermann, Erika");
  EXPECT_TRUE(log.contains(
      "[CDP] Configuration error: patient name selector 3 is not a valid CSS selector"));
  EXPECT_TRUE(
      log.contains("[CDP] Configuration error: patient name field 1 is an "
                   "inline-editable field without a readable value"));
}

TEST_F(BrowserRecordTest, FieldTextsAreCleanedAndMarkersTellWhatWentWrong) {
  // A field is given either as one selector or as an object with a stable selector and an ordinary
  // one to fall back on.
  const CdpFieldValues values = runTask(client->readSelectors(
      {{"notes", "#notes"},
       {"title", "#title"},
       {"broken", "#first["},
       {"none", "#missing"},
       {"stable", {{"stableSelector", "#gone"}, {"selector", "#firstName"}}}}));
  EXPECT_EQ(values.value("notes"), "Erste Zeile mit Tab\n\nZweite Zeile");
  EXPECT_EQ(values.value("title"), "[[X_EDITABLE_PENDING]]");
  EXPECT_EQ(values.value("broken"), "ERROR: Invalid selector");
  // An element that is not on the page keeps its key with no value, so a caller can tell it from a
  // field that was not asked for.
  EXPECT_TRUE(values.contains("none"));
  EXPECT_EQ(values.value("none"), std::nullopt);
  // "#gone" yields nothing, so the value comes from "#firstName".
  EXPECT_EQ(values.value("stable"), "Erika");
}

TEST_F(BrowserRecordTest, TheEmailIsReadOnItsTabAndTheRecordTabIsShownAgain) {
  runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey,
                                R"({"emailSelector":"#email","emailTabClickSelector":"text:Kontakt",
          "returnTabClickSelector":"#tab-stamm"})"));

  EXPECT_EQ(runAdvancing(detection.browser.extractPatientEmail()), "erika.mustermann@example.org");
  // The page notes which tab was shown last; "stamm" proves that the return click followed the
  // read on the contact tab.
  EXPECT_EQ(runTask(client->evaluate("document.body.dataset.shown")), Json("stamm"));
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] Navigating to email tab: text:Kontakt"));
}

TEST_F(BrowserRecordTest, ClickingSomethingThatIsNotThereAnswersFalse) {
  EXPECT_FALSE(runTask(client->clickTarget("text:Abrechnung")));
  EXPECT_FALSE(runTask(client->clickTarget("#nothing")));
  // A selector that does not even parse gives the same false as an element that is absent, not an
  // exception.
  EXPECT_FALSE(runTask(client->clickTarget("#nothing[")));
  EXPECT_TRUE(runTask(client->clickTarget("text:Kontakt")));  // the label is trimmed
  EXPECT_EQ(runTask(client->evaluate("document.body.dataset.shown")), Json("kontakt"));
}

}  // namespace
}  // namespace tirva
