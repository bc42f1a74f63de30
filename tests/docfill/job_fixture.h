#pragma once

#include "native/docfill/jobs/document_jobs.h"
#include "native/docfill/worker/com_worker.h"
#include "native/wordsim/word_sim.h"
#include "tests/docfill/letter_cases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace docfill::test {

// The library's jobs against the simulated word processor, in this process: busy back-offs
// are recorded instead of slept, and the millisecond counter moves kJobMilliseconds per
// reading, so that that is a job's "elapsed_ms". Checks that every automation object was
// released.
class JobFixture : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Waits, at most 20 s, until `worker` takes jobs again: a given-up job has ended.
  static bool workerTakesJobsAgain(ComWorker& worker);
  // The members of the calls logged from the call at `first` on, in order.
  std::vector<std::u16string> membersCalledFrom(std::size_t first) const;

  wordsim::WordSim& sim = wordsim::WordSim::instance();
  std::vector<std::chrono::milliseconds> sleeps;
  AutomationCalls calls{[this](std::chrono::milliseconds pause) { sleeps.push_back(pause); }};
  std::uint64_t clock = 1000;
  JobContext context{calls, sim.desktop(), [this] { return clock += kJobMilliseconds; }};
};

}  // namespace docfill::test
