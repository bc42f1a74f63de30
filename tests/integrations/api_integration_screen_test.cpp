// The API-integration screen's own state: which road is active (its badges), the FHIR road's
// activation and the provider tabs, as the screen's QML uses them.
#include "app/config/hotkey_preferences.h"
#include "app/integrations/api_integration_screen_state.h"
#include "app/integrations/duria_config_section_state.h"
#include "devstack/practice/duria_service.h"

#include "tests/backup/recording_preferences.h"
#include "tests/integrations/integration_fixture.h"

namespace tirva::test {
namespace {

// Checks how the screen state derives its two badges and the selected tab from two stored values,
// the automation mode and the active provider, and how an activation changes both. Tests store
// these values first, then open a screen, which reads them while loading() is true. An activation
// writes the configuration and the mode, then reloads the import watcher, and only after that
// moves the badge. Holding that reload lets a test look at the state in between or leave the page
// there.
const QString kScreenUser = QStringLiteral("praxis-weber");
const QString kScreenPassword = QStringLiteral("geheim-42");

class ApiIntegrationScreenTest : public IntegrationFixture {
protected:
  ApiIntegrationScreenTest() : IntegrationFixture(QDateTime(QDate(2025, 3, 4), QTime(10, 0))) {
    // The watcher's reload is where a test holds the activation open.
    deps.reloadImportWatcher = [this]() -> QCoro::Task<> {
      // Counted before the wait, so a reload that is still held already shows as 1.
      ++watcherReloads;
      co_await heldReloads.pass();
    };
  }

  // `provider`: the stored active provider, none for no stored configuration.
  void store(const QString& mode, std::optional<ApiProvider> provider) {
    runTask(HotkeyPreferences::saveAutomationMode(preferences, mode));
    if (!provider) {
      // The key is removed, not just left unwritten, because a test may call store() repeatedly
      // and an earlier provider would otherwise remain.
      runTask(preferences.remove(ApiIntegrationConfiguration::kPreferenceKey));
      return;
    }
    ApiIntegrationConfiguration config;
    config.activeProvider = *provider;
    // Filled whichever provider is active, so a switch to T2Med can be checked to leave the
    // address alone.
    config.duria = DuriaConfiguration{};
    config.duria->baseUrl = duria.baseUrl().toString();
    runTask(ApiIntegrationConfiguration::save(preferences, config));
  }
  std::unique_ptr<ApiIntegrationScreenState> openScreen() {
    auto screen = std::make_unique<ApiIntegrationScreenState>(deps);
    // EXPECT rather than ASSERT, as an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
    return screen;
  }
  QString storedMode() { return runTask(HotkeyPreferences::loadAutomationMode(preferences)); }

