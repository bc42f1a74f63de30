/*
 * Runs the practitioner switcher's state object against settings that were really stored, and
 * checks what it offers the home screen: visibility, label, entries and check mark. Settings have
 * to be written with storeRoad before openSwitcher, because the state takes them in when it is
 * loaded. The tests of a choice then go through select and compare the stored configuration, the
 * backup count and the toasts with what the same state object shows afterwards.
 */
#include "app/config/hotkey_preferences.h"
#include "app/integrations/duria_practitioner_switcher_state.h"

#include "tests/integrations/integration_fixture.h"

#include <QDir>
#include <QFile>

namespace tirva::test {
namespace {

// The home screen's switcher over stored settings: the road, its practitioners and the choice.
class DuriaPractitionerSwitcherTest : public IntegrationFixture {
protected:
  DuriaPractitionerSwitcherTest() : IntegrationFixture(QDateTime(QDate(2025, 3, 4), QTime(10, 0))) {
    navigation.route = Route{QStringLiteral("/home"), {}, 1};
  }
  // Writes the two settings that visibility depends on: the automation mode and the configuration
  // with its active provider. The duria section is filled whatever the provider is, so a case can
  // have practitioners stored while another road is active.
  void storeRoad(const char* mode, ApiProvider provider, OrderedTextMap practitioners,
                 const QString& chosen = {}) {
    runTask(HotkeyPreferences::saveAutomationMode(preferences, QString::fromLatin1(mode)));
    ApiIntegrationConfiguration config;
    config.activeProvider = provider;
    config.duria = DuriaConfiguration{};
    config.duria->availablePractitioners = std::move(practitioners);
    config.duria->practicionerId = chosen;
    runTask(ApiIntegrationConfiguration::save(preferences, config));
  }
  // Runs load to its end before returning, so callers can read the state at once without waiting.
  std::unique_ptr<DuriaPractitionerSwitcherState> openSwitcher() {
    auto state = std::make_unique<DuriaPractitionerSwitcherState>(deps);
    runTask(DuriaPractitionerSwitcherState::load(state.get()));
    return state;
  }
  // Collects every checked id instead of the first one, so a comparison also fails when two
  // entries are marked at once.
  static QStringList checkedIds(const DuriaPractitionerSwitcherState& state) {
    QStringList ids;
    for (const QVariant& entry : state.entries())
      if (entry.toMap().value("selected").toBool())
        ids.append(entry.toMap().value("id").toString());
    return ids;
  }

