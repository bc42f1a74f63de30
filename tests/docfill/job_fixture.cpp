#include "tests/docfill/job_fixture.h"

namespace docfill::test {

void JobFixture::SetUp() {
  sim.reset();
}

void JobFixture::TearDown() {
  sim.reset();
  EXPECT_EQ(wordsim::WordSim::liveObjects(), 0) << "an automation object was not released";
}

}  // namespace docfill::test
