/*
 * Pins how hotkeys are labelled, mapped to Windows key codes and kept in the preferences. The
 * table tests call the free functions with USB keyboard usage codes. The fixture tests write raw
 * values into a settings file in a temporary folder, load them through HotkeyPreferences and
 * compare the result, often together with the log. The last groups replace the store by a failing
 * one, where loads must answer defaults, and check key names and text forms.
 */
#include "app/config/hotkey_preferences.h"
#include "app/platform/storage/preferences_store.h"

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
  // The flags after the key are alt, shift, control, meta, while the label puts them as Strg, Alt,
  // Shift, Win. So {0x7002C, false, true, true, false} has shift and control set and reads
  // "Strg+Shift+Leertaste".
  const Case cases[] = {
      {{HotkeyConfig::kF7, false, false, true, false}, "Strg+F7"},
      {{HotkeyConfig::kF3, false, false, false, false}, "F3"},
      {{0x7002C, false, true, true, false}, "Strg+Shift+Leertaste"},
      {{0x7000E, true, true, true, true}, "Strg+Alt+Shift+Win+K"},
      {{0x70027, false, false, false, false}, "0"},
      {{0x7001E, false, false, false, false}, "1"},
      {{0x7001D, false, false, false, false}, "Z"},
      {{0x70052, false, false, false, false}, "Up"},
      {{0x70028, false, false, false, false}, "Eingabe"},
      {{0x70029, true, false, false, false}, "Alt+Esc"},
      {{0x7004B, false, false, false, true}, "Win+Page Up"},
      {{0x70068, false, false, false, false}, "Unknown"},  // F13: a key without a label
  };
  for (const Case& c : cases) EXPECT_EQ(hotkeyLabel(c.hotkey), c.label) << c.label;
}

TEST(PhysicalKeyToVirtualKeyTest, TheLabelledKeysHaveTheirWindowsCodesAndNoOtherKeyHasOne) {
  // The digits need care: the usages run from 1 to 9 and then 0, so 0x7001E gives 49 but 0x70027
  // gives 48. The last row has the low part of the A key without the keyboard page and must not
  // match.
  const std::pair<qint64, std::optional<int>> cases[] = {
      {0x70004, 65},           {0x7001D, 90},  {0x7001E, 49},
      {0x70026, 57},           {0x70027, 48},  {0x70028, 13},
      {0x70029, 27},           {0x7002A, 8},   {0x7002B, 9},
      {0x7002C, 32},           {0x7003A, 112}, {0x7003C, 114},
      {0x70045, 123},          {0x70049, 45},  {0x7004A, 36},
      {0x7004B, 33},           {0x7004C, 46},  {0x7004D, 35},
      {0x7004E, 34},           {0x7004F, 39},  {0x70050, 37},
      {0x70051, 40},           {0x70052, 38},  {0x70068, std::nullopt},  // F13
      {0x7002D, std::nullopt},                                           // Minus
      {0x700E0, std::nullopt},                                           // Control Left
      {0x4, std::nullopt},  // a usage outside the keyboard page
  };
  for (const auto& [usage, code] : cases) EXPECT_EQ(physicalKeyToVirtualKey(usage), code) << usage;

  // Labels and codes cover the same 63 keys.
  int coded = 0;
  // Walks the 256 usages of the keyboard page. The 63 are 26 letters, 10 digits, 12 function keys,
  // 5 keys from Enter to Space and 10 from Insert to the arrows. A key added to only one of the
  // two tables fails here.
  for (qint64 usage = 0x70000; usage <= 0x700FF; ++usage) {
    const bool hasCode = physicalKeyToVirtualKey(usage).has_value();
    coded += hasCode ? 1 : 0;
    // With no modifiers the label is the key text alone, so a missing label shows as "Unknown".
    EXPECT_EQ(hasCode, !hotkeyLabel({usage}).endsWith(QStringLiteral("Unknown"))) << usage;
  }
  EXPECT_EQ(coded, 63);
}

using test::runTask;
using Prefs = HotkeyPreferences;

constexpr qint64 kKeyA = 0x70004;
constexpr qint64 kSpace = 0x7002C;
// Lies on the keyboard page but has no name, which makes it a well-formed number that cannot be
// resolved to a key.
constexpr qint64 kUnknownKey = 0x700FF;

class HotkeyPreferencesTest : public ::testing::Test {
protected:
  // Spells out all flags in the order in which HotkeyConfig declares them, which is not the order
  // used in labels or in the stored lists.
  HotkeyConfig hotkey(qint64 key, bool alt, bool shift, bool control, bool meta) {
    return {key, alt, shift, control, meta};
  }

