/*
 * Resets the one simulator that the process shares before and after each job test, waits for a
 * worker by polling it, and cuts member names out of the call log.
 */
#include "tests/docfill/job_fixture.h"

#include <thread>

namespace docfill::test {

void JobFixture::SetUp() {
  sim.reset();
}

void JobFixture::TearDown() {
  sim.reset();
  EXPECT_EQ(wordsim::WordSim::liveObjects(), 0) << "an automation object was not released";
}

bool JobFixture::workerTakesJobsAgain(ComWorker& worker) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    // Another answer counts as not ready yet and is polled again.
    if (worker.runOnComThread([] { return std::string("idle"); }) == "idle") return true;
    std::this_thread::yield();
  }
  return false;
}

std::vector<std::u16string> JobFixture::membersCalledFrom(std::size_t first) const {
  std::vector<std::u16string> members;
  const std::vector<wordsim::CallRecord> calls = sim.rules().calls();
  // A `first` beyond the log gives an empty list.
  for (std::size_t i = first; i < calls.size(); ++i) members.push_back(calls[i].member);
  return members;
}

}  // namespace docfill::test
