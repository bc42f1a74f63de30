// "/settings/hotkeys" in the shell's window: keys captured as a doctor presses them, what is
// stored, and what the running dictation is told.
#include "app/config/dictation_hotkey_control.h"
#include "app/config/hotkey_preferences.h"

#include "tests/settings/settings_fixture.h"
#include "tests/support/qt_printers.h"

namespace tirva {
namespace {

using test::waitUntil;

// The running dictation as the page sees it: records every call; `failNextUpdate` fails one.
class RecordingDictation final : public DictationHotkeyControl {
public:
  // Registers itself as the active control and takes itself out again when destroyed, so the
  // pointer never outlives the object. The tests create it before open(), so it is in place when
  // the page appears.
  RecordingDictation() { setActive(this); }
  ~RecordingDictation() override { setActive(nullptr); }
  void stopMonitoring() override { calls << QStringLiteral("stop"); }
  QCoro::Task<> updateHotkey(HotkeyConfig hotkey) override {
    // Recorded before the possible throw, so a failed attempt appears in the calls as well.
    calls << QStringLiteral("watch ") + hotkeyLabel(hotkey);
    // The exchange resets the flag while reading it. Only one update fails, and the page's
    // following attempt to watch the old key goes through.
    if (std::exchange(failNextUpdate, false)) throw StorageError(QStringLiteral("Tastatur belegt"));
    co_return;
  }
  QCoro::Task<> updateTriggerMode(SpeechToCursorTriggerMode mode) override {
    calls << QStringLiteral("mode ") + speechToCursorTriggerModeText(mode);
    co_return;
  }
  QStringList calls;
  bool failNextUpdate = false;
};

class HotkeySettingsScreenTest : public test::SettingsFixture {
protected:
  void open() {
    show(QStringLiteral("/settings/hotkeys"));
    // Waits for the dictation label to show its default, Ctrl+F7, so a test that stores another
    // dictation key beforehand cannot use this helper.
    ASSERT_TRUE(
        waitUntil([&] { return text("dictationHotkeyLabel") == QStringLiteral("Strg+F7"); }));
  }
  // Enter on the row's button, as from the keyboard.
  void startCapture(const QString& row) {
    // The row is a name prefix: "transfer" gives transferHotkeyChange and "dictation" gives
    // dictationHotkeyChange.
    item(row + QStringLiteral("HotkeyChange"))->forceActiveFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForDialog(QStringLiteral("hotkeyCaptureDialog")));
    // Key presses go to the focused item, so the capture target must hold the focus before a test
    // presses the hotkey.
    ASSERT_EQ(focusedName(), QStringLiteral("hotkeyCaptureTarget"));
  }
  // Reads the stored value, not the label on the page. With nothing stored it gives the default,
  // which the refusal test relies on.
  HotkeyConfig storedTransfer() {
    return test::runTask(HotkeyPreferences::loadCustomHotkey(preferences));
  }
};

TEST_F(HotkeySettingsScreenTest, ControlShiftKBecomesTheTransferHotkey) {
  open();
  EXPECT_EQ(text("transferHotkeyLabel"), QStringLiteral("F3"));
  EXPECT_EQ(focusedName(), QStringLiteral("transferHotkeyChange"));
  startCapture(QStringLiteral("transfer"));
  EXPECT_EQ(text("transferHotkeyChange"), QStringLiteral("Warte..."));
  // The modifiers alone keep it waiting.
  press(Qt::Key_Control, Qt::ControlModifier);
  press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(dialogOpen(QStringLiteral("hotkeyCaptureDialog")));
  press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitForDialog(QStringLiteral("hotkeyCaptureDialog"), false));
  ASSERT_TRUE(
      waitUntil([&] { return text("transferHotkeyLabel") == QStringLiteral("Strg+Shift+K"); }));
  // The stored hotkey is K's usage code with the Control and Shift flags set, the same value the
  // capture test expects for these keys.
  EXPECT_EQ(storedTransfer(), (HotkeyConfig{0x7000E, false, true, true, false}));
  // The modifiers are stored as a list of names, and their order is part of what is checked.
  EXPECT_EQ(test::runTask(preferences.getStringList(HotkeyPreferences::kCustomModifiersKey)),
            QStringList({QStringLiteral("control"), QStringLiteral("shift")}));
  EXPECT_TRUE(
      hasToast(QStringLiteral("success"), QStringLiteral("Schnelltaste geändert zu: Strg+Shift+K")))
      << testing::PrintToString(toasts);
  // The focus must return to the button that started the capture, so that keyboard use can go on
  // from there. It may come back after the dialog has closed, hence the wait.
  EXPECT_TRUE(waitUntil([&] { return focusedName() == QStringLiteral("transferHotkeyChange"); }));
}

