// Clicking targets through the coordinate cache, its warm-up and its statistics.
#include "native/uidrive/click/click_target.h"
#include "tests/uidrive/library_fixture.h"

namespace uidrive::test {
namespace {

using Kind = desktop_sim::InputRecord::Kind;

// Two edits with different AutomationIds are clicked again and again, and the input log tells
// which one took the press. Whether a click came from the cache or from a search can't be seen
// from its result, so the tests count log lines for that. verifyTarget fills the cache ahead of a
// click, a click that had to search leaves an entry as well, and clearing the cache writes the
// statistics.
class ClickCacheTest : public LibraryFixture {
protected:
  ClickCacheTest() {
    befund = addEdit(window, u"befund", {10, 10, 210, 30});
    anamnese = addEdit(window, u"anamnese", {10, 50, 210, 70});
  }
  // The element under the last press of the left button.
  desktop_sim::ElementId lastPressed() const {
    // Read from the end, so that earlier clicks of the same test don't count; 0 stands for no
    // press at all.
    const auto input = desktop.inputLog();
    for (auto record = input.rbegin(); record != input.rend(); ++record)
      if (record->kind == Kind::leftDown) return record->element;
    return 0;
  }

  desktop_sim::ElementId befund = 0;
  desktop_sim::ElementId anamnese = 0;
  const TargetInfo befundTarget = idTarget(u"befund");
  const TargetInfo anamneseTarget = idTarget(u"anamnese");
};

TEST_F(ClickCacheTest, WarmedClicksHitWithoutSearchingAndTheStatisticsGoToTheLog) {
  ASSERT_EQ(verifyTarget(library, &befundTarget, window), kUidriveSuccess);
  EXPECT_EQ(logCount("[CACHE] Stored coordinates for target"), 1u);
  // Taken after the warm-up, so that a search made by verifyTarget is already in the number and
  // only the clicks could raise it.
  const std::size_t searches = logCount("[FindTargetElement] Starting");

  for (int click = 0; click < 3; ++click) {
    ASSERT_EQ(clickTarget(library, &befundTarget, window), kUidriveSuccess);
    EXPECT_EQ(lastPressed(), befund);
  }
  EXPECT_EQ(logCount("[FindTargetElement] Starting"), searches);
  EXPECT_EQ(logCount("] [CACHE HIT] Clicked using cached coordinates"), 3u);

  // This target was never verified, so the cache has no point for it.
  ASSERT_EQ(clickTarget(library, &anamneseTarget, window), kUidriveSuccess);  // the miss
  EXPECT_EQ(lastPressed(), anamnese);
  library.cache().clear(library.log());
  // Three hits and one miss make 3 of 4, or 75.0%; the warm-up is not counted as a miss.
  EXPECT_EQ(logCount("[CACHE STATS] Hits: 3, Misses: 1, Hit Rate: 75.0%"), 1u);
  EXPECT_EQ(logCount("[CACHE] Cleared coordinate cache"), 1u);

  // Cleared: the next click searches again and says nothing of hits.
  ASSERT_EQ(clickTarget(library, &befundTarget, window), kUidriveSuccess);
  // Still the three from before the clear.
  EXPECT_EQ(logCount("[CACHE HIT]"), 3u);
}

TEST_F(ClickCacheTest, ACachedPointThatAnotherWindowCoversFallsBackToASearch) {
  ASSERT_EQ(verifyTarget(library, &befundTarget, window), kUidriveSuccess);
  const auto cover = desktop.addWindow({.title = u"Kalender", .className = u"Other"});
  // Covers the edit at (10, 10, 210, 30) completely, so a press at the cached point would land in
  // the other window.
  desktop.setWindowBounds(cover, {0, 0, 400, 200});

  ASSERT_EQ(clickTarget(library, &befundTarget, window), kUidriveSuccess);
  EXPECT_EQ(logCount("[CACHE HIT]"), 0u);
  EXPECT_EQ(lastPressed(), befund);  // the window came forward before the press
  EXPECT_EQ(desktop.foreground(), window);
}

TEST_F(ClickCacheTest, ClickFailuresAnswerTheirCodesBeforeAnyInput) {
  TargetInfo unknown = idTarget(u"fehlt");
  const auto closed = desktop.addWindow({.title = u"Weg"});
  // Leaves a handle that was good once, which is a different case from 0, no window at all.
  desktop.closeWindow(closed);
  struct Case {
    const char* name;
    const TargetInfo* target;
    WindowHandle window;
    int code;
    const char* details;
  };
  // The code alone doesn't tell the cases apart, as each is shared by two of them; the details in
  // the log do.
  const Case cases[] = {
      {"null target", nullptr, window, kUidriveInvalidParameter, "Invalid target parameter"},
      {"no window, no default", &befundTarget, 0, kUidriveInvalidParameter,
       "No target window specified"},
      {"closed window", &befundTarget, closed, kUidriveNotFound, "Target window not found"},
      {"unknown target", &unknown, window, kUidriveNotFound, "Target element not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clickTarget(library, c.target, c.window), c.code) << c.name;
    EXPECT_EQ(logCount(std::string("clickTarget Code:") + std::to_string(c.code) +
                       " Details:" + c.details),
              1u)
        << c.name;
  }
  // Checked after all four cases: not one of them sent any input.
  EXPECT_TRUE(desktop.inputLog().empty());
  EXPECT_EQ(verifyTarget(library, &befundTarget, 0), kUidriveInvalidParameter);
}

TEST_F(ClickCacheTest, TheDefaultWindowIsClickedAndKeysItsOwnEntries) {
  const auto other = desktop.addWindow({.title = u"Zweite", .className = u"TMain"});
  desktop.setWindowBounds(other, {0, 300, 800, 600});
  // The same AutomationId as in the first window, so only the window can keep the two apart.
  const auto second = addEdit(other, u"befund", {10, 310, 210, 330});
  library.setTargetWindow(window);
  ASSERT_EQ(clickTarget(library, &befundTarget, 0), kUidriveSuccess);
  EXPECT_EQ(lastPressed(), befund);
  ASSERT_EQ(clickTarget(library, &befundTarget, other), kUidriveSuccess);
  EXPECT_EQ(lastPressed(), second);
  EXPECT_EQ(logCount("[CACHE HIT]"), 0u);  // one id, two windows: two entries
  // Window 0 stands for the default set above, so this click finds the entry that the first click
  // left.
  ASSERT_EQ(clickTarget(library, &befundTarget, 0), kUidriveSuccess);
  EXPECT_EQ(logCount("[CACHE HIT]"), 1u);
}

}  // namespace
}  // namespace uidrive::test
