// Capturing a target and finding it again: tree paths, the point and its window, cancellation.
#include "native/uidrive/click/click_target.h"
#include "native/uidrive/targets/capture.h"
#include "native/uidrive/targets/target_fields.h"
#include "native/uidrive/targets/target_finder.h"
#include "native/uidrive/text/target_text.h"
#include "tests/uidrive/library_fixture.h"

namespace uidrive::test {
namespace {

using desktop_sim::Rect;

// These tests capture the element under the simulated cursor into a TargetInfo and then check
// whether that target leads back to the right element. The answer is judged by the element's text,
// so edits that must be told apart carry different texts. Many tests change or blank the fields of
// the target first, so that just one way of finding it is left, and the log lines show which way
// was taken or why it gave up. The last tests add the cancel by Escape and targets named by
// AutomationId.
class CaptureFindTest : public LibraryFixture {
protected:
  // The capture is checked with EXPECT because ASSERT can't be used in a function that returns a
  // value. After a failed capture the caller therefore goes on with whatever the target holds.
  TargetInfo captureAt(int x, int y) {
    desktop.setCursorPos(x, y);
    TargetInfo target{};
    EXPECT_EQ(captureTargetAtCursor(library, &target), kUidriveSuccess);
    return target;
  }
  // An empty optional means that no text was got, which the tests read as "not found"; an element
  // with an empty text would give an empty string instead.
  std::optional<std::u16string> textIn(desktop_sim::Handle in, const TargetInfo& target) {
    return targetText(library, &target, in);
  }
};

TEST_F(CaptureFindTest, AnEditInATopLevelWindowGetsTheWindowAndItselfAsLevels) {
  addEdit(window, u"", {10, 10, 200, 30});
  const TargetInfo target = captureAt(50, 20);

  // Method 3 is the tree path. The edit was added without an AutomationId, so its place in the
  // tree has to identify it.
  EXPECT_EQ(target.identificationMethod, 3);
  // Level 0 is the window and level 1 the edit; the desktop above them is not counted. The ASSERT
  // ends the test before the levels are looked at one by one.
  ASSERT_EQ(target.pathLength, 2);
  EXPECT_EQ(target.controlType[0], desktop_sim::kWindowControlType);
  EXPECT_EQ(fieldText(target.className[0]), u"TMain");
  // Child indexes count from 1, so the first match at a level has index 1, not 0.
  EXPECT_EQ(target.childIndex[0], 1);
  EXPECT_EQ(target.controlType[1], desktop_sim::kEditControlType);
  EXPECT_EQ(fieldText(target.className[1]), u"Edit");
  EXPECT_EQ(target.childIndex[1], 1);
  // The entry behind the last level holds 0; pathLength says where the path ends.
  EXPECT_EQ(target.controlType[2], 0);
  EXPECT_EQ(target.x, 50);
  EXPECT_EQ(target.y, 20);
  EXPECT_EQ(target.hwnd, window);  // the edit has no window: the one at the point
  EXPECT_EQ(target.automationId[0], u'\0');
  EXPECT_EQ(logCount("[BuildTreePath] SUCCESS: Built tree path with 2 levels (Desktop level "
                     "removed)"),
            1u);
}

TEST_F(CaptureFindTest, ATreePathTargetIsFoundAgainAfterItsWindowIsRecreated) {
  const auto pane = desktop.addElement(
      window, {.controlType = desktop_sim::kPaneControlType, .bounds = {0, 0, 800, 600}});
  addEdit(pane, u"", {10, 10, 200, 30});
  const TargetInfo target = captureAt(50, 20);
  // Window, pane and edit: the pane in between is a level of its own.
  ASSERT_EQ(target.pathLength, 3);

  desktop.closeWindow(window);
  const auto again = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
  // The new window has another handle, so a search that succeeds can't be resting on the old one.
  ASSERT_NE(again, window);
  // The captured point (50, 20) now lies left of the window, which starts at x = 300.
  desktop.setWindowBounds(again, {300, 0, 1100, 600});  // moved: the point is of no help
  const auto newPane = desktop.addElement(
      again, {.controlType = desktop_sim::kPaneControlType, .bounds = {300, 0, 1100, 600}});
  addEdit(newPane, u"", {310, 10, 500, 30}, u"Befund");

  // Only the new edit holds "Befund"; the captured one was empty, so this text proves which
  // element was read.
  EXPECT_EQ(textIn(again, target), u"Befund");
  EXPECT_EQ(logCount("[FindTargetElement] SUCCESS with Method 3: Tree Path"), 1u);
}

TEST_F(CaptureFindTest, TheThirdOfThreeIdenticalSiblingsGetsIndexThreeAndIsFoundByIt) {
  addEdit(window, u"", {10, 10, 200, 30}, u"eins");
  addEdit(window, u"", {10, 40, 200, 60}, u"zwei");
  addEdit(window, u"", {10, 70, 200, 90}, u"drei");
  // The point (50, 80) lies in the third edit, which spans y from 70 to 90.
  TargetInfo target = captureAt(50, 80);
  EXPECT_EQ(target.childIndex[1], 3);

  target.x = target.y = 0;  // only the path can find it
  EXPECT_EQ(textIn(window, target), u"drei");
  // Just three edits match type and class, so a fourth must not be replaced by the last or the
  // nearest one.
  target.childIndex[1] = 4;
  EXPECT_EQ(textIn(window, target), std::nullopt);
  EXPECT_EQ(logCount("Tree path FAILED at level 2: no element found with index 4"), 1u);
  // Without a class name the same index fails with another message, which names the number of
  // children instead of a missing element.
  setFieldText(target.className[1], u"");  // by control type alone: a position in the list
  EXPECT_EQ(textIn(window, target), std::nullopt);
  EXPECT_EQ(logCount("Tree path FAILED at level 2: index 4 exceeds child count 3"), 1u);
}

// A level of control type 0 asks for all children: its index counts every one of them, and the
// child at that place must carry the level's class name.
TEST_F(CaptureFindTest, AnyControlTypeCountsEveryChildAndChecksTheClassAtTheIndex) {
  // The pane comes first, so among all children it is number 1 and the edits are 2 and 3. Had only
  // edits been counted, they would be 1 and 2.
  desktop.addElement(window, {.controlType = desktop_sim::kPaneControlType,
                              .className = u"Panel",
                              .bounds = {0, 0, 800, 5}});
  addEdit(window, u"", {10, 10, 200, 30}, u"eins");
  addEdit(window, u"", {10, 40, 200, 60}, u"zwei");
  TargetInfo target{};
  // The target is built by hand: controlType[1] stays 0 for "any type", and the point stays at (0,
  // 0), outside both edits.
  target.identificationMethod = 3;
  target.pathLength = 2;
  target.controlType[0] = kWindowControlType;
  setFieldText(target.className[0], u"TMain");
  setFieldText(target.className[1], u"Edit");
  struct Case {
    int index;
    std::optional<std::u16string> found;
  };
  // Index 0 takes the first child of the right class, here the same edit as index 2. Index 1 is
  // the pane, whose class "Panel" is not "Edit", so nothing is found.
  const Case cases[] = {{0, u"eins"}, {2, u"eins"}, {3, u"zwei"}, {1, std::nullopt}};
  for (const Case& c : cases) {
    target.childIndex[1] = c.index;
    EXPECT_EQ(textIn(window, target), c.found) << c.index;
  }
  EXPECT_EQ(logCount("Tree path FAILED at level 2: no element found with index 1"), 1u);
}

TEST_F(CaptureFindTest, StoredPathsOutsideTheirLimitsAreNotWalked) {
  addEdit(window, u"", {10, 10, 200, 30}, u"eins");
  const TargetInfo captured = captureAt(50, 20);
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*spoil)(TargetInfo&);
    const char* line;
  };
  // Each case breaks one limit of a path that was good when captured. The unterminated class fills
  // the whole array with 'x', so no terminator is left to end the name.
  const Case cases[] = {
      {"no level", [](TargetInfo& t) { t.pathLength = 0; }, nullptr},
      {"21 levels", [](TargetInfo& t) { t.pathLength = 21; }, "pathLength out of range: 21"},
      {"negative index", [](TargetInfo& t) { t.childIndex[1] = -1; },
       "Invalid child index at level 2: -1"},
      {"unterminated class",
       [](TargetInfo& t) { std::fill(std::begin(t.className[1]), std::end(t.className[1]), u'x'); },
       "Class name too long at level 2"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so that the damage of one doesn't carry over to the
    // next.
    TargetInfo target = captured;
    // With the point left in place the edit could still be found there, and the refused path would
    // go unnoticed.
    target.x = target.y = 0;
    c.spoil(target);
    EXPECT_EQ(textIn(window, target), std::nullopt) << c.name;
    // The case without levels has no message to look for and checks the result alone.
    if (c.line) {
      EXPECT_EQ(logCount(c.line), 1u) << c.name;
    }
  }
}

TEST_F(CaptureFindTest, TheElementAtThePointCountsOnlyInsideTheWindowOrAPopupItOwns) {
  // The window's own edit lies under the same point and has the focus. A search that looked
  // beneath the covering window or fell back to the focus would answer "eigen", which neither case
  // accepts.
  const auto field = addEdit(window, u"", {10, 10, 200, 30}, u"eigen");
  desktop.focusElement(field);
  struct Case {
    const char* name;
    desktop_sim::Handle owner;
    std::optional<std::u16string> found;
  };
  // Both cases lay the same window over the point; only the owner differs. Owner 0 belongs to
  // nobody, so its element is refused, while the owned popup counts as part of the window.
  const Case cases[] = {{"another program's window", 0, std::nullopt},
                        {"a popup of the window", window, u"popup"}};
  for (const Case& c : cases) {
    const auto over = desktop.addWindow({.title = u"Über", .className = u"Pop", .owner = c.owner});
    desktop.setWindowBounds(over, {0, 0, 300, 100});
    addEdit(over, u"", {0, 0, 300, 100}, u"popup");
    TargetInfo target{};
    // With neither a path nor an AutomationId in the target, the point (50, 20) has to lead to the
    // element.
    target.identificationMethod = -1;
    target.x = 50;
    target.y = 20;
    EXPECT_EQ(textIn(window, target), c.found) << c.name;
    // Closed again so that the next case's window is the only one over the point.
    desktop.closeWindow(over);
  }
  // One line for two cases: only the window without an owner is turned away.
  EXPECT_EQ(logCount("[FindTargetElement] Method 2: Element not in target window, releasing"), 1u);
}

// Escape means stop: within the run nothing is found, not even at the point. The cancel belongs
// to that run: once its monitor stopped, a detection or a setup test finds the tree-path target
// and clicks it as before the run.
TEST_F(CaptureFindTest, EscapeStopsTheRunsSearchesUntilItsMonitorStops) {
  addEdit(window, u"", {10, 10, 200, 30}, u"Mustermann");
  const TargetInfo target = captureAt(50, 20);
  desktop.setKeyDown(27, true);
  library.monitor().start();
  // Gives the monitor the chance to see the held key before the cancel is asserted.
  desktop.clock().settle();
  ASSERT_TRUE(library.monitor().cancelled());
  EXPECT_EQ(findTargetElement(library, &target, window), nullptr);
  // No trace of Method 2 shows that the search didn't go on to the point after the path was given
  // up.
  EXPECT_EQ(logCount("Method 2"), 0u);
  // A cancelled click answers its own code, so a caller can tell it from a target that wasn't
  // found.
  EXPECT_EQ(clickTarget(library, &target, window), kUidriveCancelled);
  // The monitor stops while the key is still down, so it is the stop, not the release of the key,
  // that ends the cancel.
  library.monitor().stop();
  desktop.setKeyDown(27, false);

  // The flag outlasts the stop, yet the search and the click below succeed: they don't go by the
  // flag alone.
  EXPECT_TRUE(library.monitor().flagSet());  // how the run ended, for its runner
  EXPECT_EQ(textIn(window, target), u"Mustermann");
  EXPECT_EQ(clickTarget(library, &target, window), kUidriveSuccess);
}

TEST_F(CaptureFindTest, AutomationIdTargetsAreSearchedBelowTheWindowBeforeThePoint) {
  const auto pane = desktop.addElement(
      window, {.controlType = desktop_sim::kPaneControlType, .bounds = {0, 0, 800, 600}});
  // The edit is a grandchild of the window, so a search of the direct children alone would miss
  // it.
  addEdit(pane, u"befund", {10, 10, 200, 30}, u"tief");
  TargetInfo target = idTarget(u"befund");
  EXPECT_EQ(textIn(window, target), u"tief");
  EXPECT_EQ(textIn(0, target), std::nullopt);  // no default window for searches
  target.identificationMethod = 3;             // no path: the AutomationId is not tried
  EXPECT_EQ(textIn(window, target), std::nullopt);
}

}  // namespace
}  // namespace uidrive::test