  HeldCalls heldReloads;
  devstack::DuriaService duria{clock, kScreenUser, kScreenPassword};
};

TEST_F(ApiIntegrationScreenTest, TheBadgeAndTheTabFollowTheStoredProviderOnlyInModeApi) {
  // Both values have to agree: "native" with duria stored gives no badge and tab 0, while "api"
  // with duria gives its badge and tab 1.
  const struct {
    const char* mode;
    std::optional<ApiProvider> provider;
    bool t2medActive;
    bool duriaActive;
    int selected;
  } cases[] = {
      {"api", ApiProvider::t2med, true, false, 0},     {"api", ApiProvider::duria, false, true, 1},
      {"native", ApiProvider::duria, false, false, 0}, {"gdt", ApiProvider::t2med, false, false, 0},
      {"api", std::nullopt, false, false, 0},
  };
  // The rounds share one set of preferences, so each stores its mode and provider anew before it
  // opens a screen.
  for (const auto& each : cases) {
    store(each.mode, each.provider);
    auto screen = openScreen();
    const std::string label =
        std::string(each.mode) + "/" +
        (each.provider ? toString(*each.provider).toStdString() : std::string("none"));
    EXPECT_EQ(screen->t2medActive(), each.t2medActive) << label;
    EXPECT_EQ(screen->duriaActive(), each.duriaActive) << label;
    EXPECT_EQ(screen->selectedProvider(), each.selected) << label;
    screen->dispose();
  }
}

TEST_F(ApiIntegrationScreenTest, ActivatingFhirStoresItSwitchesTheModeThenMovesTheBadge) {
  store("api", ApiProvider::duria);
  auto screen = openScreen();
  ASSERT_TRUE(screen->duriaActive());
  // Held only after the screen has opened, so that the activation's own reload is the one that
  // stops here.
  heldReloads.hold();
  screen->activateT2med();
  // Checked without waitUntil: the activation is expected to have got as far as the reload when
  // activateT2med() returns.
  ASSERT_EQ(heldReloads.waiting(), 1);
  EXPECT_TRUE(screen->activating());
  EXPECT_TRUE(screen->duriaActive());  // until the import watcher follows
  EXPECT_FALSE(screen->t2medActive());
  // A second activation would raise watcherReloads to 2 even while held, so the 1 below shows that
  // this press started nothing.
  screen->activateT2med();  // the button's second press while it runs
  EXPECT_EQ(watcherReloads, 1);

  heldReloads.release();
  ASSERT_TRUE(waitUntil([&] { return !screen->activating(); }));
  EXPECT_TRUE(screen->t2medActive());
  EXPECT_FALSE(screen->duriaActive());
  const ApiIntegrationConfiguration config = stored().value();
  EXPECT_EQ(config.activeProvider, ApiProvider::t2med);
  EXPECT_TRUE(config.t2med.has_value());
  ASSERT_TRUE(config.duria.has_value());  // the REST road's settings stay
  EXPECT_EQ(config.duria->baseUrl, duria.baseUrl().toString());
  EXPECT_EQ(storedMode(), "api");
  // Still 1 after the release: the second press was dropped, not queued until the first had
  // finished.
  EXPECT_EQ(watcherReloads, 1);
  EXPECT_EQ(backups, 1);
  EXPECT_EQ(toasts.shown,
            (QList<ShownToast>{{"success", "T2Med is now the active transfer route", {}, 2000}}));
  screen->dispose();
}

TEST_F(ApiIntegrationScreenTest, AnActivationThatCannotBeStoredShowsTheErrorAndActivatesNothing) {
  RecordingPreferences failing;
  failing.failingKeys = {ApiIntegrationConfiguration::kPreferenceKey};
  // The fixture's dependencies in the same order, with only the preferences replaced by the
  // failing ones; openScreen() cannot be used below, as it builds on deps.
  const ApiIntegrationDependencies failingDeps{deps.navigator,
                                               deps.languageState,
                                               deps.toasts,
                                               deps.clock,
                                               failing,
                                               deps.secureStore,
                                               deps.t2medContexts,
                                               deps.fhirStatus,
                                               deps.registerProtocol,
                                               deps.queryProtocol,
                                               deps.reloadImportWatcher,
                                               deps.scheduleBackup,
                                               deps.loadCategories};
  auto screen = std::make_unique<ApiIntegrationScreenState>(failingDeps);
  ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
  screen->activateT2med();
  ASSERT_TRUE(waitUntil([&] { return !screen->activating(); }));

  EXPECT_FALSE(screen->t2medActive());
  EXPECT_EQ(toasts.shown, (QList<ShownToast>{{"error", "Error: disk full", {}, 3000}}));
  EXPECT_EQ(watcherReloads, 0);
  EXPECT_EQ(backups, 0);
  // The configuration is written before the mode, so its failure has to end the activation there;
  // otherwise mode "api" would be on without the chosen provider being stored.
  EXPECT_FALSE(runTask(failing.getString(HotkeyPreferences::kAutomationModeKey)).has_value());
  screen->dispose();
}

TEST_F(ApiIntegrationScreenTest, TheTabsChooseOneOfTheTwoCards) {
  store("native", std::nullopt);
  auto screen = openScreen();
  int changes = 0;
  // Connected after loading has ended, so only the tab changes are counted.
  QObject::connect(screen.get(), &ApiIntegrationScreenState::changed, [&] { ++changes; });
  // As the tab bar sets it.
  ASSERT_TRUE(screen->setProperty("selectedProvider", 1));
  EXPECT_EQ(screen->selectedProvider(), 1);
  EXPECT_EQ(changes, 1);
  // 1 is the tab already chosen, 2 and -1 lie outside the tabs 0 and 1: none of them may move the
  // selection or emit changed.
  for (const int ignored : {1, 2, -1}) {
    screen->setProperty("selectedProvider", ignored);
    EXPECT_EQ(screen->selectedProvider(), 1) << ignored;
  }
  EXPECT_EQ(changes, 1);
  screen->setProperty("selectedProvider", 0);
  EXPECT_EQ(screen->selectedProvider(), 0);
  EXPECT_EQ(changes, 2);
  screen->dispose();
}

// The REST road is switched on by its card's Save & Connect: the screen's badge and tab follow.
TEST_F(ApiIntegrationScreenTest, TheRestCardsSaveAndConnectMovesTheBadgeToIt) {
  // What the service answers when Save & Connect fetches topics and practitioners after the login,
  // so it is set before the save.
  duria.setTopics(Json{{{"id", "A"}, {"name", "Anamnese"}}});
  duria.setPractitioners(
      Json{{"practitioners", {{{"practitioner_id", "7"}, {"last_name", "Weber"}}}}});
  // Starts with the other provider and outside mode "api", so the save has to change both before
  // the badge can appear.
  store("native", ApiProvider::t2med);
  auto screen = openScreen();
  ASSERT_FALSE(screen->duriaActive());
  // Taken from the screen instead of built alone, because the test is about the card's save
  // reaching the screen's badge and tab.
  auto* card = qobject_cast<DuriaConfigSectionState*>(screen->duria());
  ASSERT_NE(card, nullptr);
  // The card loads separately from the screen, so the screen's loading() says nothing about it.
  ASSERT_TRUE(waitUntil([&] { return !card->loading(); }));
  card->setUsername(kScreenUser);
  runTask(DuriaConfigSectionState::save(card, kScreenPassword));

  ASSERT_TRUE(waitUntil([&] { return screen->duriaActive(); }));
  EXPECT_FALSE(screen->t2medActive());
  EXPECT_EQ(screen->selectedProvider(), 1);
  screen->dispose();
}

TEST_F(ApiIntegrationScreenTest, LeavingWhileTheActivationRunsStillActivatesButShowsNothing) {
  store("native", std::nullopt);
  auto screen = openScreen();
  heldReloads.hold();
  screen->activateT2med();
  ASSERT_EQ(heldReloads.waiting(), 1);
  // The configuration and mode are already written here and only the reload is outstanding.
  // Leaving gives up the screen, so nothing below touches it and no dispose() follows.
  leavePage(screen, [this] { navigation.route.reset(); });

  heldReloads.release();
  ASSERT_TRUE(waitUntil([&] { return heldReloads.waiting() == 0; }));
  // A released reload does not yet mean that the rest of the activation has run; pending events
  // get their turn before the absence of a toast is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.shown.isEmpty());
  EXPECT_EQ(stored().value().activeProvider, ApiProvider::t2med);
  EXPECT_EQ(storedMode(), "api");
}

}  // namespace
}  // namespace tirva::test
