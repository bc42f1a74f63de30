/*
 * Checks a monitor that polls the keyboard and turns the state of one key plus its required
 * modifiers into "down" and "up" callbacks. A test sets keys on the simulated desktop, advances
 * the manual clock by one poll interval and reads the edges recorded so far. Changes are seen only
 * at a poll, and keys held before monitoring starts count as its initial state, so the order of
 * hold, watch and poll decides the result.
 */
#include "app/patients/keyboard_service.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "native/desktop_sim/desktop_sim.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace tirva {
namespace {

constexpr int kKeyF7 = 118;
constexpr int kControl = KeyboardService::kControlKey;
constexpr int kShift = KeyboardService::kShiftKey;
constexpr int kAlt = KeyboardService::kAltKey;
constexpr int kLeftWin = KeyboardService::kLeftWinKey;
constexpr int kRightWin = KeyboardService::kRightWinKey;

class KeyboardServiceTest : public ::testing::Test {
protected:
  void watch(KeyboardService::Modifiers required) {
    monitor.startMonitoring(
        kKeyF7, required, [this] { edges << "down"; }, [this] { edges << "up"; });
  }
  void hold(const std::vector<int>& keys, bool down = true) {
    for (const int key : keys) sim.setKeyDown(key, down);
  }
  // Advances by exactly one interval, so one call is one poll; the test of the logged polls counts
  // on that.
  void poll() { clock.advance(KeyboardService::kPollInterval); }

  test::LogCapture log;
  ManualClock clock;
  desktop_sim::Desktop sim;
  // The desktop is built on sim, and the monitor on desktop and clock, so these members must stay
  // declared in this order. Destruction runs the other way round.
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  KeyboardService monitor{desktop, clock};
  QStringList edges;
};

TEST_F(KeyboardServiceTest, AKeyHeldAtStartGivesNoDownEdgeOnlyItsRelease) {
  // Held before watch, so the chord counts as already down and the first polls see no change. Its
  // release is still reported, and only the next press gives a "down".
  hold({kControl, kKeyF7});
  watch({.control = true});
  EXPECT_TRUE(
      log.contains("[KeyboardService] Started monitoring VK: 118 (ctrl=true, alt=false, "
                   "shift=false, win=false) initialKeyDown=true"));
  poll();
  poll();
  EXPECT_TRUE(edges.isEmpty());
  hold({kKeyF7}, false);
  poll();
  EXPECT_EQ(edges, QStringList{"up"});
  hold({kKeyF7});
  poll();
  EXPECT_EQ(edges, (QStringList{"up", "down"}));
}

TEST_F(KeyboardServiceTest, AKeyHeldAtStartWithoutItsModifierReportsUpAtTheFirstPoll) {
  hold({kKeyF7});
  watch({.control = true});
  // The start looks at F7 alone and records it as down, while the poll also asks for Ctrl. The
  // chord therefore seems to go from down to up, though no "down" was reported.
  poll();
  EXPECT_EQ(edges, QStringList{"up"});
}

struct ChordCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest demands.
  const char* name;
  KeyboardService::Modifiers required;
  std::vector<int> held;
  bool fires;
};

class KeyboardChordTest : public KeyboardServiceTest,
                          public ::testing::WithParamInterface<ChordCase> {};

TEST_P(KeyboardChordTest, RequiredModifiersMustBeHeldExtraOnesDoNotMatter) {
  const ChordCase& c = GetParam();
  watch(c.required);
  // Pressed after watch, so the monitor starts from "not down" and the first poll can report an
  // edge.
  hold(c.held);
  poll();
  EXPECT_EQ(edges, c.fires ? QStringList{"down"} : QStringList{});
}

// A superset of the required modifiers fires: with Ctrl required, Ctrl+Shift+F7 does. A missing
// one does not: Ctrl+F7 fails where Ctrl+Alt is required. Either Win key satisfies the Win flag.
INSTANTIATE_TEST_SUITE_P(
    Chords, KeyboardChordTest,
    ::testing::Values(
        ChordCase{"CtrlF7", {.control = true}, {kControl, kKeyF7}, true},
        ChordCase{"CtrlShiftF7FiresCtrlF7", {.control = true}, {kControl, kShift, kKeyF7}, true},
        ChordCase{"WinCtrlF7FiresCtrlF7", {.control = true}, {kLeftWin, kControl, kKeyF7}, true},
        ChordCase{"PlainF7IsNotCtrlF7", {.control = true}, {kKeyF7}, false},
        ChordCase{"ShiftF7IsNotCtrlF7", {.control = true}, {kShift, kKeyF7}, false},
        ChordCase{"CtrlAltF7", {.control = true, .alt = true}, {kControl, kAlt, kKeyF7}, true},
        ChordCase{"CtrlF7IsNotCtrlAltF7", {.control = true, .alt = true}, {kControl, kKeyF7}, false},
        ChordCase{"PlainF7IsNotWinF7", {.win = true}, {kKeyF7}, false},
        ChordCase{"LeftWinF7", {.win = true}, {kLeftWin, kKeyF7}, true},
        ChordCase{"RightWinF7", {.win = true}, {kRightWin, kKeyF7}, true},
        ChordCase{"ModifiersAloneAreNoPress", {.control = true}, {kControl}, false}),
    [](const ::testing::TestParamInfo<ChordCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardServiceTest, ReleasingTheModifierWhileTheKeyIsHeldCountsAsRelease) {
  watch({.control = true});
  hold({kControl, kKeyF7});
  poll();
  // F7 stays down; the chord ends because one of its required parts is gone.
  hold({kControl}, false);
  poll();
  EXPECT_EQ(edges, (QStringList{"down", "up"}));
}

TEST_F(KeyboardServiceTest, OnlyTheFirstFivePollsOfAStartAreLogged) {
  // With no modifier required, the modifier condition always holds, hence modifiers=true in the
  // log although no key is pressed.
  watch({});
  for (int i = 0; i < 8; ++i) poll();
  EXPECT_TRUE(
      log.contains("[KeyboardService] Poll #5: keyDown=false, modifiers=true, "
                   "wasDown=false"));
  EXPECT_FALSE(log.contains("[KeyboardService] Poll #6"));
  watch({});  // a new start counts again
  poll();
  // The log keeps the lines of both starts, so the second Poll #1 brings the count to 2.
  EXPECT_EQ(log.lines().count("[KeyboardService] Poll #1: keyDown=false, modifiers=true, "
                              "wasDown=false"),
            2);
}

TEST_F(KeyboardServiceTest, ACallbackMayStopTheMonitorAndNothingFiresAfterwards) {
  // Stops the monitor from within its own poll. The release of F7 afterwards would give an "up" if
  // the poll were still scheduled or the callback still in use.
  monitor.startMonitoring(
      kKeyF7, {}, [this] { monitor.stopMonitoring(); }, [this] { edges << "up"; });
  hold({kKeyF7});
  poll();
  EXPECT_FALSE(monitor.isMonitoring());
  hold({kKeyF7}, false);
  poll();
  poll();
  EXPECT_TRUE(edges.isEmpty());
  monitor.dispose();
  EXPECT_TRUE(log.contains("[KeyboardService] Disposed"));
}

}  // namespace
}  // namespace tirva
