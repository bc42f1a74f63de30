// The simulated desktop's clock: virtual time moves by sleeps and steps, followers sample as
// often as their sleeps say.
#include "native/desktop_sim/sim_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace desktop_sim {
namespace {

// The tests drive a clock whose virtual time moves only when the test sleeps, waits or advances
// it. Samplers on other threads follow that clock and note the time at each wake-up, so the exact
// list of samples shows that no step was skipped or doubled. The last test uses the clock without
// virtual time.
constexpr std::int64_t kWallStart = 1'733'389'443'007;  // 2024-12-05 09:04:03.007 UTC

class ClockTest : public ::testing::Test {
protected:
  void SetUp() override { clock.useVirtualTime(kWallStart); }
  // stop is set before the clock is reset, so that a sampler that wakes leaves its loop; otherwise
  // the joins would never return.
  void TearDown() override {
    stop = true;
    clock.reset();
    for (std::thread& thread : threads) thread.join();
  }

  // A follower that records the time of each wake-up and sleeps `periodMs` until stopped.
  void startSampler(std::int64_t periodMs) {
    // Made on the test's thread and then adopted by the new one. The lambda is mutable because a
    // captured copy would otherwise be const.
    Clock::Follower follower = clock.follower();
    threads.emplace_back([this, periodMs, follower = std::move(follower)]() mutable {
      follower.adopt();
      while (!stop.load()) {
        samples.push_back(clock.nowMs());
        clock.sleepFor(periodMs);
      }
    });
  }

  Clock clock;
  std::atomic<bool> stop{false};
  // Has no lock: the tests read it only when the sampler is asleep again.
  std::vector<std::int64_t> samples;
  std::vector<std::thread> threads;
};

TEST_F(ClockTest, ASleepOfTheTestsThreadMovesTheTimeAndTheWallTimeWithIt) {
  EXPECT_EQ(clock.nowMs(), 0);
  clock.sleepFor(8);
  clock.sleepFor(-5);  // no time at all
  EXPECT_EQ(clock.nowMs(), 8);
  EXPECT_EQ(clock.wallTimeMs(), kWallStart + 8);
}

TEST_F(ClockTest, AFollowerSamplesOncePerPeriodWhileTheTimeIsDriven) {
  startSampler(10);
  clock.settle();
  EXPECT_EQ(samples, std::vector<std::int64_t>{0});  // no time passes by itself

  clock.sleepFor(35);
  // The next sample is due at 40, beyond the 35 that have passed, so the follower is still asleep.
  EXPECT_EQ(samples, (std::vector<std::int64_t>{0, 10, 20, 30}));
  EXPECT_EQ(clock.sleepingFollowers(), 1u);
  stop = true;
  // Moves the time to 45; the sampler wakes at 40, sees stop and ends without another sample.
  clock.advance(10);
  EXPECT_EQ(clock.sleepingFollowers(), 0u);
}

TEST_F(ClockTest, ActionsRunInTimeOrderBetweenTheFollowersSamples) {
  std::vector<std::int64_t> actions;
  // Entered before the earlier action on purpose: the time decides the order, not the call.
  clock.at(25, [&] { actions.push_back(clock.nowMs()); });
  clock.at(5, [&] { actions.push_back(clock.nowMs()); });
  clock.advance(30);
  EXPECT_EQ(actions, (std::vector<std::int64_t>{5, 25}));
  EXPECT_EQ(clock.nowMs(), 30);
}

TEST_F(ClockTest, AWaitEndsWhenItsConditionHoldsOrItsTimeIsUp) {
  bool ready = false;
  clock.at(30, [&] { ready = true; });
  EXPECT_TRUE(clock.waitFor(150, [&] { return ready; }));
  EXPECT_EQ(clock.nowMs(), 30);
  EXPECT_FALSE(clock.waitFor(100, [] { return false; }));
  // The first wait ended at 30 instead of using its 150, and the second used all of its 100.
  EXPECT_EQ(clock.nowMs(), 130);
}

TEST(ClockRealTime, SleepsAndWaitsInRealTime) {
  Clock clock;
  EXPECT_FALSE(clock.isVirtual());
  const std::int64_t before = clock.nowMs();
  EXPECT_TRUE(clock.waitFor(1000, [] { return true; }));
  EXPECT_FALSE(clock.waitFor(5, [] { return false; }));
  // Only a lower bound, as a real sleep may take longer than asked.
  EXPECT_GE(clock.nowMs() - before, 5);
}

}  // namespace
}  // namespace desktop_sim
