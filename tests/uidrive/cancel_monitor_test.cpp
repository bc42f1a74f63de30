// The Escape monitor on virtual time: when the flag is set, and what clears it.
#include "native/uidrive/frame/cancel_monitor.h"

#include "tests/uidrive/sim_fixture.h"

namespace uidrive::test {
namespace {

constexpr int kEscape = CancelMonitor::kEscapeKey;

class CancelMonitorTest : public SimFixture {
protected:
  ~CancelMonitorTest() override { monitor.stop(); }

  // Runs the monitor's thread until it sleeps again.
  void settle() { desktop.clock().settle(); }

  CancelMonitor monitor{platform};
};

TEST_F(CancelMonitorTest, EscapeHeldFromTheStartSetsTheFlagBeforeAnyTimePasses) {
  desktop.setKeyDown(kEscape, true);
  monitor.start();
  settle();
  EXPECT_TRUE(monitor.cancelled());
  EXPECT_EQ(desktop.clock().nowMs(), 0);

  desktop.clock().advance(2000);  // held for seconds: still the one press
  desktop.setKeyDown(kEscape, false);
  monitor.stop();
  EXPECT_TRUE(monitor.flagSet());     // stopping keeps the flag for the run's end
  EXPECT_FALSE(monitor.cancelled());  // but the run it cancelled is over
  EXPECT_EQ(desktop.clock().sleepingFollowers(), 0u);
}

TEST_F(CancelMonitorTest, APressIsSeenAtTheNextSampleAndAStartClearsTheFlag) {
  monitor.start();
  desktop.clock().at(25, [this] { desktop.setKeyDown(kEscape, true); });
  desktop.clock().at(40, [this] { desktop.setKeyDown(kEscape, false); });
  desktop.clock().advance(29);
  EXPECT_FALSE(monitor.cancelled());
  desktop.clock().advance(1);
  EXPECT_TRUE(monitor.cancelled());

  monitor.start();
  settle();
  EXPECT_FALSE(monitor.cancelled());
  EXPECT_EQ(desktop.clock().sleepingFollowers(), 1u);  // the old thread ended first
}

TEST_F(CancelMonitorTest, StopEndsTheThreadWithinOneSampleAndWithoutAMonitorDoesNothing) {
  monitor.stop();
  monitor.start();
  settle();
  desktop.clock().advance(5);
  monitor.stop();
  EXPECT_LE(desktop.clock().nowMs(), 5 + CancelMonitor::kPollMs);
  EXPECT_EQ(desktop.clock().sleepingFollowers(), 0u);
  EXPECT_FALSE(monitor.cancelled());
}

TEST_F(CancelMonitorTest, AStopRequestEndsTheThreadWithoutWaitingForIt) {
  monitor.start();
  settle();
  monitor.requestStop();
  EXPECT_EQ(desktop.clock().sleepingFollowers(), 1u);  // nothing waited
  desktop.clock().advance(CancelMonitor::kPollMs);
  EXPECT_EQ(desktop.clock().sleepingFollowers(), 0u);
}

}  // namespace
}  // namespace uidrive::test
