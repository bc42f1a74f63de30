/*
 * Checks how windows are found, validated and brought to the front on a simulated desktop. A
 * criterion starting with "@" is compared with window classes, and other criteria with titles and
 * process image names, taking the topmost match first. The order in which a test adds windows
 * therefore matters, since each new one lies on top. Failed searches are judged by their log
 * lines, which may name classes but not the text of a title criterion.
 */
#include "app/detection/window_utils.h"

#include "tests/detection/detection_fixture.h"

namespace tirva {
namespace {

class WindowSearchTest : public test::DetectionFixture {
protected:
  WindowUtils& windows = detection.windows;
};

TEST_F(WindowSearchTest, AClassSearchIgnoresCaseAndSpacesAndSkipsUntitledWindows) {
  // The topmost window of the class has no title: a class search never takes it.
  const auto titled = addWindow("Praxis – Befund", "TMainForm");
  // Added last and thus on top, so it would be the first match if untitled windows counted.
  sim.addWindow({.title = u"", .className = u"TMainForm", .processId = 4711});

  // The space after "@", the one at the end and the different case must all be ignored for
  // "TMainForm" to match.
  const std::optional<WindowInfo> found = windows.findWindow("@  tmainFORM ");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->hwnd, titled);
  EXPECT_EQ(found->title, "Praxis – Befund");
  EXPECT_EQ(found->process, "praxis.exe");
  // A search fills in handle, title and process but leaves the patient open.
  EXPECT_FALSE(found->patient);
}

TEST_F(WindowSearchTest, ATitleSearchAlsoMatchesTheProcessImageName) {
  addWindow("Posteingang", "Mail", R"(C:\Programme\Post\mail.exe)", 100);
  const auto practice = addWindow("Mustermann, Erika", "TMain", R"(D:\PRAXIS\PraxisPlus.EXE)", 200);
  // Windows are listed from top to bottom, so the last one is the mail window that was added
  // first.
  sim.raise(sim.windowsInZOrder().back());  // the mail window on top

  const std::optional<WindowInfo> found = windows.findWindow("praxis");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->hwnd, practice);
  EXPECT_EQ(found->process, "PraxisPlus.EXE");
  // The matching window's title is a patient name, so the search must not have logged it.
  patientTexts << "Mustermann";
}

TEST_F(WindowSearchTest, HiddenWindowsAndUnreadableProcessesAreHandled) {
  const auto hidden = addWindow("Praxis hidden");
  sim.setVisible(hidden, false);
  // No image path: the process cannot be opened, so only the title can match.
  const auto noImage = addWindow("Sprechstunde", "TMain", "", 300);

  EXPECT_FALSE(windows.findWindow("hidden"));
  // The hidden window belongs to "praxis.exe" but is not considered, and the visible one has no
  // image name to compare.
  EXPECT_FALSE(windows.findWindow("praxis.exe"));
  EXPECT_EQ(windows.findWindow("sprech")->hwnd, noImage);
  EXPECT_EQ(windows.findWindow("sprech")->process, "");
}

TEST_F(WindowSearchTest, FindWindowsAnswersEveryMatchInZOrder) {
  const auto lower = addWindow("Praxis 1");
  const auto upper = addWindow("Praxis 2");
  addWindow("Kalender", "Cal", R"(C:\cal.exe)", 9);
  const QList<WindowInfo> found = windows.findWindows("PRAXIS");
  ASSERT_EQ(found.size(), 2);
  // Added later means higher up, so the answer starts with the second window.
  EXPECT_EQ(found[0].hwnd, upper);
  EXPECT_EQ(found[1].hwnd, lower);
}

TEST_F(WindowSearchTest, AFailedClassSearchListsTheClassesSeen) {
  // Added in reverse alphabetical order, so the expected listing shows that the classes are sorted
  // and not given in window order.
  addWindow("Eins", "Zeta");
  addWindow("Zwei", "Alpha");
  EXPECT_FALSE(windows.findWindow("@Missing"));
  const QStringList& lines = log.lines();
  // Looks for the complete line and gives -1 if it is absent; the check that follows keeps a
  // missing header from being used as a position.
  const qsizetype header =
      lines.indexOf("WindowUtils: Available window class names found during enumeration:");
  ASSERT_GE(header, 0);
  EXPECT_TRUE(log.contains("WindowUtils: No window found with class name \"@Missing\""));
  EXPECT_EQ(lines.mid(header + 1, 2), (QStringList{"  - Alpha", "  - Zeta"}));
}

TEST_F(WindowSearchTest, AFailedTitleSearchLogsTheCriterionOnlyByLength) {
  addWindow("Kalender");
  EXPECT_FALSE(windows.findWindow("Mustermann"));
  // "Mustermann" has 10 characters. Unlike a class name, a title criterion may be a patient's
  // name, so its length is all that is logged.
  EXPECT_TRUE(log.contains("WindowUtils: No window found matching [redacted, 10 characters]"));
  patientTexts << "Mustermann";
}

TEST_F(WindowSearchTest, AValidWindowExistsAndIsVisible) {
  const auto window = addWindow("Praxis");
  EXPECT_TRUE(windows.isValidWindow(window));
  EXPECT_FALSE(windows.isValidWindow(0));
  // The window still exists at this point, so being hidden is enough to make it invalid.
  sim.setVisible(window, false);
  EXPECT_FALSE(windows.isValidWindow(window));
  sim.closeWindow(window);
  EXPECT_FALSE(windows.isValidWindow(window));
}

TEST_F(WindowSearchTest, ForegroundThroughTheAutomationLibraryRestoringAMinimisedWindow) {
  const auto practice = addWindow("Praxis");
  addWindow("Kalender");
  // A minimised window has to be restored as well as raised, which the check of its iconic state
  // confirms.
  sim.setIconic(practice, true);
  EXPECT_TRUE(windows.bringWindowToForeground(practice));
  EXPECT_EQ(sim.foreground(), practice);
  EXPECT_FALSE(sim.window(practice)->spec.iconic);
  EXPECT_TRUE(log.contains(
      QStringLiteral("WindowUtils: ensureWindowFocus succeeded for window %1").arg(practice)));
}

TEST_F(WindowSearchTest, AWindowThatRefusesTheForegroundIsReportedAsFailed) {
  const auto practice = addWindow("Praxis");
  addWindow("Kalender");
  // Both ways to the front are refused: the automation library answers -1, then the fallback fails
  // too, and only then is false returned.
  sim.refuseForeground(true);
  EXPECT_FALSE(windows.bringWindowToForeground(practice));
  EXPECT_TRUE(
      log.contains("WindowUtils: ensureWindowFocus returned -1, falling back to "
                   "SetForegroundWindow"));
  EXPECT_TRUE(log.contains(
      QStringLiteral("WindowUtils: Failed to bring window %1 to foreground").arg(practice)));
}

}  // namespace
}  // namespace tirva
