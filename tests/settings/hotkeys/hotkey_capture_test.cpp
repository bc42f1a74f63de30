// Which key presses the capture dialog takes as a hotkey.
#include "app/settings/hotkeys/hotkey_capture.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct CaseOfCapture {
  // Becomes the suffix of the test's name through the generator at the end of the list, so it must
  // be unique and made of letters and digits.
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // The captured hotkey, or none with the refusal (empty: still waiting).
  std::optional<HotkeyConfig> hotkey;
  const char* refusal;
};

// Passed to every case as the hotkey already taken. The case TheOtherHotkey relies on its being
// Ctrl+F7.
const HotkeyConfig kDictation = HotkeyConfig::dictationDefault();

class HotkeyCaptureTest : public ::testing::TestWithParam<CaseOfCapture> {};

// Both fields are compared each time, so a captured key must come without a refusal, and a press
// that only waits must have neither hotkey nor refusal.
TEST_P(HotkeyCaptureTest, TakesOrRefusesTheKey) {
  const CaseOfCapture& c = GetParam();
  const HotkeyCapture capture = captureHotkey(c.key, c.modifiers, kDictation);
  EXPECT_EQ(capture.hotkey, c.hotkey);
  EXPECT_EQ(capture.refusalKey, QString::fromLatin1(c.refusal));
}

// The first value in HotkeyConfig is the key's usage code, for instance 0x7000E for K. Of the four
// flags after it, the first is Alt, the middle two are Control and Shift, and the last is Win. F3
// passes without a modifier while K needs one, and Shift does not count as one. Escape is refused
// even with Control.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyCaptureTest,
    ::testing::Values(
        CaseOfCapture{"ControlShiftK", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
                      HotkeyConfig{0x7000E, false, true, true, false}, ""},
        CaseOfCapture{"BareF3", Qt::Key_F3, {}, HotkeyConfig::transferDefault(), ""},
        CaseOfCapture{"AltEnter", Qt::Key_Return, Qt::AltModifier,
                      HotkeyConfig{0x70028, true, false, false, false}, ""},
        CaseOfCapture{"WinDigitZero", Qt::Key_0, Qt::MetaModifier,
                      HotkeyConfig{0x70027, false, false, false, true}, ""},
        CaseOfCapture{"ModifierAlone", Qt::Key_Control, Qt::ControlModifier, std::nullopt, ""},
        CaseOfCapture{"RightAltAlone", Qt::Key_AltGr, {}, std::nullopt, ""},
        CaseOfCapture{"BareK", Qt::Key_K, {}, std::nullopt, "hotkey.capture.needsModifier"},
        CaseOfCapture{"ShiftK", Qt::Key_K, Qt::ShiftModifier, std::nullopt,
                      "hotkey.capture.needsModifier"},
        CaseOfCapture{"Escape", Qt::Key_Escape, Qt::ControlModifier, std::nullopt,
                      "hotkey.capture.escapeRefused"},
        CaseOfCapture{"TheOtherHotkey", Qt::Key_F7, Qt::ControlModifier, std::nullopt,
                      "hotkey.capture.sameAsOther"},
        CaseOfCapture{"KeyWithoutWindowsCode",
                      Qt::Key_F13,
                      {},
                      std::nullopt,
                      "hotkey.capture.unsupportedKey"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every key the capture gives can be registered and has a label.
TEST(HotkeyCaptureKeys, EveryCapturedKeyIsOneTheHotkeyRegistrationKnows) {
  // Walks through Qt key codes instead of a fixed list, so a key added to the usage table within
  // these ranges is checked without touching this test.
  QList<int> keys;
  for (int key = 0; key < 0x80; ++key) keys << key;                       // printable keys
  for (int key = Qt::Key_Escape; key <= Qt::Key_F35; ++key) keys << key;  // special keys
  for (const int key : keys) {
    // Codes that the capture does not know have no usage code and are skipped; only those that
    // could become a hotkey are tested.
    if (const std::optional<qint64> usage = usageCodeOfQtKey(key)) {
      EXPECT_TRUE(physicalKeyToVirtualKey(*usage).has_value()) << key;
      // "Unknown" is the label to rule out here. The config is built from the usage code alone,
      // since the modifiers do not matter for the key's own name.
      EXPECT_NE(hotkeyLabel(HotkeyConfig{*usage}), QStringLiteral("Unknown")) << key;
    }
  }
}

}  // namespace
}  // namespace tirva
