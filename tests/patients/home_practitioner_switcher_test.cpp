/*
 * Runs the real home screen with the practitioner switcher added to its app bar and checks it
 * under two automation modes. Each test first writes mode and provider settings to the
 * preferences, then seeds the user, registers the switcher and only then shows the window. The
 * choice is read back from those same preferences, so the tests cover the stored result as well as
 * the label.
 */
#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/integrations/api_integration_services.h"
#include "app/platform/storage/secure_store.h"

#include "tests/patients/home_screen_fixture.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

// The home screen with the practitioner switcher in its app bar, as the run composes it.
class HomePractitionerSwitcherTest : public test::HomeScreenFixture {
protected:
  // Both tests store the same provider and practitioners, so the mode is the only setting that
  // differs between them. No practitioner is selected here, which is why the label starts at "Kein
  // Behandler".
  void storeRestRoad(const char* mode) {
    runTask(HotkeyPreferences::saveAutomationMode(preferences, QString::fromLatin1(mode)));
    ApiIntegrationConfiguration config;
    config.activeProvider = ApiProvider::duria;
    config.duria = DuriaConfiguration{};
    config.duria->availablePractitioners = {{"7", "Dr. Weber"}, {"9", "Dr. Roth"}};
    runTask(ApiIntegrationConfiguration::save(preferences, config));
  }
  void composeSwitcher() {
    services.addStateFactories(apiIntegrationScreenStates(integrations));
    services.addPagePart(kHomeAppBarPlace, kPractitionerSwitcherQml);
  }
  QString storedChoice() {
    // Dereferences both the loaded configuration and its duria part unchecked, so storeRestRoad
    // must have run first.
    return runTask(ApiIntegrationConfiguration::load(preferences))->duria->practicionerId;
  }

  MemorySecureStore secrets;
  T2medContextStore contexts{clock};
  FhirExportStatusNotifier fhirStatus{clock};
  int backups = 0;
  // Initialised from the members above and the base fixture's, so it must stay declared after
  // them. The callbacks are stubs, except the one counting backups.
  ApiIntegrationDependencies integrations{
      navigator,
      *language,
      services,
      clock,
      preferences,
      secrets,
      contexts,
      fhirStatus,
      []() -> QCoro::Task<UrlProtocolStatus> { co_return UrlProtocolStatus{}; },
      []() -> QCoro::Task<UrlProtocolStatus> { co_return UrlProtocolStatus{}; },
      []() -> QCoro::Task<> { co_return; },
      [this] { ++backups; },
      []() -> QCoro::Task<CategoryList> { co_return CategoryList{}; }};
};

TEST_F(HomePractitionerSwitcherTest, TheChosenPractitionerIsStoredAndShown) {
  storeRestRoad("api");
  seedUser("Dr. Weber");
  composeSwitcher();
  showLoaded();
  QQuickItem* switcher = item(QStringLiteral("practitionerSwitcher"));
  ASSERT_TRUE(waitUntil([&] { return switcher->isVisible(); }));
  EXPECT_EQ(text(QStringLiteral("practitionerSwitcherLabel")), QStringLiteral("Kein Behandler"));
  // The first action, before refresh, sign-out and settings.
  EXPECT_LT(switcher->mapToScene({0, 0}).x(),
            item(QStringLiteral("refreshButton"))->mapToScene({0, 0}).x());

  click(QStringLiteral("practitionerSwitcher"));
  ASSERT_TRUE(waitUntil(
      [&] { return home->findChild<QObject*>("practitionerMenu")->property("opened").toBool(); }));
  // Triggers the entry directly, without a pointer event, once the menu reports itself opened.
  QMetaObject::invokeMethod(item(QStringLiteral("practitioner:9")), "triggered");

  // Polls because the choice is not assumed to be stored when the trigger returns.
  ASSERT_TRUE(waitUntil([&] { return storedChoice() == QLatin1String("9"); }));
  EXPECT_TRUE(
      waitUntil([&] { return text(QStringLiteral("practitionerSwitcherLabel")) == "Dr. Roth"; }));
  EXPECT_EQ(backups, 1);
}

TEST_F(HomePractitionerSwitcherTest, AnotherModeLeavesNoTraceInTheAppBar) {
  storeRestRoad("file_transfer");
  seedUser("Dr. Weber");
  composeSwitcher();
  showLoaded();
  QQuickItem* part = item(QStringLiteral("homeAppBarPart"));
  // Waits for the part's item to exist; otherwise the invisibility check could pass merely because
  // nothing had loaded yet.
  ASSERT_TRUE(waitUntil([&] { return part->property("item").value<QObject*>() != nullptr; }));
  EXPECT_FALSE(part->isVisible());
  EXPECT_EQ(item(QStringLiteral("practitionerSwitcher"))->width(), 0);
}

}  // namespace
}  // namespace tirva
