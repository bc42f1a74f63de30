#include "tests/docfill/job_fixture.h"

namespace docfill::test {

void JobFixture::SetUp() {
  sim.reset();
}

void JobFixture::TearDown() {
  sim.reset();
  EXPECT_EQ(wordsim::WordSim::liveObjects(), 0) << "an automation object was not released";
}

wordsim::DocumentModel& JobFixture::addLetter(wordsim::ApplicationModel& instance,
                                              std::u16string name, std::u16string path,
                                              std::initializer_list<TextPart> parts) {
  wordsim::DocumentModel& document = instance.addDocument(std::move(name), std::move(path));
  for (const auto& [text, format] : parts) document.append(text, format);
  return document;
}

}  // namespace docfill::test
