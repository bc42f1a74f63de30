/*
 * Checks which referral milestone a patient count earns and whether it is still to be offered,
 * which automation mode a practice system implies, and which defaults a startup writes. The
 * referral tests need just a preferences file, while the startup tests also seed the user's pvs on
 * the devstack, where the preset service finds it. In both groups the stored preferences decide
 * what still happens, so the tests set them before a call or read them after it.
 */
#include "app/backup/pvs_preset_service.h"
#include "app/config/automation_modes.h"
#include "app/config/hotkey_preferences.h"
#include "app/notices/pvs_startup_defaults.h"
#include "app/notices/referral_milestones.h"

#include "tests/notices/notices_fixture.h"

namespace tirva {
namespace {

using test::runTask;

TEST(ReferralMilestoneTest, TheHighestMilestoneReached) {
  // Each threshold is tried at its value and one below: 199 earns nothing and 200 earns 200, 1999
  // still earns 500 and 2000 earns 2000. A missing count is treated like zero.
  const QList<QPair<std::optional<qint64>, std::optional<int>>> cases = {
      {std::nullopt, std::nullopt},
      {0, std::nullopt},
      {199, std::nullopt},
      {200, 200},
      {499, 200},
      {500, 500},
      {1999, 500},
      {2000, 2000},
      {90000, 2000},
  };
  for (const auto& [count, milestone] : cases) {
    // The -1 just labels the missing count in a failure message.
    EXPECT_EQ(referralMilestoneFor(count), milestone) << count.value_or(-1);
  }
}

class ReferralPreferencesTest : public ::testing::Test {
protected:
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
};

TEST_F(ReferralPreferencesTest, EachMilestoneIsOfferedOncePerComputer) {
  EXPECT_EQ(runTask(pendingReferralMilestone(1999, preferences)), 500);
  // Marking 500 also marks the lower 200 but leaves 2000 open, so 1999 patients have nothing
  // pending while one more patient brings a new offer.
  runTask(markReferralMilestonesSeen(preferences, 500));
  EXPECT_EQ(runTask(preferences.getBool(QStringLiteral("referral_milestone_seen_500"))), true);
  EXPECT_EQ(runTask(preferences.getBool(QStringLiteral("referral_milestone_seen_200"))), true);
  EXPECT_EQ(runTask(preferences.getBool(QStringLiteral("referral_milestone_seen_2000"))),
            std::nullopt);
  EXPECT_EQ(runTask(pendingReferralMilestone(1999, preferences)), std::nullopt);
  EXPECT_EQ(runTask(pendingReferralMilestone(2000, preferences)), 2000);
}

TEST_F(ReferralPreferencesTest, OnlyTheHighestMilestoneReachedCounts) {
  // The 200 mark is left unset on purpose: 600 patients have passed that milestone too, but it is
  // not offered in place of the higher one already seen.
  runTask(preferences.setBool(QStringLiteral("referral_milestone_seen_500"), true));
  EXPECT_EQ(runTask(pendingReferralMilestone(600, preferences)), std::nullopt);
}

TEST(PvsAutomationModeTest, KnownPracticeSystemsAndNothingElse) {
  // The lookup is case-sensitive: "Medistar" finds nothing here, although the startup defaults
  // below accept that spelling in the user's row.
  const QList<QPair<QString, std::optional<QString>>> cases = {
      {"medistar", "native"},
      {"albis", "native"},
      {"turbomed", "native"},
      {"isynet", "native"},
      {"pegamed", "file_transfer"},
      {"dbi", "file_transfer"},
      {"medatixx", "file_transfer"},
      {"medisoftware", "file_transfer"},
      {"interarzt", "file_transfer"},
      {"s3", "file_transfer"},
      {"duria", "api"},
      {"Medistar", std::nullopt},
      {"t2med", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [pvs, mode] : cases) {
    EXPECT_EQ(defaultAutomationModeForPvs(pvs), mode) << pvs.toStdString();
  }
}

class PvsDefaultsTest : public test::NoticesFixture {
protected:
  void seedPvs(const Json& pvs) {
    seed(QStringLiteral("users"), Json::array({Json{{"user_id", alice.id}, {"pvs", pvs}}}));
  }
  // An absent value means the key was never stored, which is not the same as a stored empty text;
  // the tests below depend on the difference.
  std::optional<QString> stored(const QString& key) { return runTask(preferences.getString(key)); }

  PvsPresetService presets{alice.client};
};

TEST_F(PvsDefaultsTest, AFreshDeviceOfAMedistarPracticeGetsTheModeAndPatternSet) {
  seedPvs("Medistar");
  runTask(applyPvsStartupDefaults(presets, preferences));
  EXPECT_EQ(stored(HotkeyPreferences::kAutomationModeKey), QStringLiteral("native"));
  // The pattern set comes with this practice system; the "duria" test below gets a mode but no
  // pattern set.
  EXPECT_EQ(stored(kWindowTitlePatternSetKey), QStringLiteral("C"));
}

TEST_F(PvsDefaultsTest, ValuesTheDeviceAlreadyStoresStay) {
  seedPvs("medistar");
  runTask(preferences.setString(HotkeyPreferences::kAutomationModeKey, QStringLiteral("gdt")));
  // An empty text counts as a stored value, so "C" must not replace it.
  runTask(preferences.setString(kWindowTitlePatternSetKey, QString()));
  runTask(applyPvsStartupDefaults(presets, preferences));
  EXPECT_EQ(stored(HotkeyPreferences::kAutomationModeKey), QStringLiteral("gdt"));
  EXPECT_EQ(stored(kWindowTitlePatternSetKey), QString());
}

TEST_F(PvsDefaultsTest, AnotherPracticeSystemSetsOnlyItsModeAndAnUnknownOneNothing) {
  seedPvs("duria");
  runTask(applyPvsStartupDefaults(presets, preferences));
  EXPECT_EQ(stored(HotkeyPreferences::kAutomationModeKey), QStringLiteral("api"));
  EXPECT_EQ(stored(kWindowTitlePatternSetKey), std::nullopt);

  // Bob gets preferences of his own, because the first file already holds the mode "api" and would
  // hide whether the unknown system wrote one.
  test::HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  seed(QStringLiteral("users"), Json::array({Json{{"user_id", bob.id}, {"pvs", "t2med"}}}));
  test::TempFolder bobsFolder;
  SettingsPreferencesStore bobsDevice{bobsFolder.filePath(QStringLiteral("preferences.ini"))};
  PvsPresetService bobsPresets{bob.client};
  runTask(applyPvsStartupDefaults(bobsPresets, bobsDevice));
  EXPECT_FALSE(runTask(HotkeyPreferences::hasAutomationMode(bobsDevice)));
  EXPECT_FALSE(runTask(hasWindowTitlePatternSet(bobsDevice)));
}

}  // namespace
}  // namespace tirva
