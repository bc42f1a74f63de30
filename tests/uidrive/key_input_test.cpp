// Keys through SendInput: chords, single keys, and texts typed with the layout's keys.
#include "native/uidrive/keys/key_input.h"

#include "tests/uidrive/input_log_text.h"
#include "tests/uidrive/sim_fixture.h"

namespace uidrive::test {
namespace {

class KeyInputTest : public SimFixture {
protected:
  // The edit gets the focus so that a test can check the resulting text as well as the events
  // sent.
  void SetUp() override {
    const auto window = desktop.addWindow({.title = u"Akte"});
    edit = desktop.addElement(window, {.controlType = desktop_sim::kEditControlType, .value = u""});
    desktop.focusElement(edit);
  }
  std::string events(bool withTimes = false) const {
    return keyEventsText(desktop.inputLog(), withTimes);
  }
  std::u16string typed() const { return *desktop.element(edit)->spec.value; }

  desktop_sim::ElementId edit = 0;
};

TEST_F(KeyInputTest, AChordHoldsItsModifiersAroundTheKey) {
  EXPECT_EQ(sendChord(platform, {kCtrlKey, kShiftKey}, kF3Key), 0);
  // Modifiers come up in reverse order, so the first one pressed is the last one released.
  EXPECT_EQ(events(), "Ctrl+ Shift+ F3+ F3- Shift- Ctrl-");
}

TEST_F(KeyInputTest, SendKeySendsOneKeyOrCtrlAForItsSpecialCode) {
  EXPECT_EQ(sendKey(platform, 0), -2);
  EXPECT_EQ(sendKey(platform, -5), -2);
  // Refused codes must send nothing at all, not even part of a stroke.
  EXPECT_EQ(events(), "");
  EXPECT_EQ(sendKey(platform, 13), 0);
  EXPECT_EQ(sendKey(platform, kSelectAllCode), 0);
  EXPECT_EQ(events(), "0x0D+ 0x0D- Ctrl+ A+ A- Ctrl-");
}

TEST_F(KeyInputTest, ATextIsTypedWithShiftWhereTheLayoutNeedsItPausingBetweenCharacters) {
  EXPECT_EQ(sendKeySequence(platform, u"aB1", 5), 0);
  // Shift is held around the B alone and released before the pause, so it cannot affect the 1 that
  // follows at 10 ms.
  EXPECT_EQ(events(true), "@0 A+ @0 A- @5 Shift+ @5 B+ @5 B- @5 Shift- @10 1+ @10 1-");
  EXPECT_EQ(desktop.clock().nowMs(), 10);  // no pause after the last character
  EXPECT_EQ(typed(), u"aB1");
}

TEST_F(KeyInputTest, ADelayBelowOneMillisecondPausesOne) {
  EXPECT_EQ(sendKeySequence(platform, u"ab", 0), 0);
  EXPECT_EQ(desktop.clock().nowMs(), 1);
}

TEST_F(KeyInputTest, AnAltGrCharacterIsTypedWithCtrlAndAltHeld) {
  desktop.setKeyboardLayout(desktop_sim::KeyboardLayout::german());
  EXPECT_EQ(sendKeySequence(platform, u"ä@", 1), 0);
  // On the German layout ä has its own key, while @ needs AltGr, sent as Ctrl and Alt around Q.
  EXPECT_EQ(events(), "0xDE+ 0xDE- Ctrl+ Alt+ Q+ Q- Alt- Ctrl-");
  EXPECT_EQ(typed(), u"ä@");
}

TEST_F(KeyInputTest, ACharacterWithoutAKeyIsTypedAsAUnicodeEvent) {
  // The default layout has no key for either character. The emoji lies beyond 16 bits and goes out
  // as the surrogates D83D and DE00, each with its own down and up.
  EXPECT_EQ(sendKeySequence(platform, u"ä😀", 1), 0);
  EXPECT_EQ(events(), "U+00E4+ U+00E4- U+D83D+ U+D83D- U+DE00+ U+DE00-");
  // Two characters mean one pause of 1 ms; a pause inside the pair would make it 2.
  EXPECT_EQ(desktop.clock().nowMs(), 1);  // the pair is one character
  EXPECT_EQ(typed(), u"ä😀");
}

TEST_F(KeyInputTest, ARefusedCallStopsTheTextThere) {
  // Each of these letters takes one input call, so a and b arrive and c is refused. The text ends
  // there with -3, and d is not tried.
  desktop.refuseInputAfter(2);
  EXPECT_EQ(sendKeySequence(platform, u"abcd", 1), -3);
  EXPECT_EQ(typed(), u"ab");
  EXPECT_EQ(sendChord(platform, {kAltKey}, 'A'), -3);
}

TEST_F(KeyInputTest, ANullOrEmptyTextIsRefused) {
  EXPECT_EQ(sendKeySequence(platform, nullptr, 1), -2);
  EXPECT_EQ(sendKeySequence(platform, u"", 1), -2);
  EXPECT_EQ(events(), "");
}

}  // namespace
}  // namespace uidrive::test