  // Declared before the store, which takes its file path from it. Destruction runs the other way
  // round, so the store is gone before the folder.
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  test::LogCapture log;
};

TEST_F(HotkeyPreferencesTest, NothingStoredGivesTheDefaults) {
  EXPECT_EQ(runTask(Prefs::loadCustomHotkey(preferences)), HotkeyConfig{HotkeyConfig::kF3});
  EXPECT_EQ(runTask(Prefs::loadStcHotkey(preferences)),
            hotkey(HotkeyConfig::kF7, false, false, true, false));
  EXPECT_EQ(runTask(Prefs::loadStcTriggerMode(preferences)), SpeechToCursorTriggerMode::holdToTalk);
  EXPECT_EQ(runTask(Prefs::loadStcMaxDuration(preferences)), 300);
  EXPECT_EQ(runTask(Prefs::loadAutomationMode(preferences)), QStringLiteral("native"));
  // The mode reads as "native" although none is stored. This query is how a caller tells the
  // default from a saved choice.
  EXPECT_FALSE(runTask(Prefs::hasAutomationMode(preferences)));
  EXPECT_FALSE(runTask(Prefs::loadAutoRecordOnHotkey(preferences)));
  EXPECT_EQ(runTask(Prefs::loadPostSendExpirationMinutes(preferences)), 5);
  // The default key is logged like a stored one, first in hex and then in decimal: 0x7003c is
  // 458812.
  EXPECT_TRUE(log.contains("HotkeyPreferences: Loading key value: 0x7003c"));
  EXPECT_TRUE(log.contains("HotkeyPreferences: Resolved physical key: F3 (458812)"));
  EXPECT_FALSE(log.contains("Error"));
}

TEST_F(HotkeyPreferencesTest, ModifierListsAreNormalisedOnLoadAndWrittenInFixedOrder) {
  struct Case {
    QStringList stored;
    HotkeyConfig expected;
    QStringList written;
  };
  // The second "shift" collapses and "x" is dropped. "Shift" and "strg" match nothing, because
  // names are compared exactly, and a stored empty list means no modifiers at all.
  const QList<Case> cases = {
      {{"meta", "shift", "shift", "x"}, hotkey(kKeyA, false, true, false, true), {"shift", "meta"}},
      {{"alt", "control"}, hotkey(kKeyA, true, false, true, false), {"control", "alt"}},
      {{"Shift", "strg"}, hotkey(kKeyA, false, false, false, false), {}},
      {{}, hotkey(kKeyA, false, false, false, false), {}},
  };
  for (const Case& c : cases) {
    // The cases share one store, so key and list are both set anew before each load.
    runTask(preferences.setInt(Prefs::kCustomHotkeyKey, kKeyA));
    runTask(preferences.setStringList(Prefs::kCustomModifiersKey, c.stored));
    const HotkeyConfig loaded = runTask(Prefs::loadCustomHotkey(preferences));
    EXPECT_EQ(loaded, c.expected) << c.stored.join(',').toStdString();
    // Saving what was loaded rewrites the list from the flags, which is how an untidy stored list
    // gets cleaned: "alt", "control" comes back as "control", "alt".
    runTask(Prefs::saveCustomHotkey(preferences, loaded));
    EXPECT_EQ(runTask(preferences.getStringList(Prefs::kCustomModifiersKey)), c.written)
        << c.stored.join(',').toStdString();
  }
  // Belongs to the first case; the capture still holds its line after the later ones.
  EXPECT_TRUE(
      log.contains("HotkeyPreferences: Saved hotkey - Key: Key A (458756), "
                   "Modifiers: [shift, meta]"));
}

TEST_F(HotkeyPreferencesTest, AnUnknownKeyFallsBackToTheDefaultKeyButKeepsItsModifiers) {
  // The two hotkeys get different modifiers, so that a mix-up of their preference keys or of their
  // defaults F3 and F7 would show.
  runTask(preferences.setInt(Prefs::kCustomHotkeyKey, kUnknownKey));
  runTask(preferences.setStringList(Prefs::kCustomModifiersKey, {"alt"}));
  runTask(preferences.setInt(Prefs::kStcHotkeyKey, kUnknownKey));
  runTask(preferences.setStringList(Prefs::kStcModifiersKey, {"shift"}));
  EXPECT_EQ(runTask(Prefs::loadCustomHotkey(preferences)),
            hotkey(HotkeyConfig::kF3, true, false, false, false));
  EXPECT_EQ(runTask(Prefs::loadStcHotkey(preferences)),
            hotkey(HotkeyConfig::kF7, false, true, false, false));
  // The raw stored value is logged before it is resolved, so the log shows both the rejected code
  // and the key that took its place.
  EXPECT_TRUE(log.contains("HotkeyPreferences: Loading key value: 0x700ff"));
  EXPECT_TRUE(log.contains("HotkeyPreferences: Resolved physical key: F3 (458812)"));
}

