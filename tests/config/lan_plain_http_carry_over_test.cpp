// The update's one-time carry-over of plain HTTP to a stored practice-network casefile address,
// which earlier versions sent to without the opt-in.
#include "app/config/lan_plain_http_carry_over.h"
#include "app/config/api_integration_configuration.h"
#include "app/connectors/shared/host_classes.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class LanPlainHttpCarryOverTest : public ::testing::Test {
protected:
  // The opt-in defaults to false because that is the only stored state a carry-over can change.
  // Saving rewrites the API settings but leaves the carry-over marker and the notice alone, since
  // both have their own keys.
  void store(const QString& baseUrl, bool optIn = false) {
    ApiIntegrationConfiguration config;
    config.activeProvider = ApiProvider::duria;
    config.duria = DuriaConfiguration{};
    config.duria->baseUrl = baseUrl;
    config.duria->allowInsecureTransport = optIn;
    runTask(ApiIntegrationConfiguration::save(preferences, config));
  }
  // Call this only after store(): value() and the arrow both rely on a saved duria configuration
  // being there.
  bool storedOptIn() {
    return runTask(ApiIntegrationConfiguration::load(preferences))
        .value()
        .duria->allowInsecureTransport;
  }
  std::optional<QString> notice() { return runTask(preferences.getString(kLanPlainHttpNoticeKey)); }
  // getBool gives an optional, so comparing with true reads a missing marker as not done, just
  // like a stored false.
  bool done() { return runTask(preferences.getBool(kLanPlainHttpCarriedOverKey)) == true; }

  test::TempFolder folder;
  // Declared after the folder because its initializer asks the folder for a path. Members are
  // destroyed in reverse order, so the store also goes before the folder does.
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
};

// The practice-network hosts earlier versions sent plain HTTP to without asking.
TEST_F(LanPlainHttpCarryOverTest, OnlyAPlainHttpAddressInThePracticeNetworkIsCarriedOver) {
  const std::pair<const char*, bool> cases[] = {
      {"http://192.168.1.20:52773/api/duria", true},
      {" http://10.0.0.5:52773/api/duria ", true},
      {"http://172.16.0.1:52773/api/duria", true},
      {"http://172.31.255.255:52773/api/duria", true},
      {"http://169.254.10.1:52773/api/duria", true},
      {"http://Praxis-Server.LOCAL:52773/api/duria", true},
      {"HTTP://192.168.0.2/api/duria", true},
      {"http://172.32.0.1:52773/api/duria", false},
      {"http://8.8.8.8:52773/api/duria", false},
      {"http://192.168.1.256:52773/api/duria", false},
      {"http://192.168.1.20.5:52773/api/duria", false},
      {"http://praxis-server:52773/api/duria", false},
      {"http://localhost:52773/api/duria", false},
      {"http://127.0.0.1:52773/api/duria", false},
      {"https://192.168.1.20:52773/api/duria", false},
      {"", false},
  };
  for (const auto& [address, carried] : cases) {
    SCOPED_TRACE(address);
    // All rows share one store. With the marker of the previous row left in place, the carry-over
    // would return false at once, and an old notice could pass for a new one.
    runTask(preferences.remove(kLanPlainHttpCarriedOverKey));
    runTask(preferences.remove(kLanPlainHttpNoticeKey));
    store(QString::fromLatin1(address));
    EXPECT_EQ(runTask(carryOverLanPlainHttp(preferences)), carried);
    EXPECT_EQ(storedOptIn(), carried);
    EXPECT_EQ(notice(),
              carried ? std::optional(QString::fromLatin1(address).trimmed()) : std::nullopt);
    // The marker is set for refused addresses too: looking at readable settings uses up the single
    // run, whatever the result.
    EXPECT_TRUE(done());
  }
}

// Once: an opt-in the user turns off afterwards stays off at every later start.
TEST_F(LanPlainHttpCarryOverTest, ItRunsOnceAndAnOptInTurnedOffLaterStaysOff) {
  store(QStringLiteral("http://192.168.1.20:52773/api/duria"));
  EXPECT_TRUE(runTask(carryOverLanPlainHttp(preferences)));
  store(QStringLiteral("http://192.168.1.20:52773/api/duria"), false);
  EXPECT_FALSE(runTask(carryOverLanPlainHttp(preferences)));
  EXPECT_FALSE(storedOptIn());
}

// A stored opt-in needs nothing; settings stored later are the user's own choice.
TEST_F(LanPlainHttpCarryOverTest, AnOptInAlreadyStoredOrNoSettingsEndTheCarryOver) {
  store(QStringLiteral("http://192.168.1.20:52773/api/duria"), true);
  EXPECT_FALSE(runTask(carryOverLanPlainHttp(preferences)));
  EXPECT_EQ(notice(), std::nullopt);
  EXPECT_TRUE(done());

  // Without removing the marker, the false below would come from the finished first run and say
  // nothing about a store without settings.
  runTask(preferences.remove(kLanPlainHttpCarriedOverKey));
  runTask(preferences.remove(ApiIntegrationConfiguration::kPreferenceKey));
  EXPECT_FALSE(runTask(carryOverLanPlainHttp(preferences)));
  EXPECT_TRUE(done());
}

// Settings that cannot be read now are carried over at the first start that reads them.
TEST_F(LanPlainHttpCarryOverTest, UnreadableSettingsWaitForTheStartThatReadsThem) {
  test::LogCapture log;
  // The JSON breaks off inside a string, so it cannot be parsed. The marker has to stay unset
  // here, or the readable settings stored next would never be carried over.
  runTask(preferences.setString(ApiIntegrationConfiguration::kPreferenceKey,
                                QStringLiteral("{\"duria\":{\"baseUrl\":\"http://192.168")));
  EXPECT_FALSE(runTask(carryOverLanPlainHttp(preferences)));
  EXPECT_FALSE(done());
  store(QStringLiteral("http://192.168.1.20:52773/api/duria"));
  EXPECT_TRUE(runTask(carryOverLanPlainHttp(preferences)));
  EXPECT_TRUE(storedOptIn());
}

// The card's notice belongs to the carried-over address only.
TEST_F(LanPlainHttpCarryOverTest, TheNoticeNamesTheCarriedOverAddressWhileItIsStored) {
  store(QStringLiteral("http://192.168.1.20:52773/api/duria"));
  runTask(carryOverLanPlainHttp(preferences));
  EXPECT_EQ(runTask(lanPlainHttpNotice(preferences,
                                       QStringLiteral("http://192.168.1.20:52773/api/duria"))),
            QStringLiteral("http://192.168.1.20:52773/api/duria"));
  // The notice is still stored at this point; it is withheld because the address asked about
  // differs from the carried-over one.
  EXPECT_EQ(
      runTask(lanPlainHttpNotice(preferences, QStringLiteral("http://10.0.0.9:52773/api/duria"))),
      std::nullopt);
  runTask(dismissLanPlainHttpNotice(preferences));
  EXPECT_EQ(runTask(lanPlainHttpNotice(preferences,
                                       QStringLiteral("http://192.168.1.20:52773/api/duria"))),
            std::nullopt);
}

}  // namespace
}  // namespace tirva
