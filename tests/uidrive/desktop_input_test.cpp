// Synthetic input on the simulated desktop: key state, what edits do with keys and clicks, the
// keyboard layouts and the input log.
#include "native/desktop_sim/desktop_sim.h"

#include <gtest/gtest.h>

namespace desktop_sim {
namespace {

// Windows virtual-key codes, the same numbers that isKeyDown takes.
constexpr std::uint16_t kShift = 0x10, kControl = 0x11, kMenu = 0x12;

// Builds one complete stroke: the held keys go down, the key goes down and up, then the held keys
// come up in the order they went down. press({kControl, kMenu}, 'Q') gives Ctrl+ Alt+ Q+ Q- Ctrl-
// Alt-. The modifiers must come first, because the character depends on what is held when the key
// goes down. An empty list gives two events, a count RefusedInputInsertsNothing relies on.
std::vector<KeyInput> press(std::initializer_list<std::uint16_t> held, std::uint16_t key) {
  std::vector<KeyInput> events;
  for (const std::uint16_t modifier : held) events.push_back({.virtualKey = modifier});
  events.push_back({.virtualKey = key});
  events.push_back({.virtualKey = key, .up = true});
  for (const std::uint16_t modifier : held) events.push_back({.virtualKey = modifier, .up = true});
  return events;
}

class DesktopInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = desktop.addWindow({.title = u"Akte"});
    desktop.setWindowBounds(window, {0, 0, 400, 300});
    edit = desktop.addElement(
        window, {.controlType = kEditControlType, .value = u"", .bounds = {10, 10, 200, 40}});
    desktop.focusElement(edit);
  }
  // The edit is added with an empty text rather than with none, so the dereference is valid before
  // anything is typed.
  std::u16string value() const { return *desktop.element(edit)->spec.value; }

  // GoogleTest builds a new fixture for each test, so a layout, delay or refusal set on this
  // desktop ends with the test.
  Desktop desktop;
  Handle window = 0;
  ElementId edit = 0;
};

TEST_F(DesktopInputTest, KeysTypeTheCharactersOfTheLayoutAndChangeTheKeyState) {
  // Down and up are sent apart so that the state in between can be read; the pair still types a
  // single b.
  desktop.sendKeyInput({{.virtualKey = 'B'}});
  EXPECT_TRUE(desktop.isKeyDown('B'));
  desktop.sendKeyInput({{.virtualKey = 'B', .up = true}});
  desktop.sendKeyInput(press({kShift}, '1'));
  desktop.sendKeyInput(press({kMenu}, 'D'));  // a menu accelerator types nothing
  EXPECT_EQ(value(), u"b!");
  EXPECT_FALSE(desktop.isKeyDown(kShift));

  // The switch affects later keys and leaves the typed text alone. Shift+1 adds a second !, 0xDE
  // adds ä and Ctrl+Alt+Q adds @, which turns b! into b!!ä@.
  desktop.setKeyboardLayout(KeyboardLayout::german());
  desktop.sendKeyInput(press({kShift}, '1'));
  desktop.sendKeyInput(press({}, 0xDE));
  desktop.sendKeyInput(press({kControl, kMenu}, 'Q'));
  EXPECT_EQ(value(), u"b!!ä@");
}

TEST_F(DesktopInputTest, SelectAllCopyAndPasteWorkOnTheFocusedEdit) {
  desktop.setElementValue(edit, u"alt");
  desktop.setClipboard(u"Befund");
  // Nothing is selected yet, so the paste adds to the text instead of replacing it.
  desktop.sendKeyInput(press({kControl}, 'V'));
  EXPECT_EQ(value(), u"altBefund");

  desktop.sendKeyInput(press({kControl}, 'A'));
  desktop.sendKeyInput(press({kControl}, 'C'));
  EXPECT_EQ(desktop.clipboardText(), u"altBefund");
  desktop.setClipboard(u"neu");
  // The copy leaves the selection of Ctrl+A standing, so all nine characters of altBefund give way
  // to neu.
  desktop.sendKeyInput(press({kShift}, 0x2D));  // Shift+Insert replaces the selection
  EXPECT_EQ(value(), u"neu");

  desktop.clipboard().holdOpenElsewhere(true);
  desktop.sendKeyInput(press({kControl}, 'V'));  // the paste finds the clipboard taken
  EXPECT_EQ(value(), u"neu");
}

TEST_F(DesktopInputTest, UnicodeEventsTypeTheirCharacterWithoutAnyKey) {
  desktop.sendKeyInput(
      {{.character = u'€', .unicode = true}, {.character = u'€', .unicode = true, .up = true}});
  EXPECT_EQ(value(), u"€");
  // The events leave virtualKey at 0, so key 0 is the one that would show as held if they touched
  // the key state.
  EXPECT_FALSE(desktop.isKeyDown(0));
}

