// Bringing a window to the foreground: restore, the plain request, the attached request.
#include "native/uidrive/frame/window_focus.h"

#include "tests/uidrive/sim_fixture.h"

namespace uidrive::test {
namespace {

// Windows with this thread id count as another program's, so a refused request can be repeated
// attached to their thread.
constexpr std::uint32_t kOtherProgramThread = 7;

class WindowFocusTest : public SimFixture {
protected:
  void SetUp() override { openLog(); }
  // Hides the fixture's method of the same name to fill in the function name that these lines
  // share.
  std::string errorLine(int code, const char* details) {
    return SimFixture::errorLine("ensureWindowFocus", code, details);
  }
};

TEST_F(WindowFocusTest, AMinimisedWindowIsRestoredAndBroughtForward) {
  const auto praxis = desktop.addWindow({.title = u"Praxis", .threadId = kOtherProgramThread});
  // The window added last takes the foreground, so the first one really has to be brought forward.
  desktop.addWindow({.title = u"Kalender"});
  desktop.setIconic(praxis, true);
  EXPECT_EQ(ensureWindowFocus(platform, log, praxis), 0);
  EXPECT_FALSE(desktop.window(praxis)->spec.iconic);
  EXPECT_EQ(desktop.foreground(), praxis);
  EXPECT_EQ(desktop.windowsInZOrder().front(), praxis);
  EXPECT_EQ(logText(), "");
}

TEST_F(WindowFocusTest, ARefusedRequestSucceedsAttachedToTheForegroundThread) {
  const auto praxis = desktop.addWindow({.title = u"Praxis", .threadId = kOtherProgramThread});
  desktop.addWindow({.title = u"Kalender", .threadId = kOtherProgramThread});
  desktop.refuseForeground(true);
  EXPECT_EQ(ensureWindowFocus(platform, log, praxis), 0);
  EXPECT_EQ(desktop.foreground(), praxis);
  // Exactly one attachment shows that the plain request was refused first and the attached one
  // then succeeded.
  EXPECT_EQ(desktop.threadAttachments(), 1u);
}

TEST_F(WindowFocusTest, AWindowOfTheCallingThreadIsNotAttachedTo) {
  const auto own =
      desktop.addWindow({.title = u"Eigenes", .threadId = desktop_sim::currentThreadId()});
  desktop.addWindow({.title = u"Kalender", .threadId = kOtherProgramThread});
  desktop.refuseForeground(true);
  // The foreground belongs to another thread, but the window to be raised is the caller's own, so
  // no attachment is tried and the refusal is final.
  EXPECT_EQ(ensureWindowFocus(platform, log, own), -3);
  EXPECT_EQ(desktop.threadAttachments(), 0u);
  EXPECT_EQ(logText(), errorLine(-3, "Failed to set foreground window"));
}

TEST_F(WindowFocusTest, EveryFailureAnswersItsCodeAndLine) {
  // The window's thread 9 differs from the caller's and from the foreground's 7, so the attached
  // way is tried and refused. This gives -3 another detail text than in the test above.
  const auto praxis = desktop.addWindow({.title = u"Praxis", .threadId = 9});
  const auto front = desktop.addWindow({.title = u"Kalender", .threadId = kOtherProgramThread});
  desktop.refuseForeground(true);
  desktop.refuseThreadAttachment(true);

  EXPECT_EQ(ensureWindowFocus(platform, log, 0), -2);
  EXPECT_EQ(ensureWindowFocus(platform, log, 0xDEAD), -1);
  EXPECT_EQ(ensureWindowFocus(platform, log, praxis), -3);
  EXPECT_EQ(desktop.foreground(), front);
  // The stamps are built after the calls, so the lines match only if the three failures took no
  // virtual time.
  EXPECT_EQ(logText(), errorLine(-2, "Invalid window handle") + errorLine(-1, "Window not found") +
                           errorLine(-3, "Window not in foreground after focus attempt"));
}

}  // namespace
}  // namespace uidrive::test
