#include "native/docfill/instances/word_instances.h"

#include "tests/docfill/job_fixture.h"

#include <functional>

namespace docfill {
namespace {

using wordsim::SimWindow;
using wordsim::WordSim;

struct DiscoveryCase {
  const char* name;
  int instances;  // started, each with its main window
  std::function<void(WordSim&)> arrange;
  std::vector<int> expected;  // the instances found, by the order they were started
  HResult result = hresult::kOk;
};

void PrintTo(const DiscoveryCase& c, std::ostream* out) {
  *out << c.name;
}

std::shared_ptr<wordsim::ApplicationModel> started(WordSim& sim, int number) {
  return sim.instances()[static_cast<std::size_t>(number)];
}

class WordInstancesTest : public test::JobFixture,
                          public testing::WithParamInterface<DiscoveryCase> {};

TEST_P(WordInstancesTest, FindsTheInstancesBehindDocumentWindowsThenTheActiveOne) {
  for (int i = 0; i < GetParam().instances; ++i) sim.addInstance();
  GetParam().arrange(sim);
  InstanceList instances;
  EXPECT_EQ(connectWordInstances(calls, sim.desktop(), instances), GetParam().result);
  std::vector<int> found;
  for (const ObjectRef& application : instances) {
    std::uintptr_t identity = 0;
    ASSERT_EQ(application->identity(identity), hresult::kOk);
    for (int i = 0; i < GetParam().instances; ++i) {
      if (reinterpret_cast<std::uintptr_t>(started(sim, i).get()) == identity) found.push_back(i);
    }
  }
  EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WordInstancesTest,
    testing::Values(
        DiscoveryCase{"NoWordProcessorRuns", 0, [](WordSim&) {}, {}, hresult::kUnavailable},
        DiscoveryCase{
            "InTheOrderOfTheirWindows",
            2,
            [](WordSim& sim) { std::swap(sim.desktop().windows[0], sim.desktop().windows[1]); },
            {1, 0}},
        DiscoveryCase{"AWindowWithoutDocumentWindowLeadsNowhere",
                      1,
                      [](WordSim& sim) { sim.desktop().windows[0].children[0].children.clear(); },
                      {},
                      hresult::kUnavailable},
        DiscoveryCase{"TheActiveInstanceFoundByItsWindowStaysThere",
                      2,
                      [](WordSim& sim) { sim.desktop().activeInstance = started(sim, 0); },
                      {0, 1}},
        DiscoveryCase{"AnInstanceOnlyRunningAsTheActiveObjectComesLast",
                      2,
                      [](WordSim& sim) {
                        sim.desktop().windows.erase(sim.desktop().windows.begin());
                        sim.desktop().activeInstance = started(sim, 0);
                      },
                      {1, 0}},
        DiscoveryCase{"ASecondWindowOfAnInstanceAddsNothing",
                      2,
                      [](WordSim& sim) {
                        sim.desktop().windows.push_back(wordsim::mainWindowOf(started(sim, 0)));
                      },
                      {0, 1}},
        DiscoveryCase{"ClassNamesMatchWholeAndInTheirCase",
                      3,
                      [](WordSim& sim) {
                        sim.desktop().windows[0].className = u"opusapp";
                        sim.desktop().windows[1].children[0].children[0].className = u"_WwG2";
                      },
                      {2}},
        DiscoveryCase{
            "AnyDescendantCanBeTheDocumentWindow",
            1,
            [](WordSim& sim) {
              SimWindow& main = sim.desktop().windows[0];
              main.children.insert(main.children.begin(), SimWindow{u"MsoCommandBar", nullptr, {}});
            },
            {0}},
        DiscoveryCase{"AWindowWhoseApplicationCannotBeReadIsPassedOver",
                      2,
                      [](WordSim& sim) { sim.rules().failCall(u"Application", 1, hresult::kFail); },
                      {1}},
        DiscoveryCase{
            "ABusyLookupIsTheFailureWhenNoWindowLeadsAnywhere",
            0,
            [](WordSim& sim) { sim.desktop().activeLookupFailure = hresult::kCallRejected; },
            {},
            hresult::kCallRejected},
        DiscoveryCase{"AFailedLookupDoesNotMatterOnceAWindowLedToAnInstance",
                      1,
                      [](WordSim& sim) { sim.desktop().activeLookupFailure = hresult::kFail; },
                      {0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace docfill
