/*
 * Checks how running word processor instances are found from a simulated desktop, and what a
 * caller hears when finding them hangs. The discovery cases start some instances, rearrange the
 * desktop and compare which instances come back and in which order. The hang tests block one
 * connecting step on a ComWorker with a short call limit, expect the busy answer, release the step
 * and then expect the worker to take jobs again.
 */
#include "native/docfill/instances/word_instances.h"

#include "native/docfill/exports/request_frame.h"
#include "native/docfill/worker/com_worker.h"
#include "tests/docfill/job_fixture.h"

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

namespace docfill {
namespace {

using wordsim::SimWindow;
using wordsim::WordSim;

// One desktop and what must be found on it. `arrange` runs after the instances were started, so it
// can move, change or remove windows that already exist.
struct DiscoveryCase {
  const char* name;
  int instances;  // started, each with its main window
  std::function<void(WordSim&)> arrange;
  std::vector<int> expected;  // the instances found, by the order they were started
  HResult result = hresult::kOk;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const DiscoveryCase& c, std::ostream* out) {
  *out << c.name;
}

// Instances are numbered from 0 in the order they were started, which stays the same when a case
// reorders the windows.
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
    // The objects found are not the models themselves, so the two are matched by identity: the
    // identity of an application object is the address of its ApplicationModel.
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
                        // Without its window, instance 0 can be reached only as the active object.
                        // It therefore comes after instance 1, which is found by its window: {1,
                        // 0}.
                        sim.desktop().windows.erase(sim.desktop().windows.begin());
                        sim.desktop().activeInstance = started(sim, 0);
                      },
                      {1, 0}},
        DiscoveryCase{"ASecondWindowOfAnInstanceAddsNothing",
                      2,
                      [](WordSim& sim) {
                        // The windows now lead to instances 0, 1 and 0 again; the repeated one
                        // must be dropped and must not change the order.
                        sim.desktop().windows.push_back(wordsim::mainWindowOf(started(sim, 0)));
                      },
                      {0, 1}},
        DiscoveryCase{"ClassNamesMatchWholeAndInTheirCase",
                      3,
                      [](WordSim& sim) {
                        // Instance 0 gets a main window class in the wrong case and instance 1 a
                        // document window class with a character too many, so only instance 2 is
                        // left.
                        sim.desktop().windows[0].className = u"opusapp";
                        sim.desktop().windows[1].children[0].children[0].className = u"_WwG2";
                      },
                      {2}},
        DiscoveryCase{
            "AnyDescendantCanBeTheDocumentWindow",
            1,
            [](WordSim& sim) {
              // The new first child has no children, so a search that followed only the first
              // child at each level would miss the document window behind it.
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

// Reaching an instance goes into the word processor's process like any call: a hang there gives
// the job up after the call limit, and its caller hears "busy", also a job that writes, which
// has changed nothing yet. Once the hung step has come back the next job reaches it again.
class HungConnectionTest : public test::JobFixture,
                           public testing::WithParamInterface<const char16_t*> {
protected:
  // Runs `job` on `worker` with a step hung; answers what its caller heard.
  std::string hungAnswer(ComWorker& worker, int stepCall, std::function<std::string()> job,
                         std::string givenUp) {
    // `stepCall` says which call of the step hangs, counted over the whole life of the simulation
    // and not from this line.
    sim.rules().hangCall(GetParam(), stepCall);
    auto answer = std::async(std::launch::async, [&worker, job, givenUp] {
      return worker.runOnComThread([job] { return job(); }, givenUp);
    });
    // Without the watch the caller would wait for as long as the step hangs.
    const bool inTime = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The step has to be let go before the answer is fetched. If the call limit had failed, get()
    // would otherwise block for good and the test would never report it.
    sim.rules().releaseHungCalls();
    EXPECT_TRUE(inTime) << "the caller waited past the call limit";
    std::string heard = answer.get();
    EXPECT_TRUE(workerTakesJobsAgain(worker));
    return heard;
  }
};

TEST_P(HungConnectionTest, AHangWhileConnectingAnswersBusy) {
  wordsim::ApplicationModel& instance = sim.addInstance();
  const wordsim::DocumentModel& letter = test::addGapLetter(instance);
  // Makes the instance the active object as well as the owner of a window, so that the lookup
  // steps have something to lead to.
  sim.desktop().activeInstance = sim.instances()[0];
  ComWorkerOptions options;
  // Far below the 10 seconds that hungAnswer waits, so a slow machine is not mistaken for a
  // missing call limit.
  options.callLimit = std::chrono::milliseconds(200);
  ComWorker worker(options);

  EXPECT_EQ(hungAnswer(
                worker, 1, [this] { return listOpenDocsJob(context); }, ComWorker::busyAnswer()),
            ComWorker::busyAnswer());
  const std::string fill = test::fillRequest(test::kTwoFills, test::kLetterHighlights);
  const std::u16string step = GetParam();
  const std::vector<wordsim::CallRecord> before = sim.rules().calls();
  // The first job has already called the step, so the next call's number is one more than the
  // calls recorded so far: after two calls the third one has to hang.
  const int nextStep = 1 + static_cast<int>(std::count_if(before.begin(), before.end(),
                                                          [&](const wordsim::CallRecord& call) {
                                                            return call.member == step;
                                                          }));
  // The job is handed the answer for a fill with an unknown outcome, yet the caller must hear
  // busy: the hang came while connecting, before anything could be written.
  EXPECT_EQ(hungAnswer(
                worker, nextStep, [this, fill] { return fillHighlightsJob(context, fill); },
                givenUpAnswer(GivenUp::unknownFill)),
            ComWorker::busyAnswer());
  EXPECT_EQ(letter.story(), test::kLetter) << "nothing was written";
  EXPECT_NE(worker.runOnComThread([this] { return listOpenDocsJob(context); }),
            ComWorker::busyAnswer());
}

INSTANTIATE_TEST_SUITE_P(Steps, HungConnectionTest,
                         testing::Values(u"AccessibleObjectFromWindow", u"QueryInterface",
                                         u"GetActiveObject"),
                         [](const auto& info) {
                           // The step names are plain ASCII, so they can be narrowed character by
                           // character, and they hold only letters, as GoogleTest needs for test
                           // names.
                           const std::u16string_view name = info.param;
                           return std::string(name.begin(), name.end());
                         });

}  // namespace
}  // namespace docfill
