// The library's late-bound calls through its dispatch adapter, against dispatch objects of
// ours over the simulated word processor: real variants, strings and conversions of the
// platform on the way.
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/dispatch/automation_calls.h"
#include "native/docfill/dispatch/com_automation_object.h"
#include "native/docfill/worker/com_worker.h"
#include "native/wordsim/word_sim.h"
#include "tests/docfill/windows/checks.h"
#include "tests/docfill/windows/sim_dispatch.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace docfill::wintest {
namespace {

using namespace std::chrono_literals;
using wordsim::CallRules;

// How long a released call may take to come back, even on a loaded machine.
constexpr auto kLateCallLimit = 30s;

// A simulation with one open document, whose application object is reached through two wrappers:
// the simulation's object as a dispatch interface, and that as the library's automation object.
// The pause callback captures this, so a Setup must stay where it was built. It does not reset the
// simulation when it ends; the next Setup or checkDispatchAdapter does.
struct Setup {
  Setup() {
    sim.reset();
    instance = &sim.addInstance();
    document = &instance->addDocument(u"Brief.docx", u"C:\\Briefe");
    document->append(u"0123456789abcdefghijKLMNOP");
    application = ComAutomationObject::wrap(SimDispatch::wrap(sim.applicationObject(*instance)));
  }
  // The result codes are dropped here, so a failure shows only in the checks that use the returned
  // object. The collection counts from 1.
  ObjectRef firstDocument() {
    ObjectRef documents;
    ObjectRef item;
    calls.getObjectProperty(application.get(), u"Documents", documents);
    calls.getItem(documents.get(), 1, item);
    return item;
  }