TEST_F(HotkeySettingsScreenTest, ABareKeyAndTheDictationKeyAreRefused) {
  open();
  startCapture(QStringLiteral("transfer"));
  press(Qt::Key_K);
  EXPECT_EQ(
      text("hotkeyCaptureRefusal"),
      QStringLiteral("Bitte mit Strg, Alt oder Win kombinieren (F-Tasten gehen auch allein)."));
  // Ctrl+F7 has a modifier and would pass the first rule. It is refused because the dictation
  // holds it, and the new reason replaces the earlier one in the same open dialog.
  press(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(text("hotkeyCaptureRefusal"),
            QStringLiteral("Diese Kombination ist bereits der anderen Taste zugeordnet."));
  EXPECT_TRUE(dialogOpen(QStringLiteral("hotkeyCaptureDialog")));
  // Escape closes without a key.
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitForDialog(QStringLiteral("hotkeyCaptureDialog"), false));
  EXPECT_EQ(text("transferHotkeyChange"), QStringLiteral("Ändern"));
  EXPECT_EQ(storedTransfer(), HotkeyConfig::transferDefault());
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(HotkeySettingsScreenTest, CancellingTheDictationCaptureWatchesTheOldKeyAgain) {
  RecordingDictation dictation;
  open();
  startCapture(QStringLiteral("dictation"));
  // Watching stops as soon as the capture opens, before any key is pressed.
  EXPECT_EQ(dictation.calls, QStringList{QStringLiteral("stop")});
  clickWithMouse(QStringLiteral("hotkeyCaptureCancel"));
  ASSERT_TRUE(waitForDialog(QStringLiteral("hotkeyCaptureDialog"), false));
  // The closed dialog alone does not tell that the old key is being watched again, so the calls
  // are compared only once the button is enabled.
  ASSERT_TRUE(waitUntil([&] { return enabled(QStringLiteral("dictationHotkeyChange")); }));
  EXPECT_EQ(dictation.calls,
            (QStringList{QStringLiteral("stop"), QStringLiteral("watch Strg+F7")}));
}

TEST_F(HotkeySettingsScreenTest, AFailedDictationUpdateWatchesTheOldKeyAndSaysSo) {
  RecordingDictation dictation;
  // F8 is acceptable to the capture dialog; it is the running dictation that fails to take it. The
  // page must then ask for the old key, which gives the third recorded call.
  dictation.failNextUpdate = true;
  open();
  startCapture(QStringLiteral("dictation"));
  press(Qt::Key_F8);
  ASSERT_TRUE(waitUntil([&] { return enabled(QStringLiteral("dictationHotkeyChange")); }));
  EXPECT_EQ(dictation.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("watch F8"),
                                          QStringLiteral("watch Strg+F7")}));
  EXPECT_EQ(text("dictationHotkeyLabel"), QStringLiteral("Strg+F7"));
  // The text of the thrown error is appended to the page's own message.
  EXPECT_TRUE(hasToast(QStringLiteral("error"),
                       QStringLiteral("Fehler beim Ändern der Taste: Tastatur belegt")));
}

TEST_F(HotkeySettingsScreenTest, AFailedSaveNeverShowsSuccess) {
  // Makes the write of the transfer hotkey fail. The dialog still accepts F4, so the error arises
  // only while saving.
  preferences.failingKeys = {HotkeyPreferences::kCustomHotkeyKey};
  open();
  startCapture(QStringLiteral("transfer"));
  press(Qt::Key_F4);
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.value(0).kind, QStringLiteral("error"));
  // The label stays on the old key, since F4 was never stored.
  EXPECT_EQ(text("transferHotkeyLabel"), QStringLiteral("F3"));
}

TEST_F(HotkeySettingsScreenTest, TheTriggerModeGoesToTheRunningDictationOnce) {
  RecordingDictation dictation;
  open();
  QObject* state = screenState();
  // The same mode is chosen twice in a row, and the dictation must hear of it once. Index 1 is
  // press-to-toggle, as the recorded call shows.
  QMetaObject::invokeMethod(state, "chooseTriggerMode", Q_ARG(int, 1));
  QMetaObject::invokeMethod(state, "chooseTriggerMode", Q_ARG(int, 1));
  ASSERT_TRUE(waitUntil([&] { return !dictation.calls.isEmpty(); }));
  EXPECT_EQ(dictation.calls,
            QStringList{QStringLiteral("mode SpeechToCursorTriggerMode.pressToToggle")});
  EXPECT_EQ(item(QStringLiteral("triggerModeChoice"))->property("currentIndex").toInt(), 1);
}

}  // namespace
}  // namespace tirva
