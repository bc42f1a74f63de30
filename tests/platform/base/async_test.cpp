/*
 * Checks withTimeout and SingleFlight on a clock that moves only when a test advances it. A QCoro
 * task starts running when it is called, so it is already sleeping on the clock by the time
 * advance is called. runTask then just collects the result or rethrows the stored error. Advance
 * must come before runTask, or the task would wait for a time that never arrives.
 */
#include "app/platform/base/async.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// The clock is held by reference across the suspension, so it must outlive the task.
QCoro::Task<int> valueAfter(Clock& clock, std::chrono::milliseconds delay, int value) {
  co_await clock.sleep(delay);
  co_return value;
}

// The error is thrown inside the coroutine, so it is stored in the task and appears only when the
// task is awaited.
QCoro::Task<int> failAfter(Clock& clock, std::chrono::milliseconds delay) {
  co_await clock.sleep(delay);
  throw SocketError(QStringLiteral("connection refused"));
}

TEST(WithTimeoutTest, AnswersTheResultWhenTheTaskFinishesFirst) {
  ManualClock clock;
  auto task = withTimeout(clock, 1s, valueAfter(clock, 999ms, 7), QStringLiteral("load"));
  clock.advance(999ms);
  // Ready before runTask is called, which shows that advancing the clock alone has settled the
  // task.
  ASSERT_TRUE(task.isReady());
  EXPECT_EQ(test::runTask(std::move(task)), 7);
}

TEST(WithTimeoutTest, ThrowsTimeoutErrorWhenTheLimitPassesFirst) {
  ManualClock clock;
  auto task = withTimeout(clock, 1s, valueAfter(clock, 5s, 7), QStringLiteral("load"));
  clock.advance(999ms);
  // At 999 ms neither side is done. One more millisecond reaches the limit exactly, and that
  // already counts as timed out.
  EXPECT_FALSE(task.isReady());
  clock.advance(1ms);
  ASSERT_TRUE(task.isReady());
  try {
    test::runTask(std::move(task));
    FAIL() << "expected a time-out";
  } catch (const TimeoutError& error) {
    // The label passed to withTimeout opens the message, and the limit is written in milliseconds:
    // 1s gives 1000 ms.
    EXPECT_EQ(error.message(), QStringLiteral("load timed out after 1000 ms"));
  }
  // The abandoned task runs out without touching the settled outcome.
  clock.advance(5s);
}

TEST(WithTimeoutTest, PassesTheTasksOwnErrorThrough) {
  ManualClock clock;
  auto task = withTimeout(clock, 1s, failAfter(clock, 10ms), QStringLiteral("load"));
  clock.advance(10ms);
  EXPECT_THROW(test::runTask(std::move(task)), SocketError);
}

TEST(WithTimeoutTest, WorksForTasksWithoutResult) {
  ManualClock clock;
  auto task = withTimeout(clock, 100ms, clock.sleep(1s), QStringLiteral("wait"));
  clock.advance(100ms);
  EXPECT_THROW(test::runTask(std::move(task)), TimeoutError);
}

TEST(SingleFlightTest, ConcurrentCallersShareOneRun) {
  ManualClock clock;
  SingleFlight<int> flight;
  int starts = 0;
  // Counts calls of the factory, so it shows whether run started new work or joined the work under
  // way.
  auto start = [&] {
    ++starts;
    return valueAfter(clock, 100ms, 42);
  };
  auto first = flight.run(start);
  auto second = flight.run(start);
  EXPECT_TRUE(flight.isRunning());
  clock.advance(100ms);
  EXPECT_EQ(test::runTask(std::move(first)), 42);
  EXPECT_EQ(test::runTask(std::move(second)), 42);
  EXPECT_EQ(starts, 1);

  // A call after the run settled starts a new one.
  auto third = flight.run(start);
  clock.advance(100ms);
  EXPECT_EQ(test::runTask(std::move(third)), 42);
  EXPECT_EQ(starts, 2);
}

TEST(SingleFlightTest, EveryCallerGetsTheWholeValue) {
  ManualClock clock;
  // A text shows what an int cannot: if the first caller moved the shared result out, the second
  // would be left with an empty string.
  SingleFlight<QString> flight;
  auto start = [&]() -> QCoro::Task<QString> {
    co_await clock.sleep(10ms);
    co_return QStringLiteral("session");
  };
  auto first = flight.run(start);
  auto second = flight.run(start);
  clock.advance(10ms);
  EXPECT_EQ(test::runTask(std::move(first)), QStringLiteral("session"));
  EXPECT_EQ(test::runTask(std::move(second)), QStringLiteral("session"));
}

TEST(SingleFlightTest, EveryWaitingCallerSeesTheSharedError) {
  ManualClock clock;
  SingleFlight<int> flight;
  auto start = [&] { return failAfter(clock, 50ms); };
  auto first = flight.run(start);
  auto second = flight.run(start);
  clock.advance(50ms);
  EXPECT_THROW(test::runTask(std::move(first)), SocketError);
  EXPECT_THROW(test::runTask(std::move(second)), SocketError);
  // A failed run is cleared like a finished one, so the error does not block later calls.
  EXPECT_FALSE(flight.isRunning());
}

}  // namespace
}  // namespace tirva
