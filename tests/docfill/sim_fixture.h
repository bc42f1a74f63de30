#pragma once

#include "native/docfill/dispatch/automation_calls.h"
#include "native/wordsim/word_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace docfill::test {

// One word-processor instance with one open document, and late-bound calls whose busy
// back-off is recorded instead of slept. Checks that every object was released.
class SimFixture : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The instance's "Documents" collection, its first document and the document's content.
  ObjectRef documentsObject();
  ObjectRef documentObject();

  wordsim::WordSim& sim = wordsim::WordSim::instance();
  wordsim::ApplicationModel* instance = nullptr;
  wordsim::DocumentModel* document = nullptr;
  ObjectRef application;
  std::vector<std::chrono::milliseconds> sleeps;
  AutomationCalls calls{[this](std::chrono::milliseconds pause) { sleeps.push_back(pause); }};
};

}  // namespace docfill::test