  // storeRoad takes its map by value, so this one stays intact and can be compared with the stored
  // map after a choice.
  const OrderedTextMap practitioners{{"7", "Dr. Weber"}, {"9", "Dr. Roth"}};
};

// One row of the visibility table. The first row meets all three conditions and each other row
// breaks exactly one of them, so a failing row names the condition that is no longer respected.
struct VisibilityCase {
  const char* name;
  const char* mode;
  ApiProvider provider;
  bool withPractitioners;
  bool visible;
};

// The fixture already brings the testing::Test base that TEST_F needs, so the parameter is added
// through WithParamInterface; TestWithParam would bring in a second Test base.
class SwitcherVisibilityTest : public DuriaPractitionerSwitcherTest,
                               public testing::WithParamInterface<VisibilityCase> {};

// Only the active REST road with fetched practitioners shows the switcher.
TEST_P(SwitcherVisibilityTest, ShownOnlyForTheActiveRoadWithPractitioners) {
  const VisibilityCase& c = GetParam();
  storeRoad(c.mode, c.provider, c.withPractitioners ? practitioners : OrderedTextMap{});
  EXPECT_EQ(openSwitcher()->visible(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SwitcherVisibilityTest,
    testing::Values(
        VisibilityCase{"ApiRestWithPractitioners", "api", ApiProvider::duria, true, true},
        VisibilityCase{"NoPractitionerFetched", "api", ApiProvider::duria, false, false},
        VisibilityCase{"FileTransferMode", "file_transfer", ApiProvider::duria, true, false},
        VisibilityCase{"FhirRoadActive", "api", ApiProvider::t2med, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither a mode nor a configuration was ever saved here, so load has to cope with both missing.
TEST_F(DuriaPractitionerSwitcherTest, NothingStoredShowsNothing) {
  EXPECT_FALSE(openSwitcher()->visible());
}

// The stored choice with the label and check marks it must lead to; an empty list means no entry
// is marked.
struct LabelCase {
  const char* name;
  QString chosen;
  QString label;
  QStringList checked;
};

class SwitcherLabelTest : public DuriaPractitionerSwitcherTest,
                          public testing::WithParamInterface<LabelCase> {};

TEST_P(SwitcherLabelTest, LabelAndCheckMarkFollowTheStoredChoice) {
  storeRoad("api", ApiProvider::duria, practitioners, GetParam().chosen);
  auto switcher = openSwitcher();
  EXPECT_EQ(switcher->label(), GetParam().label);
  EXPECT_EQ(checkedIds(*switcher), GetParam().checked);
}

// With 7 and 9 on offer, the choice 9 gives the name Dr. Roth and marks 9, while no choice gives
// the placeholder text and marks nothing.
INSTANTIATE_TEST_SUITE_P(
    Choices, SwitcherLabelTest,
    testing::Values(LabelCase{"None", {}, "No practitioner", {}},
                    LabelCase{"Listed", "9", "Dr. Roth", {"9"}},
                    // A practitioner the service no longer lists: the raw id, no check mark.
                    LabelCase{"Unlisted", "12", "12", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu lists the practitioners as the service listed them, not by id.
TEST_F(DuriaPractitionerSwitcherTest, TheMenuKeepsTheStoredOrder) {
  // The order 9, 12, 7 matches neither the ids sorted as numbers (7, 9, 12) or as text (12, 7, 9)
  // nor the names sorted alphabetically, so any sorting on the way shows up.
  storeRoad("api", ApiProvider::duria,
            {{"9", "Dr. Roth"}, {"12", "Dr. Yilmaz"}, {"7", "Dr. Weber"}});
  QStringList names;
  for (const QVariant& entry : openSwitcher()->entries())
    names.append(entry.toMap().value("name").toString());
  EXPECT_EQ(names, (QStringList{"Dr. Roth", "Dr. Yilmaz", "Dr. Weber"}));
}

TEST_F(DuriaPractitionerSwitcherTest, AChoiceIsStoredInTheRestSectionAndBackedUp) {
  storeRoad("api", ApiProvider::duria, practitioners, QStringLiteral("7"));
  auto switcher = openSwitcher();
  runTask(DuriaPractitionerSwitcherState::select(switcher.get(), QStringLiteral("9")));

  const std::optional<ApiIntegrationConfiguration> config = stored();
  ASSERT_TRUE(config && config->duria);
  EXPECT_EQ(config->duria->practicionerId, QStringLiteral("9"));
  // A choice rewrites the stored configuration, so the fetched list and the active provider must
  // come through unchanged.
  EXPECT_EQ(config->duria->availablePractitioners, practitioners);
  EXPECT_EQ(config->activeProvider, ApiProvider::duria);
  EXPECT_EQ(backups, 1);
  EXPECT_EQ(switcher->label(), QStringLiteral("Dr. Roth"));
  EXPECT_EQ(checkedIds(*switcher), QStringList{"9"});
  // A successful choice is silent; the changed label is the only feedback.
  EXPECT_TRUE(toasts.shown.isEmpty());
}

// The choice decides under whose name entries are written: a failed store says so in red and
// the label keeps the practitioner still in force.
TEST_F(DuriaPractitionerSwitcherTest, AFailedChoiceSaysSoAndKeepsThePreviousOne) {
  storeRoad("api", ApiProvider::duria, practitioners, QStringLiteral("7"));
  // Loaded while the file is still readable, so the state holds practitioner 7 as the choice to
  // fall back on.
  auto switcher = openSwitcher();
  const QString file = folder.filePath(QStringLiteral("preferences.ini"));
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkdir(file));  // the store can no longer write its file

  runTask(DuriaPractitionerSwitcherState::select(switcher.get(), QStringLiteral("9")));

  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().kind, "error");
  EXPECT_TRUE(toasts.shown.first().title.startsWith(QStringLiteral("Error: ")))
      << testing::PrintToString(toasts.shown.first());
  EXPECT_EQ(switcher->label(), QStringLiteral("Dr. Weber"));
  EXPECT_EQ(checkedIds(*switcher), QStringList{"7"});
  // A backup belongs to a completed store, so a failed one must not start it.
  EXPECT_EQ(backups, 0);
}

}  // namespace
}  // namespace tirva::test
