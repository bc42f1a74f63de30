/*
 * Tests a worker that runs jobs from many threads on one thread of its own and hands each caller
 * its job's string. Because runOnComThread blocks its caller, tests that need several jobs at once
 * submit through std::async, hold the running job at a Gate or in a hung simulator call, and use
 * waitForPending to fix what is queued before going on. When a call exceeds the limit, its caller
 * gets a substitute answer, other jobs are turned away, and the same thread serves again once the
 * call has returned.
 */
#include "native/docfill/worker/com_worker.h"

#include "native/docfill/dispatch/automation_calls.h"
#include "native/docfill/dispatch/call_watch.h"
#include "tests/docfill/sim_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace docfill {
namespace {

using namespace std::chrono_literals;

constexpr auto kBusyAnswer = R"({"ok":false,"error":"busy"})";

// Blocks a job until the test lets it go, and tells the test when the job got there.
class Gate {
public:
  // A Gate serves one job and one waiter: a second set_value() or get_future() throws
  // std::future_error. If open() came first, the job passes straight through.
  void wait() {
    entered_.set_value();
    opened_.wait();
  }
  void waitUntilEntered() { entered_.get_future().wait(); }
  void open() { open_.set_value(); }

private:
  std::promise<void> entered_;
  std::promise<void> open_;
  // Must stay below open_, because members are initialised in declaration order and this one takes
  // its future from open_.
  std::shared_future<void> opened_ = open_.get_future().share();
};

// Waits, at most 10 s, until `done` holds.
template <typename Condition>
bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Evaluates the condition once more, so `done` runs at least twice even when it holds at once
  // and must bear being repeated.
  return done();
}

// Waits until the worker has queued `count` jobs behind the running one.
void waitForPending(const ComWorker& worker, std::size_t count) {
  // Waiting for at least `count` lets an overshoot fail at once in the next line instead of after
  // 10 s. The ASSERT leaves only this helper, not the calling test.
  EXPECT_TRUE(eventually([&] { return worker.pendingJobs() >= count; }));
  ASSERT_EQ(worker.pendingJobs(), count);
}

TEST(ComWorkerTest, RunsJobsOneAtATimeInTheOrderTheyWereQueued) {
  ComWorker worker;
  Gate gate;
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  auto job = [&](int number) {
    return [&, number] {
      if (++running > 1) overlapped = true;
      if (number == 0) gate.wait();
      {
        std::lock_guard lock(mutex);
        order.push_back(number);
      }
      --running;
      return std::to_string(number);
    };
  };
  std::vector<std::future<std::string>> answers;
  answers.push_back(std::async(std::launch::async, [&] { return worker.runOnComThread(job(0)); }));
  gate.waitUntilEntered();
  for (int number = 1; number <= 4; ++number) {
    // Caller n starts only when n - 1 jobs wait behind job 0; without this the threads could queue
    // in a different order and the expected 0 to 4 would be chance.
    waitForPending(worker, static_cast<std::size_t>(number - 1));
    answers.push_back(
        std::async(std::launch::async, [&, number] { return worker.runOnComThread(job(number)); }));
  }
  waitForPending(worker, 4);
  gate.open();
  for (int number = 0; number <= 4; ++number)
    EXPECT_EQ(answers[number].get(), std::to_string(number));
  EXPECT_EQ(order, (std::vector{0, 1, 2, 3, 4}));
  EXPECT_FALSE(overlapped);
}

TEST(ComWorkerTest, EightConcurrentCallersEachGetTheirOwnAnswer) {
  ComWorker worker;
  std::vector<std::future<std::vector<std::string>>> callers;
  for (int caller = 0; caller < 8; ++caller) {
    callers.push_back(std::async(std::launch::async, [&worker, caller] {
      std::vector<std::string> answers;
      for (int round = 0; round < 50; ++round) {
        // 400 jobs in all, each answer naming its caller and round, such as 3:17, so an answer
        // handed to the wrong caller is visible.
        answers.push_back(worker.runOnComThread(
            [caller, round] { return std::to_string(caller) + ":" + std::to_string(round); }));
      }
      return answers;
    }));
  }
  for (int caller = 0; caller < 8; ++caller) {
    const std::vector<std::string> answers = callers[caller].get();
    ASSERT_EQ(answers.size(), 50u);
    for (int round = 0; round < 50; ++round) {
      EXPECT_EQ(answers[round], std::to_string(caller) + ":" + std::to_string(round));
    }
  }
}

TEST(ComWorkerTest, AllJobsRunOnTheSameThread) {
  ComWorker worker;
  std::thread::id first;
  worker.runOnComThread([&] {
    first = std::this_thread::get_id();
    return std::string();
  });
  std::thread::id second;
  // A second caller thread shows that the job's thread does not depend on who submits; join()
  // makes the write to `second` visible here.
  std::thread([&] {
    worker.runOnComThread([&] {
      second = std::this_thread::get_id();
      return std::string();
    });
  }).join();
  EXPECT_EQ(first, second);
  EXPECT_NE(first, std::this_thread::get_id());
}

TEST(ComWorkerTest, StoppingRunsTheJobsStillQueued) {
  auto worker = std::make_unique<ComWorker>();
  Gate gate;
  auto running = std::async(std::launch::async, [&] {
    return worker->runOnComThread([&] {
      gate.wait();
      return std::string("first");
    });
  });
  gate.waitUntilEntered();
  auto queued = std::async(std::launch::async, [&] {
    return worker->runOnComThread([] { return std::string("queued"); });
  });
  waitForPending(*worker, 1);
  // Both callers must be inside runOnComThread by now, since reset() clears the pointer they went
  // through. It runs on another thread because destroying the worker blocks until the gate opens.
  auto stopped = std::async(std::launch::async, [&] { worker.reset(); });
  EXPECT_EQ(stopped.wait_for(20ms), std::future_status::timeout) << "stopping waits for the queue";
  gate.open();
  stopped.get();
  EXPECT_EQ(running.get(), "first");
  EXPECT_EQ(queued.get(), "queued");
}