TEST_F(DesktopInputTest, AClickActivatesTheWindowAndFocusesTheElementUnderTheCursor) {
  const ElementId second = desktop.addElement(
      window, {.controlType = kEditControlType, .value = u"", .bounds = {10, 50, 200, 80}});
  // The window added last takes the foreground, which gives the click something to change.
  const Handle other = desktop.addWindow({.title = u"Kalender"});
  desktop.refuseForeground(true);  // a click activates whatever holds the foreground
  desktop.clock().useVirtualTime(0);
  desktop.clock().advance(40);
  ASSERT_EQ(desktop.foreground(), other);

  // (20, 60) lies in the second edit, which spans 50 to 80 downwards, and below the first, which
  // ends at 40.
  desktop.setCursorPos(20, 60);
  EXPECT_EQ(desktop.sendMouseInput(MouseButtonEvent::leftDown), 1u);
  desktop.sendMouseInput(MouseButtonEvent::leftUp);
  EXPECT_EQ(desktop.foreground(), window);
  EXPECT_EQ(desktop.focusedElement(), second);
  desktop.sendKeyInput(press({}, 'X'));

  using Kind = InputRecord::Kind;
  // Whole records are compared, so the fields not named here must keep their defaults: the key
  // records carry no cursor position. The clock stands at 40 throughout, hence the same time in
  // all four.
  const std::vector<InputRecord> expected{
      {.kind = Kind::leftDown, .x = 20, .y = 60, .window = window, .element = second, .atMs = 40},
      {.kind = Kind::leftUp, .x = 20, .y = 60, .window = window, .element = second, .atMs = 40},
      {.kind = Kind::keyDown, .virtualKey = 'X', .window = window, .element = second, .atMs = 40},
      {.kind = Kind::keyUp, .virtualKey = 'X', .window = window, .element = second, .atMs = 40}};
  EXPECT_EQ(desktop.inputLog(), expected);
  EXPECT_EQ(*desktop.element(second)->spec.value, u"x");
  EXPECT_EQ(value(), u"");
}

// A program that handles its input late: keys and clicks wait in one queue, so a click sent
// after a paste does not overtake it, and it lands where the cursor was when it was sent.
TEST_F(DesktopInputTest, DelayedInputIsHandledLateInTheOrderSent) {
  const ElementId second = desktop.addElement(
      window, {.controlType = kEditControlType, .value = u"", .bounds = {10, 50, 200, 80}});
  desktop.clock().useVirtualTime(0);
  desktop.setKeyDeliveryDelay(30);
  desktop.setClipboard(u"Befund");
  desktop.sendKeyInput(press({kControl}, 'V'));
  // The click is sent at (20, 60) and the cursor then moves to (300, 250), outside both edits,
  // before anything is handled. A click that read the cursor on handling would miss the second
  // edit.
  desktop.setCursorPos(20, 60);
  desktop.sendMouseInput(MouseButtonEvent::leftDown);
  desktop.sendMouseInput(MouseButtonEvent::leftUp);
  desktop.setCursorPos(300, 250);
  // One millisecond short of the delay: neither the text nor the focus may have changed.
  desktop.clock().advance(29);
  EXPECT_EQ(value(), u"");
  EXPECT_EQ(desktop.focusedElement(), edit);

  desktop.clock().advance(1);
  // The paste is handled while the first edit still has the focus, and the click moves it
  // afterwards. In the other order Befund would stand in the second edit.
  EXPECT_EQ(value(), u"Befund");
  EXPECT_EQ(*desktop.element(second)->spec.value, u"");
  EXPECT_EQ(desktop.focusedElement(), second);
  // The last record is the button release: its position is from the sending, its time from the
  // handling.
  EXPECT_EQ(desktop.inputLog().back().x, 20);
  EXPECT_EQ(desktop.inputLog().back().atMs, 30);
}

TEST_F(DesktopInputTest, RefusedInputInsertsNothing) {
  // The limit counts calls, not events: the first call still delivers both of its events, and
  // after it keys and mouse alike answer 0.
  desktop.refuseInputAfter(1);
  EXPECT_EQ(desktop.sendKeyInput(press({}, 'A')), 2u);
  EXPECT_EQ(desktop.sendKeyInput(press({}, 'B')), 0u);
  EXPECT_EQ(desktop.sendMouseInput(MouseButtonEvent::leftDown), 0u);
  EXPECT_EQ(value(), u"a");
  EXPECT_EQ(desktop.inputLog().size(), 2u);
}

TEST(KeyboardLayout, KeyScansFollowTheLayout) {
  const KeyboardLayout& us = KeyboardLayout::unitedStates();
  const KeyboardLayout& german = KeyboardLayout::german();
  EXPECT_EQ(us.keyScan(u'a'), 'A');
  // As with VkKeyScan, the low byte is the key and the high byte the modifiers: 1 Shift, 2 Ctrl, 4
  // Alt. So 0x600 is Ctrl+Alt, which is AltGr, and -1 means the layout has no key for the
  // character.
  EXPECT_EQ(us.keyScan(u'A'), 0x100 | 'A');
  EXPECT_EQ(us.keyScan(u'@'), 0x100 | '2');
  EXPECT_EQ(us.keyScan(u'ä'), -1);
  EXPECT_EQ(german.keyScan(u'ä'), 0xDE);
  EXPECT_EQ(german.keyScan(u'@'), 0x600 | 'Q');
  EXPECT_EQ(german.keyScan(u'"'), 0x100 | '2');
  EXPECT_EQ(german.character('Q', kCtrlHeld | kAltHeld), u'@');
}

}  // namespace
}  // namespace desktop_sim