  wordsim::WordSim& sim = wordsim::WordSim::instance();
  wordsim::ApplicationModel* instance = nullptr;
  wordsim::DocumentModel* document = nullptr;
  std::vector<std::chrono::milliseconds> sleeps;
  AutomationCalls calls{[this](std::chrono::milliseconds pause) { sleeps.push_back(pause); }};
  ObjectRef application;
};

// Calls 1 and 2 of Name report busy and the third gets through, which costs pauses of 100 and 200
// ms. The pauses are only recorded, so the check takes no real time.
void checkBusyRetries(Checks& checks) {
  Setup setup;
  ObjectRef doc = setup.firstDocument();
  setup.sim.rules().failCall(u"Name", 1, hresult::kServerCallRetryLater, 2);
  std::u16string name;
  CHECK(checks, setup.calls.getStringProperty(doc.get(), u"Name", name) == hresult::kOk);
  CHECK(checks, name == u"Brief.docx");
  CHECK(checks, (setup.sleeps == std::vector{100ms, 200ms}));

  setup.sleeps.clear();
  // This time the busy state never ends: after three pauses, 600 ms in all, the caller gets the
  // busy code itself.
  setup.sim.rules().failCall(u"Path", 1, hresult::kServerCallRetryLater,
                             CallRules::kEveryLaterCall);
  std::u16string path = u"kept";
  const HResult busy = setup.calls.getStringProperty(doc.get(), u"Path", path);
  CHECK(checks, busy == hresult::kServerCallRetryLater);
  // A failed read leaves the caller's string as it was.
  CHECK(checks, path == u"kept");
  CHECK(checks, (setup.sleeps == std::vector{100ms, 200ms, 300ms}));
  // The answer writes the result code as a signed 32-bit number: 0x8001010A becomes -2147417846.
  CHECK(
      checks,
      makeComErrorAnswer("read_enumerate_documents", busy) ==
          R"({"ok":false,"error":"busy","stage":"read_enumerate_documents","hresult":-2147417846})");
}

void checkConversionsAndArguments(Checks& checks) {
  Setup setup;
  AutomationCalls& calls = setup.calls;
  ObjectRef doc = setup.firstDocument();

  // The integer 1 in place of a boolean must be converted to true, not refused.
  setup.sim.rules().answerCall(u"ReadOnly", 1, AutomationValue(std::int32_t{1}));
  bool readOnly = false;
  CHECK(checks,
        calls.getBoolProperty(doc.get(), u"ReadOnly", readOnly) == hresult::kOk && readOnly);

  ObjectRef content;
  CHECK(checks, calls.getObjectProperty(doc.get(), u"Content", content) == hresult::kOk);
  AutomationObject* kept = content.get();
  // Rules count the calls of a name since the last reset. The read above was the first of Content,
  // so this one answers the next. An empty object reference must count as a type mismatch and
  // leave the reference already held in place.
  setup.sim.rules().answerCall(u"Content", 2, AutomationValue(ObjectRef()));
  CHECK(checks, calls.getObjectProperty(doc.get(), u"Content", content) == hresult::kTypeMismatch);
  CHECK(checks, content.get() == kept);

  ObjectRef range;
  CHECK(checks, calls.getRange(doc.get(), 10, 20, range) == hresult::kOk);
  const wordsim::CallRecord rangeCall = setup.sim.rules().calls().back();
  // Dispatch calls carry their arguments last to first, so the end, 20, is at index 0 although
  // getRange takes the start first.
  CHECK(checks, rangeCall.arguments.size() == 2 && rangeCall.arguments[0].int32() == 20);
  std::u16string text;
  CHECK(checks, calls.getStringProperty(range.get(), u"Text", text) == hresult::kOk);
  // The end is exclusive: 10 to 20 covers the ten characters at positions 10 to 19.
  CHECK(checks, text == u"abcdefghij");
  CHECK(checks, calls.setLongProperty(range.get(), u"HighlightColorIndex", wordsim::kYellow) ==
                    hresult::kOk);
  CHECK(checks, setup.document->formatAt(10).highlight == wordsim::kYellow);
  CHECK(checks, calls.setStringProperty(range.get(), u"Text", u"") == hresult::kOk);
  // Writing an empty text deletes the range. The story keeps its closing paragraph mark, the \r.
  CHECK(checks, setup.document->story() == u"0123456789KLMNOP\r");

  // The length is given because the constructor would otherwise stop at the NUL. Platform strings
  // store their length, so all three characters must come back.
  const std::u16string withNul(u"a\0b", 3);
  setup.sim.rules().answerCall(u"Name", 1, AutomationValue(withNul));
  std::u16string name;
  CHECK(checks,
        calls.getStringProperty(doc.get(), u"Name", name) == hresult::kOk && name == withNul);

  CHECK(checks,
        calls.setBoolProperty(setup.application.get(), u"ScreenUpdating", false) == hresult::kOk);
  CHECK(checks, !setup.instance->screenUpdating);

  std::int32_t number = 0;
  CHECK(checks, calls.getLongProperty(doc.get(), u"NoSuchMember", number) == hresult::kUnknownName);
  // A null object gives an error code, not a crash.
  CHECK(checks, calls.getLongProperty(nullptr, u"Count", number) == hresult::kPointer);
}

// The given-up thread goes on with its call once released, so its job owns what it uses and
// signals when it has let go of the simulation's objects: only then may they be freed.
void checkAHungCallOnTheWorker(Checks& checks) {
  Setup setup;
  ComWorkerOptions options;
  // Short, so that the hung call is given up quickly.
  options.callLimit = 50ms;
  ComWorker worker(options);
  setup.sim.rules().hangCall(u"Name", 1);
  auto lateCallDone = std::make_shared<std::promise<bool>>();
  std::future<bool> lateCall = lateCallDone->get_future();
  // The job uses its own AutomationCalls, not the one in setup, whose callback writes to a vector
  // that belongs to this thread. It is mutable because it must reset the document reference it
  // owns.
  const std::string hung =
      worker.runOnComThread([doc = setup.firstDocument(), lateCallDone]() mutable {
        std::u16string name;
        const bool named =
            AutomationCalls().getStringProperty(doc.get(), u"Name", name) == hresult::kOk &&
            name == u"Brief.docx";
        doc.reset();
        lateCallDone->set_value(named);
        return std::string("late");
      });
  CHECK(checks, hung == makeErrorAnswer("busy"));
  // The one thread is still held by the given-up job: nothing else runs meanwhile.
  CHECK(checks,
        worker.runOnComThread([] { return std::string("next"); }) == makeErrorAnswer("busy"));
  setup.sim.rules().releaseHungCalls();
  CHECK(checks, lateCall.wait_for(kLateCallLimit) == std::future_status::ready && lateCall.get());
  // The promise is set before the job has returned, so the worker may still be busy for a moment.
  // The loop asks again until the thread is free or the limit has passed.
  std::string next = makeErrorAnswer("busy");
  const auto until = std::chrono::steady_clock::now() + kLateCallLimit;
  while (next == makeErrorAnswer("busy") && std::chrono::steady_clock::now() < until)
    next = worker.runOnComThread([] { return std::string("next"); });
  CHECK(checks, next == "next");
}

}  // namespace

void checkDispatchAdapter(Checks& checks) {
  checks.section("late-bound calls through the dispatch adapter");
  checkBusyRetries(checks);
  checkConversionsAndArguments(checks);
  checkAHungCallOnTheWorker(checks);
  // Each Setup is gone by now, but the last simulation still stands. It must be reset before the
  // two counts can reach zero.
  wordsim::WordSim::instance().reset();
  CHECK(checks, SimDispatch::liveCount() == 0);
  CHECK(checks, wordsim::WordSim::liveObjects() == 0);
}

}  // namespace docfill::wintest