TEST(ComWorkerTest, AnExceptionOfAJobReachesItsCallerAndTheWorkerGoesOn) {
  ComWorker worker;
  EXPECT_THROW(
      worker.runOnComThread([]() -> std::string { throw std::runtime_error("job failed"); }),
      std::runtime_error);
  EXPECT_EQ(worker.runOnComThread([] { return std::string("next"); }), "next");
}

TEST(ComWorkerTest, AThreadThatCannotStartAnswersWorkerUnavailableUntilOneStarts) {
  int attempts = 0;
  ComWorkerOptions options;
  options.startThread = [&attempts](std::function<void()> body) {
    // Attempt 1 is the constructor's, attempt 2 the first job's, which is dropped with an error
    // answer; attempt 3 succeeds for the second job.
    if (++attempts <= 2)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  ComWorker worker(options);  // attempt 1
  EXPECT_EQ(worker.runOnComThread([] { return std::string("lost"); }),
            R"({"ok":false,"error":"worker_unavailable"})");
  EXPECT_EQ(worker.runOnComThread([] { return std::string("served"); }), "served");
  EXPECT_EQ(attempts, 3);
}

class HungCallTest : public test::SimFixture {
protected:
  ComWorkerOptions shortLimit() {
    ComWorkerOptions options;
    options.callLimit = 50ms;
    return options;
  }
};

// One worker, strictly one job after the other: the hung job's caller stops waiting, the job
// makes no further call, and nothing else runs until the hung call has come back.
TEST_F(HungCallTest, AHungCallGivesUpItsJobWhichCallsNothingMoreWhileTheOthersAreTurnedAway) {
  ComWorker worker(shortLimit());
  ObjectRef documents = documentsObject();
  sim.rules().hangCall(u"Count", 1);
  std::thread::id hungThread;
  std::atomic<HResult> laterCall{hresult::kOk};
  std::atomic<bool> jobEnded{false};
  std::promise<void> started;
  auto hung = std::async(std::launch::async, [&] {
    return worker.runOnComThread(
        [&] {
          hungThread = std::this_thread::get_id();
          beginThreadChanges();  // as a job that writes: its own given-up answer
          started.set_value();
          std::int32_t count = 0;
          calls.getLongProperty(documents.get(), u"Count", count);
          // Runs once the hung call was released: the given-up job gets kAbort here and the call
          // does not reach the simulator.
          laterCall = calls.getLongProperty(documents.get(), u"Count", count);
          jobEnded = true;
          return std::string("late");
        },
        "given up");
  });
  started.get_future().wait();
  auto queued = std::async(std::launch::async, [&] {
    return worker.runOnComThread([] { return std::string("never"); });
  });
  waitForPending(worker, 1);

  EXPECT_EQ(hung.get(), "given up");
  EXPECT_EQ(queued.get(), kBusyAnswer);
  EXPECT_EQ(worker.runOnComThread([] { return std::string("never either"); }), kBusyAnswer);
  // The hung call has not been released yet, so the answers above came while its job was still
  // stuck.
  EXPECT_FALSE(jobEnded);

  // Taken before the release, so that a call reaching the simulator from the given-up job
  // afterwards would raise it.
  const std::size_t callsAtRelease = sim.rules().calls().size();
  sim.rules().releaseHungCalls();
  ASSERT_TRUE(eventually([&] { return jobEnded.load(); }));
  EXPECT_EQ(laterCall, hresult::kAbort);
  EXPECT_EQ(sim.rules().calls().size(), callsAtRelease) << "the given-up job reached nothing";
  std::string next;
  std::thread::id nextThread;
  ASSERT_TRUE(eventually([&] {
    // Each try submits a job, since the worker may still answer busy just after the release. The
    // condition runs again after it first holds, so `next` comes from the last try.
    next = worker.runOnComThread([&] {
      nextThread = std::this_thread::get_id();
      return std::string("next");
    });
    return next != kBusyAnswer;
  }));
  EXPECT_EQ(next, "next");
  EXPECT_EQ(nextThread, hungThread) << "the same one thread serves every job";
  std::int32_t count = -1;
  worker.runOnComThread([&] {
    laterCall = calls.getLongProperty(documents.get(), u"Count", count);
    return std::string();
  });
  EXPECT_EQ(laterCall, hresult::kOk) << "the next job calls the word processor again";
}

TEST_F(HungCallTest, ALongJobOfShortCallsIsNotGivenUp) {
  // A limit far above one call's time even on a loaded machine, and a job well beyond it.
  ComWorkerOptions options;
  options.callLimit = 1s;
  ComWorker worker(options);
  ObjectRef documents = documentsObject();
  const std::string answer = worker.runOnComThread([&] {
    // 2.5 s of work against a 1 s limit: answering done shows that the limit applies to each call,
    // not to the whole job.
    const auto until = std::chrono::steady_clock::now() + 2500ms;
    std::int32_t count = 0;
    while (std::chrono::steady_clock::now() < until)
      calls.getLongProperty(documents.get(), u"Count", count);
    return std::string("done");
  });
  EXPECT_EQ(answer, "done");
}

}  // namespace
}  // namespace docfill