TEST_F(HotkeyPreferencesTest, OnlyAnAbsentDictationModifierListMeansControl) {
  runTask(preferences.setInt(Prefs::kStcHotkeyKey, kSpace));
  EXPECT_EQ(runTask(Prefs::loadStcHotkey(preferences)), hotkey(kSpace, false, false, true, false));
  // An empty list is a deliberate choice of no modifier and must stay distinct from a list that
  // was never stored. Treating both alike would bring Control back after every load.
  runTask(preferences.setStringList(Prefs::kStcModifiersKey, {}));
  EXPECT_EQ(runTask(Prefs::loadStcHotkey(preferences)), HotkeyConfig{kSpace});
}

TEST_F(HotkeyPreferencesTest, SavedValuesLoadBack) {
  const HotkeyConfig dictation = hotkey(kSpace, false, true, true, false);
  runTask(Prefs::saveStcHotkey(preferences, dictation));
  runTask(Prefs::saveStcTriggerMode(preferences, SpeechToCursorTriggerMode::pressToToggle));
  runTask(Prefs::saveAutomationMode(preferences, "gdt"));
  // These two saves report success to the caller; the failing-store test below expects false from
  // them.
  EXPECT_TRUE(runTask(Prefs::saveAutoRecordOnHotkey(preferences, true)));
  EXPECT_TRUE(runTask(Prefs::savePostSendExpirationMinutes(preferences, 30)));

  EXPECT_EQ(runTask(Prefs::loadStcHotkey(preferences)), dictation);
  EXPECT_EQ(runTask(Prefs::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::pressToToggle);
  // The stored text is the snake_case name, not the text form of the enumeration. Changing it
  // would turn saved toggle settings back into hold to talk.
  EXPECT_EQ(runTask(preferences.getString(Prefs::kStcTriggerModeKey)), "press_to_toggle");
  EXPECT_EQ(runTask(Prefs::loadAutomationMode(preferences)), "gdt");
  EXPECT_TRUE(runTask(Prefs::hasAutomationMode(preferences)));
  EXPECT_TRUE(runTask(Prefs::loadAutoRecordOnHotkey(preferences)));
  EXPECT_EQ(runTask(Prefs::loadPostSendExpirationMinutes(preferences)), 30);
  for (const char* line :
       {"Saved STC hotkey", "Saved STC trigger mode: press_to_toggle", "Saved automation mode: gdt",
        "Saved auto-record preference: true", "Saved expiration minutes: 30"}) {
    EXPECT_TRUE(log.contains(QStringLiteral("HotkeyPreferences: ") + line)) << line;
  }
}

TEST_F(HotkeyPreferencesTest, OnlyPressToToggleSelectsToggleMode) {
  // The match is exact, including case, and anything else quietly means hold to talk.
  for (const char* stored : {"hold_to_talk", "", "PRESS_TO_TOGGLE", "toggle"}) {
    runTask(preferences.setString(Prefs::kStcTriggerModeKey, stored));
    EXPECT_EQ(runTask(Prefs::loadStcTriggerMode(preferences)),
              SpeechToCursorTriggerMode::holdToTalk)
        << stored;
  }
}

TEST_F(HotkeyPreferencesTest, AValueOfAnotherTypeIsAFailedReadThatAnswersTheDefault) {
  // Each value is text where a number or a boolean is expected. That takes the error path, which
  // logs and answers the default, unlike a number that merely names no known key.
  runTask(preferences.setString(Prefs::kCustomHotkeyKey, "F3"));
  runTask(preferences.setString(Prefs::kStcMaxDurationKey, "lang"));
  runTask(preferences.setString(Prefs::kAutoRecordKey, "ja"));
  EXPECT_EQ(runTask(Prefs::loadCustomHotkey(preferences)), HotkeyConfig::transferDefault());
  EXPECT_EQ(runTask(Prefs::loadStcMaxDuration(preferences)), 300);
  EXPECT_FALSE(runTask(Prefs::loadAutoRecordOnHotkey(preferences)));
  EXPECT_TRUE(log.contains("HotkeyPreferences: Error loading hotkey preferences: "));
  EXPECT_TRUE(log.contains("HotkeyPreferences: Error loading STC max duration: "));
  EXPECT_TRUE(log.contains("HotkeyPreferences: Error loading auto-record preference: "));
}

TEST(HotkeyPreferencesFailureTest, AFailingStoreIsLoggedAndNeverReachesTheCaller) {
  FailingPreferencesStore failing;
  test::LogCapture log;
  // An exception from the store must not leave any of these calls: loads answer the same defaults
  // as an empty store does.
  EXPECT_EQ(runTask(Prefs::loadCustomHotkey(failing)), HotkeyConfig::transferDefault());
  EXPECT_EQ(runTask(Prefs::loadStcHotkey(failing)), HotkeyConfig::dictationDefault());
  EXPECT_EQ(runTask(Prefs::loadStcTriggerMode(failing)), SpeechToCursorTriggerMode::holdToTalk);
  EXPECT_EQ(runTask(Prefs::loadStcMaxDuration(failing)), 300);
  EXPECT_EQ(runTask(Prefs::loadAutomationMode(failing)), "native");
  EXPECT_FALSE(runTask(Prefs::hasAutomationMode(failing)));
  EXPECT_FALSE(runTask(Prefs::loadAutoRecordOnHotkey(failing)));
  EXPECT_EQ(runTask(Prefs::loadPostSendExpirationMinutes(failing)), 5);
  runTask(Prefs::saveCustomHotkey(failing, HotkeyConfig::transferDefault()));
  runTask(Prefs::saveStcHotkey(failing, HotkeyConfig::dictationDefault()));
  runTask(Prefs::saveStcTriggerMode(failing, SpeechToCursorTriggerMode::pressToToggle));
  runTask(Prefs::saveAutomationMode(failing, "api"));
  // Only these two saves tell the caller about the failure; for the four above the log is the only
  // trace.
  EXPECT_FALSE(runTask(Prefs::saveAutoRecordOnHotkey(failing, true)));
  EXPECT_FALSE(runTask(Prefs::savePostSendExpirationMinutes(failing, 1)));
  // Seven load messages and six save messages. The failed hasAutomationMode call answers false and
  // has no message of its own in this list.
  for (const char* what :
       {"Error loading hotkey preferences", "Error loading STC hotkey",
        "Error loading STC trigger mode", "Error loading STC max duration",
        "Error loading automation mode", "Error loading auto-record preference",
        "Error loading expiration minutes", "Error saving hotkey preferences",
        "Error saving STC hotkey", "Error saving STC trigger mode", "Error saving automation mode",
        "Error saving auto-record preference", "Error saving expiration minutes"}) {
    EXPECT_TRUE(log.contains(QStringLiteral("HotkeyPreferences: ") + what +
                             QStringLiteral(": preferences unavailable")))
        << what;
  }
  // A success line may be written only after the store has accepted the value.
  EXPECT_FALSE(log.contains("Saved"));
}

TEST(HotkeyConfigTest, KnownKeysHaveNamesAndTheTextFormNamesEveryField) {
  // This name table is wider than the label table: F24 has a name here, while F13 already has no
  // label. Names differ from labels too, "Arrow Up" against "Up". 0x3C is the low part of F3
  // without the keyboard page and has no name.
  const QList<QPair<qint64, std::optional<QString>>> cases = {
      {HotkeyConfig::kF3, "F3"}, {HotkeyConfig::kF7, "F7"}, {kKeyA, "Key A"},
      {0x70052, "Arrow Up"},     {0x70073, "F24"},          {0x70081, "Audio Volume Down"},
      {0x700E7, "Meta Right"},   {0x70098, "Lang 9"},       {kUnknownKey, std::nullopt},
      {0x70082, std::nullopt},   {0x70003, std::nullopt},   {0x3C, std::nullopt},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(physicalKeyName(code), name) << code;
  // The key is printed in decimal: 458816 is 0x70040, the usage of F7.
  EXPECT_EQ(HotkeyConfig::dictationDefault().toString(),
            "HotkeyConfig(key: 458816, alt: false, shift: false, control: true, meta: false)");
  EXPECT_EQ(speechToCursorTriggerModeText(SpeechToCursorTriggerMode::pressToToggle),
            "SpeechToCursorTriggerMode.pressToToggle");
  // Equal hashes would be legal for unequal values, so this holds for these two fixed hotkeys and
  // is no general rule.
  EXPECT_NE(qHash(HotkeyConfig::transferDefault()), qHash(HotkeyConfig::dictationDefault()));
}

}  // namespace
}  // namespace tirva
