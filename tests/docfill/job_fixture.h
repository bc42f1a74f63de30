#pragma once

#include "native/docfill/jobs/document_jobs.h"
#include "native/wordsim/word_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace docfill::test {

// A part of a document's text and its formatting.
using TextPart = std::pair<std::u16string_view, wordsim::CharFormat>;
inline constexpr wordsim::CharFormat kYellowPart{.highlight = wordsim::kYellow};

// The library's jobs against the simulated word processor, in this process: busy back-offs
// are recorded instead of slept, and the millisecond counter moves 7 ms per reading, so that a
// job's "elapsed_ms" is 7. Checks that every automation object was released.
class JobFixture : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A document of the instance made of the parts (after the final paragraph mark is none).
  static wordsim::DocumentModel& addLetter(wordsim::ApplicationModel& instance, std::u16string name,
                                           std::u16string path,
                                           std::initializer_list<TextPart> parts);

  wordsim::WordSim& sim = wordsim::WordSim::instance();
  std::vector<std::chrono::milliseconds> sleeps;
  AutomationCalls calls{[this](std::chrono::milliseconds pause) { sleeps.push_back(pause); }};
  std::uint64_t clock = 1000;
  JobContext context{calls, sim.desktop(), [this] { return clock += 7; }};
};

}  // namespace docfill::test
