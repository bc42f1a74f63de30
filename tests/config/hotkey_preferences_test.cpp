#include "app/config/hotkey_preferences.h"
#include "app/config/hotkey_config.h"
#include "app/platform/preferences_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(HotkeyLabelTest, ModifiersComeInTheirFixedOrderBeforeTheKey) {
  struct Case {
    HotkeyConfig hotkey;
    const char* label;
  };
  const Case cases[] = {
      {{HotkeyConfig::kF7, false, false, true, false}, "Strg+F7"},
      {{HotkeyConfig::kF3, false, false, false, false}, "F3"},
      {{0x7002C, false, true, true, false}, "Strg+Shift+Leertaste"},
      {{0x7000E, true, true, true, true}, "Strg+Alt+Shift+Win+K"},
      {{0x70027, false, false, false, false}, "0"},
      {{0x7001E, false, false, false, false}, "1"},
      {{0x7001D, false, false, false, false}, "Z"},
      {{0x70052, false, false, false, false}, "Up"},
      {{0x70068, false, false, false, false}, "Unknown"},  // F13: a key without a label
  };
  for (const Case& c : cases) EXPECT_EQ(hotkeyLabel(c.hotkey), c.label) << c.label;
}

class StcHotkeyPreferencesTest : public ::testing::Test {
protected:
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
};

TEST_F(StcHotkeyPreferencesTest, NothingStoredGivesControlF7AndHoldToTalk) {
  const HotkeyConfig hotkey = test::runTask(HotkeyPreferences::loadStcHotkey(preferences));
  EXPECT_EQ(hotkey, (HotkeyConfig{HotkeyConfig::kF7, false, false, true, false}));
  EXPECT_EQ(test::runTask(HotkeyPreferences::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::holdToTalk);
}

TEST_F(StcHotkeyPreferencesTest, StoredKeyAndModifiersAreReadAndAnUnknownKeyFallsBackToF7) {
  test::runTask(preferences.setInt(HotkeyPreferences::kStcHotkeyKey, 0x7000E));
  test::runTask(preferences.setStringList(HotkeyPreferences::kStcModifiersKey,
                                          {"shift", "alt", "shift", "hyper"}));
  test::runTask(preferences.setString(HotkeyPreferences::kStcTriggerModeKey, "press_to_toggle"));
  EXPECT_EQ(hotkeyLabel(test::runTask(HotkeyPreferences::loadStcHotkey(preferences))),
            QStringLiteral("Alt+Shift+K"));
  EXPECT_EQ(test::runTask(HotkeyPreferences::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::pressToToggle);

  // A code outside the keyboard page keeps the stored modifiers; an empty list means none.
  test::runTask(preferences.setInt(HotkeyPreferences::kStcHotkeyKey, 0x90001));
  test::runTask(preferences.setStringList(HotkeyPreferences::kStcModifiersKey, {}));
  test::runTask(preferences.setString(HotkeyPreferences::kStcTriggerModeKey, "hold_to_talk"));
  EXPECT_EQ(hotkeyLabel(test::runTask(HotkeyPreferences::loadStcHotkey(preferences))),
            QStringLiteral("F7"));
  EXPECT_EQ(test::runTask(HotkeyPreferences::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::holdToTalk);
}

TEST(StcHotkeyPreferencesFailureTest, AFailingStoreGivesTheDefaultsWithTheirLogLines) {
  FailingPreferencesStore preferences;
  test::LogCapture log;
  EXPECT_EQ(hotkeyLabel(test::runTask(HotkeyPreferences::loadStcHotkey(preferences))),
            QStringLiteral("Strg+F7"));
  EXPECT_EQ(test::runTask(HotkeyPreferences::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::holdToTalk);
  EXPECT_TRUE(log.contains("HotkeyPreferences: Error loading STC hotkey: "));
  EXPECT_TRUE(log.contains("HotkeyPreferences: Error loading STC trigger mode: "));
}

}  // namespace
}  // namespace tirva
