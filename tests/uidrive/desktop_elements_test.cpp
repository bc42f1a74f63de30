// The simulated desktop's element trees, hit testing, focus and thread attachment.
#include "native/desktop_sim/desktop_sim.h"

#include <gtest/gtest.h>

namespace desktop_sim {
namespace {

// The tests build small windows with elements and ask the simulated desktop about their tree,
// about what lies at a point, and about focus and foreground. A window's handle also serves as the
// id of its root element, so windows and elements hang in one tree below the desktop. Closing a
// window or removing an element takes everything below it along. The last test is about which
// thread may change the foreground window.
class DesktopElementsTest : public ::testing::Test {
protected:
  // Despite its name, `window` may be any parent: the tests also pass the id of a pane.
  ElementId addEdit(Handle window, const std::u16string& automationId, Rect bounds) {
    return desktop.addElement(window, {.controlType = kEditControlType,
                                       .className = u"Edit",
                                       .automationId = automationId,
                                       .value = u"",
                                       .bounds = bounds});
  }

  Desktop desktop;
};

TEST_F(DesktopElementsTest, AWindowsTreeHangsBelowTheDesktopWithTheWindowsOwnFields) {
  const Handle window = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
  desktop.setWindowBounds(window, {0, 0, 800, 600});
  const ElementId pane =
      desktop.addElement(window, {.controlType = kPaneControlType, .bounds = {0, 0, 800, 600}});
  const ElementId edit = addEdit(pane, u"befund", {10, 10, 200, 30});

  const auto desktopElement = desktop.element(desktop.desktopElement());
  ASSERT_TRUE(desktopElement);
  EXPECT_EQ(desktopElement->spec.className, kDesktopClassName);
  // The window's handle is compared with an element id here, since both are the same number.
  EXPECT_EQ(desktopElement->children, std::vector<ElementId>{window});

  const auto root = desktop.element(desktop.rootElement(window));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->spec.controlType, kWindowControlType);
  EXPECT_EQ(root->spec.className, u"TMain");
  // The root element takes class and name from the window's own class name and title.
  EXPECT_EQ(root->spec.name, u"Akte");
  EXPECT_EQ(root->parent, desktop.desktopElement());
  EXPECT_EQ(root->children, std::vector<ElementId>{pane});
  EXPECT_EQ(desktop.element(edit)->parent, pane);
  EXPECT_EQ(desktop.element(edit)->window, window);

  desktop.closeWindow(window);
  // The edit was two levels below the window and is gone with it.
  EXPECT_FALSE(desktop.element(edit));
  EXPECT_EQ(desktop.rootElement(window), 0u);
}

TEST_F(DesktopElementsTest, TheDeepestElementOfTheTopmostWindowIsHit) {
  const Handle back = desktop.addWindow({.title = u"Hinten"});
  desktop.setWindowBounds(back, {0, 0, 400, 400});
  const ElementId backEdit = addEdit(back, u"back", {0, 0, 400, 400});
  const Handle front = desktop.addWindow({.title = u"Vorne"});
  desktop.setWindowBounds(front, {100, 100, 300, 300});
  const ElementId lower = addEdit(front, u"lower", {100, 100, 300, 300});
  // Lies wholly inside the other edit, so at (200, 200) both match and the order of adding
  // decides.
  const ElementId upper = addEdit(front, u"upper", {150, 150, 250, 250});

  EXPECT_EQ(desktop.elementAt(200, 200), upper);  // added later, lies above
  // (120, 120) is inside the lower edit but outside the upper one, which starts at 150.
  EXPECT_EQ(desktop.elementAt(120, 120), lower);
  EXPECT_EQ(desktop.elementAt(50, 50), backEdit);
  // Outside both windows the desktop itself is the answer, not 0.
  EXPECT_EQ(desktop.elementAt(500, 500), desktop.desktopElement());
  desktop.setIconic(front, true);
  // A minimized window is passed over, so the same point now hits the window behind it.
  EXPECT_EQ(desktop.elementAt(200, 200), backEdit);
}

TEST_F(DesktopElementsTest, RemovingAnElementRemovesItsSubtreeAndTheFocusOnIt) {
  const Handle window = desktop.addWindow({.title = u"Akte"});
  const ElementId group = desktop.addElement(window, {.controlType = kPaneControlType});
  // Empty bounds will do, as this test never asks for a point.
  const ElementId edit = addEdit(group, u"befund", {});
  ASSERT_TRUE(desktop.focusElement(edit));
  EXPECT_EQ(desktop.focusedElement(), edit);

  // Only the group is removed by name; the edit and its focus go because they are below it.
  EXPECT_TRUE(desktop.removeElement(group));
  EXPECT_FALSE(desktop.element(edit));
  EXPECT_EQ(desktop.focusedElement(), window);  // the window itself has the focus again
  EXPECT_TRUE(desktop.element(window)->children.empty());
  // A second removal answers false, as the id is no longer known.
  EXPECT_FALSE(desktop.removeElement(group));
}

TEST_F(DesktopElementsTest,
       WhileRefusedOnlyTheForegroundThreadOrOneAttachedToItTakesTheForeground) {
  constexpr std::uint32_t kOtherProgram = 7;
  const Handle front = desktop.addWindow({.title = u"Andere", .threadId = kOtherProgram});
  const Handle target = desktop.addWindow({.title = u"Praxis", .threadId = 9});
  // Done before the refusal is switched on, so that the other program's thread holds the
  // foreground when the test's thread tries.
  desktop.setForeground(front);
  desktop.refuseForeground(true);
  const std::uint32_t self = currentThreadId();

  // The test's thread is neither the foreground thread nor attached to it, so it is refused.
  EXPECT_FALSE(desktop.setForegroundFrom(self, target));
  // Attached to the foreground window's thread, the same call goes through, although the target
  // belongs to a third thread.
  ASSERT_TRUE(desktop.attachThreadInput(self, kOtherProgram, true));
  EXPECT_TRUE(desktop.setForegroundFrom(self, target));
  EXPECT_EQ(desktop.foreground(), target);
  EXPECT_TRUE(desktop.attachThreadInput(self, kOtherProgram, false));
  EXPECT_FALSE(desktop.attachThreadInput(self, self, true));
  // Only the one attachment that succeeded is counted; the detaching and the refused attachment to
  // itself are not.
  EXPECT_EQ(desktop.threadAttachments(), 1u);

  desktop.refuseThreadAttachment(true);
  // The same attachment was granted above, so only the switch can be the reason for the refusal.
  EXPECT_FALSE(desktop.attachThreadInput(self, kOtherProgram, true));
}

}  // namespace
}  // namespace desktop_sim
