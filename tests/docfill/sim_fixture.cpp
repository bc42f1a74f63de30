/*
 * Gives each test a fresh simulated word processor with one open document, and afterwards drops
 * the fixture's own application reference and the simulation before it asserts that no automation
 * object is still alive.
 */
#include "tests/docfill/sim_fixture.h"

namespace docfill::test {

void SimFixture::SetUp() {
  sim.reset();
  instance = &sim.addInstance();
  document = &instance->addDocument(u"Brief.docx", u"C:\\Briefe");
  document->append(u"0123456789abcdefghijKLMNOP");
  application = sim.applicationObject(*instance);
}

void SimFixture::TearDown() {
  // This reference must go before the count below, or the fixture itself would keep an object
  // alive.
  application.reset();
  sim.reset();
  EXPECT_EQ(wordsim::WordSim::liveObjects(), 0) << "an automation object was not released";
}

ObjectRef SimFixture::documentsObject() {
  ObjectRef documents;
  EXPECT_EQ(calls.getObjectProperty(application.get(), u"Documents", documents), hresult::kOk);
  return documents;
}

ObjectRef SimFixture::documentObject() {
  ObjectRef item;
  EXPECT_EQ(calls.getItem(documentsObject().get(), 1, item), hresult::kOk);
  return item;
}

}  // namespace docfill::test
