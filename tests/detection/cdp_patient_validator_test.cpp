/*
 * Drives the browser patient reader against a scripted DevTools server, with no real browser
 * involved. The server answers a query for the tab's address from one member and every other
 * request from another, so a test changes what the "page" shows by assigning to them. Counting the
 * connected paths shows whether a connection was reused or made again, and the log shows which
 * step ended a read.
 */
#include "app/config/cdp_configuration.h"
#include "app/platform/browser/cdp_client.h"

#include "tests/detection/detection_fixture.h"
#include "tests/support/fake_devtools_server.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>

namespace tirva {
namespace {

using test::FakeDevToolsServer;
using test::runTask;

// The browser patient reader over a scripted DevTools endpoint whose tab shows `address` and
// whose fields hold `fields`.
class CdpPatientValidatorTest : public test::DetectionFixture {
protected:
  void SetUp() override {
    DetectionFixture::SetUp();
    runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, "https://record.example/patient"));
    runTask(preferences.setStringList(CdpConfiguration::kPatientNameSelectorsKey, {"#n"}));
    // Reads both members at the time of the request, so an assignment in the middle of a test
    // takes effect with the next read.
    server.answer = [this](const Json& request) {
      const std::string expression = request["params"]["expression"];
      const Json value =
          expression == "window.location.href" ? Json(address.toStdString()) : fields;
      return std::optional(FakeDevToolsServer::valueAnswer(request, value));
    };
    patientTexts << "Mustermann"
                 << "erika@example.org";
  }

  // Lies below the configured address without being equal to it, and still passes as the record.
  QString address = QStringLiteral("https://record.example/patient/7");
  // The key must be the one the reader asks for: "field0" for the first name selector, "email" for
  // the email.
  Json fields = {{"field0", "Mustermann"}};
  QNetworkAccessManager network;
  FakeDevToolsServer server;
  // Has to be declared after the network and the server: members are initialised in order of
  // declaration, and this one asks the server for its port.
  std::shared_ptr<CdpClient> client = std::make_shared<CdpClient>(
      clock, network, CdpEndpoint{QStringLiteral("127.0.0.1"), server.httpPort()});
  CdpPatientValidator& reader = detection.browser;
};

TEST_F(CdpPatientValidatorTest, NothingIsReadWithoutAnActiveConnectionOrAnAddress) {
  EXPECT_EQ(runTask(reader.extractPatientName()), std::nullopt);
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] Services not initialized"));
  detection.activeCdp.set(client);
  // With the connection now set, the missing address is the next thing that stops the read.
  runTask(preferences.remove(CdpConfiguration::kEmrUrlKey));
  EXPECT_EQ(runTask(reader.extractPatientName()), std::nullopt);
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] No EMR URL configured"));
  // Both refusals came before any connection was tried, even though a client was active the second
  // time.
  EXPECT_TRUE(server.connectedPaths.isEmpty());
}

TEST_F(CdpPatientValidatorTest, AReusedConnectionIsCheckedAgainstTheConfiguredAddress) {
  detection.activeCdp.set(client);
  EXPECT_EQ(runTask(reader.extractPatientName()), "Mustermann");
  EXPECT_EQ(runTask(reader.extractPatientName()), "Mustermann");
  EXPECT_EQ(server.connectedPaths.size(), 1);  // still the record: reused

  address = QStringLiteral("https://record.example/calendar");  // the user moved on in the tab
  // The name is still found because the scripted fields do not depend on the address; only the
  // extra connection shows that the address was checked.
  EXPECT_EQ(runTask(reader.extractPatientName()), "Mustermann");
  EXPECT_EQ(server.connectedPaths.size(), 2);
  EXPECT_TRUE(log.contains(
      "[CDP_PATIENT_VALIDATOR] The connected tab no longer shows the record, reconnecting"));
}

// The browser settings' test page hands its connection over and closes (disconnecting it):
// the patient hotkey then still reads through it, connecting it again.
TEST_F(CdpPatientValidatorTest, AConnectionWhoseScreenClosedStillServesTheDetection) {
  {
    auto screens = std::make_shared<CdpClient>(
        clock, network, CdpEndpoint{QStringLiteral("127.0.0.1"), server.httpPort()});
    // The detection must hold its own share of the client, since the local pointer ends with this
    // block.
    detection.activeCdp.set(screens);
    EXPECT_EQ(runTask(reader.extractPatientName()), "Mustermann");
    screens->disconnect();
  }
  EXPECT_EQ(runTask(reader.extractPatientName()), "Mustermann");
  EXPECT_FALSE(log.contains("[CDP_PATIENT_VALIDATOR] Services not initialized"));
  // One connection for the read inside the block and one for the read after the disconnect.
  EXPECT_EQ(server.connectedPaths.size(), 2);
}

// Goes through the reasons for having no email in turn: no preset, a preset without a selector, a
// preset that is not JSON, and a selector the page rejects. Each ends in an empty answer with its
// own log message, so a caller sees no exception.
TEST_F(CdpPatientValidatorTest, TheEmailNeedsAPresetWithAnEmailSelector) {
  detection.activeCdp.set(client);
  EXPECT_EQ(runTask(reader.extractPatientEmail()), std::nullopt);
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] No preset configuration found"));

  runTask(
      preferences.setString(CdpConfiguration::kPresetConfigurationKey, R"({"preset":"custom"})"));
  EXPECT_EQ(runTask(reader.extractPatientEmail()), std::nullopt);
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] No email selector configured"));

  runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey, "{broken"));
  EXPECT_EQ(runTask(reader.extractPatientEmail()), std::nullopt);
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] Error extracting email: "));

  runTask(preferences.setString(CdpConfiguration::kPresetConfigurationKey,
                                R"({"emailSelector":"#mail"})"));
  fields = {{"email", "erika@example.org"}};
  EXPECT_EQ(runTask(reader.extractPatientEmail()), "erika@example.org");
  // The error marker arrives as ordinary field text and must not be passed on as an email address.
  fields = {{"email", "ERROR: Invalid selector"}};
  EXPECT_EQ(runTask(reader.extractPatientEmail()), std::nullopt);
  EXPECT_TRUE(
      log.contains("[CDP_PATIENT_VALIDATOR] Configuration error: the email selector is "
                   "not a valid CSS selector"));
}

TEST_F(CdpPatientValidatorTest, AMissingEmailTabEndsTheReadBeforeAnyField) {
  detection.activeCdp.set(client);
  runTask(
      preferences.setString(CdpConfiguration::kPresetConfigurationKey,
                            R"({"emailSelector":"#mail","emailTabClickSelector":"text:Kontakt"})"));
  // Answers the click's evaluation with false, the value that stands for no matching element.
  fields = false;  // the click finds no tab
  EXPECT_EQ(runTask(reader.extractPatientEmail()), std::nullopt);
  EXPECT_TRUE(log.contains("[CDP_PATIENT_VALIDATOR] Failed to click email tab"));
  // The wait after a tab click runs on the manual clock, so it would show up here as an active
  // timer.
  EXPECT_EQ(clock.activeTimerCount(), 0);  // no tab-switch wait was started
}

}  // namespace
}  // namespace tirva
