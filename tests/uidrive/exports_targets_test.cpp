// The target exports of the loaded library: capture, warm-up, clicks through the cache, text,
// paste with verification and copy-back, on the process's simulated desktop.
#include "tests/uidrive/exports_fixture.h"
#include "tests/uidrive/sim_fixture.h"

#include <cstdlib>

namespace uidrive::test {
namespace {

class ExportsTargetsTest : public ExportsTest {
protected:
  // The base set-up must run first: it cleans up the library and resets the desktop, so a log
  // opened or a window added before it would be lost.
  void SetUp() override {
    ExportsTest::SetUp();
    exportOf<void (*)(const char16_t*)>("initializeLog")(logPath().u16string().c_str());
    window = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
    desktop.setWindowBounds(window, {0, 0, 800, 600});
    field = desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                        .className = u"Edit",
                                        .automationId = u"befund",
                                        .value = u"",
                                        .bounds = {10, 10, 210, 30}});
  }
  // The cache is emptied before the desktop is reset, so that no element of this test is left in
  // it for the next one.
  void TearDown() override {
    exportOf<void (*)()>("clearElementCache")();
    ExportsTest::TearDown();
  }
  std::filesystem::path logPath() const { return folder.path() / "automation_execution.log"; }
  void* windowArgument() const { return reinterpret_cast<void*>(window); }

  // As a member the folder outlives TearDown, where the cleanup closes the log inside it.
  TempFolder folder;
  desktop_sim::Handle window = 0;
  desktop_sim::ElementId field = 0;
};

TEST_F(ExportsTargetsTest, ACapturedTargetIsWarmedClickedFromTheCacheAndPastedInto) {
  const auto capture = exportOf<std::int32_t (*)(TargetInfo*, void*)>("captureTargetAtCursor");
  const auto verify = exportOf<std::int32_t (*)(const TargetInfo*, void*)>("verifyTarget");
  const auto click = exportOf<std::int32_t (*)(const TargetInfo*, void*)>("clickTarget");
  const auto paste =
      exportOf<std::int32_t (*)(const TargetInfo*, void*)>("pasteToTargetWithVerify");
  const auto text = exportOf<char16_t* (*)(const TargetInfo*, void*)>("getTargetText");
  const auto release = exportOf<void (*)(char16_t*)>("freeTextResult");

  // A point inside the field, which spans 10 to 210 across and 10 to 30 down.
  desktop.setCursorPos(50, 20);
  TargetInfo target{};
  ASSERT_EQ(capture(&target, nullptr), kUidriveSuccess);
  EXPECT_EQ(target.identificationMethod, 3);
  EXPECT_EQ(target.pathLength, 2);
  EXPECT_EQ(std::u16string(target.automationId), u"befund");

  // The verification finds the element first, so the three clicks that follow are answered from
  // the cache.
  ASSERT_EQ(verify(&target, windowArgument()), kUidriveSuccess);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(click(&target, windowArgument()), kUidriveSuccess);
  desktop.setClipboard(u"Befund links");
  // Ending the AutomationId at its first unit makes it empty, so the record no longer matches the
  // one that was warmed.
  target.automationId[0] = u'\0';  // by its path: searched, a miss
  ASSERT_EQ(paste(&target, windowArgument()), kUidriveSuccess);
  exportOf<void (*)()>("clearElementCache")();

  char16_t* shown = text(&target, windowArgument());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::u16string(shown), u"Befund links");
  // The text belongs to the library and goes back through its own export; it was copied into a
  // string above first.
  release(shown);
  const std::string log = fileBytes(logPath());
  // Three clicks from the cache and one searched paste: 3 of 4 is 75.0%.
  EXPECT_NE(log.find("[CACHE STATS] Hits: 3, Misses: 1, Hit Rate: 75.0%"), std::string::npos);
  // Pasted text must stay out of the log. The search is case-sensitive, so the field's
  // AutomationId befund would not trip it.
  EXPECT_EQ(log.find("Befund"), std::string::npos);
}

TEST_F(ExportsTargetsTest, CopyBackMatchesTheFocusedFieldAndAnEmptyFieldCopiesNothing) {
  const auto verifySimple = exportOf<std::int32_t (*)(const char16_t*, void*)>("verifySimple");
  // The doubled space and the final line break differ from the expected text, yet the comparison
  // must succeed.
  desktop.setElementValue(field, u"Befund  links\n");
  desktop.focusElement(field);
  EXPECT_EQ(verifySimple(u"Befund links", windowArgument()), kUidriveSuccess);
  // The first copy may have left matching text on the clipboard; that must not pass for the
  // content of a field that is now empty.
  desktop.setElementValue(field, u"");
  EXPECT_EQ(verifySimple(u"Befund links", windowArgument()), kUidriveFailure);
}

}  // namespace
}  // namespace uidrive::test
