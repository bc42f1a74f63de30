/*
 * Checks the hand-driven clock that stands in for real time in tests. Time stands still until
 * advance is called, and advance fires the timers that fall due before it returns, so results can
 * be read on the next line without an event loop. Single shots, repeating timers and coroutine
 * sleeps all follow this rule.
 */
#include "app/platform/base/manual_clock.h"

#include "tests/support/run_task.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

TEST(ManualClockTest, FiresDueTimersInOrderOfDueTime) {
  ManualClock clock;
  QStringList fired;
  QObject context;
  clock.singleShot(300ms, &context, [&] { fired << "300"; });
  clock.singleShot(100ms, &context, [&] { fired << "100"; });
  // Due at the same moment as the timer before it: equal times fire in the order they were
  // scheduled.
  clock.singleShot(100ms, &context, [&] { fired << "100b"; });
  clock.singleShot(500ms, &context, [&] { fired << "500"; });

  clock.advance(299ms);
  EXPECT_EQ(fired, (QStringList{"100", "100b"}));
  clock.advance(1ms);
  EXPECT_EQ(fired, (QStringList{"100", "100b", "300"}));
  clock.advance(1s);
  EXPECT_EQ(fired, (QStringList{"100", "100b", "300", "500"}));
}

TEST(ManualClockTest, NowAdvancesToEachTimerAsItFires) {
  ManualClock clock;
  const QDateTime start = clock.now();
  QObject context;
  qint64 seenAt = -1;
  // Reads the clock inside the callback: it shows 250, the timer's own due time, and not the 1000
  // at which the advance ends.
  clock.singleShot(250ms, &context, [&] { seenAt = start.msecsTo(clock.now()); });
  clock.advance(1s);
  EXPECT_EQ(seenAt, 250);
  EXPECT_EQ(start.msecsTo(clock.now()), 1000);
}

TEST(ManualClockTest, RepeatingTimerFiresEveryIntervalAndStops) {
  ManualClock clock;
  auto timer = clock.createTimer();
  int ticks = 0;
  QObject::connect(timer.get(), &ClockTimer::timeout, [&] { ++ticks; });
  // Passing false makes the timer repeat. Within 350 ms it fires at 100, 200 and 300.
  timer->start(100ms, false);
  clock.advance(350ms);
  EXPECT_EQ(ticks, 3);
  timer->stop();
  clock.advance(1s);
  EXPECT_EQ(ticks, 3);
  // Stopping takes the timer off the clock's count although the timer object still exists.
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(ManualClockTest, TimerScheduledByAFiringTimerFiresInTheSameAdvance) {
  ManualClock clock;
  QObject context;
  QStringList fired;
  clock.singleShot(100ms, &context, [&] {
    fired << "first";
    // Scheduled when the clock shows 100, so due at 200, inside the advance to 250. A clock that
    // gathered its due timers once at the start would miss it.
    clock.singleShot(100ms, &context, [&] { fired << "second"; });
  });
  clock.advance(250ms);
  EXPECT_EQ(fired, (QStringList{"first", "second"}));
}

TEST(ManualClockTest, SingleShotDoesNothingOnceItsContextIsGone) {
  ManualClock clock;
  bool fired = false;
  {
    // Destroyed at the end of this block, before the timer is due.
    QObject context;
    clock.singleShot(100ms, &context, [&] { fired = true; });
  }
  clock.advance(1s);
  EXPECT_FALSE(fired);
}

TEST(ManualClockTest, SleepResumesOnlyWhenTheClockReachesItsEnd) {
  ManualClock clock;
  bool woke = false;
  auto sleeper = [&]() -> QCoro::Task<> {
    co_await clock.sleep(2s);
    woke = true;
  };
  auto task = sleeper();
  clock.advance(1999ms);
  EXPECT_FALSE(woke);
  clock.advance(1ms);
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace tirva
