// The jobs on Windows against the simulated word processor, whose objects come through
// dispatch interfaces as the word processor's do: the platform's variants, strings, SHA-256
// and text functions on the way.
#include "native/docfill/dispatch/com_automation_object.h"
#include "native/docfill/jobs/document_jobs.h"
#include "tests/docfill/letter_cases.h"
#include "tests/docfill/section_letter_cases.h"
#include "tests/docfill/windows/checks.h"
#include "tests/docfill/windows/sim_dispatch.h"

#include <vector>

namespace docfill::wintest {
namespace {

// Passes on the result of a search that has already run and wraps its object only on success; on
// failure the caller's object stays untouched. The search fills inner while the arguments are
// evaluated, and inner is read only in here, through the reference, so the order of evaluation
// does not matter.
HResult throughDispatch(HResult found, ObjectRef& inner, ObjectRef& object) {
  if (succeeded(found)) object = ComAutomationObject::wrap(SimDispatch::wrap(std::move(inner)));
  return found;
}

// The simulation's windows; the objects behind them reached through dispatch interfaces.
class DispatchDesktop final : public WordDesktop {
public:
  // Keeps only a reference, so the simulation's desktop must outlive this one.
  explicit DispatchDesktop(WordDesktop& sim) : sim_(sim) {}

  std::vector<Window> topLevelWindows() override { return sim_.topLevelWindows(); }
  void visitDescendants(Window parent, const std::function<bool(Window)>& visit) override {
    sim_.visitDescendants(parent, visit);
  }
  std::optional<std::u16string> className(Window window) override { return sim_.className(window); }
  HResult nativeObject(Window window, ObjectRef& object) override {
    ObjectRef inner;
    return throughDispatch(sim_.nativeObject(window, inner), inner, object);
  }
  HResult activeObject(const char16_t* programId, ObjectRef& object) override {
    ObjectRef inner;
    return throughDispatch(sim_.activeObject(programId, inner), inner, object);
  }

private:
  WordDesktop& sim_;
};

// Resets the simulation at both ends, so a check starts empty and leaves nothing for the counts in
// checkJobs. The context refers to calls, desktop and clock, which is why they are declared before
// it. Each reading of the clock moves it on by a fixed step, so the times a job sees do not depend
// on the machine.
struct JobSetup {
  JobSetup() { sim.reset(); }
  ~JobSetup() { sim.reset(); }

  wordsim::WordSim& sim = wordsim::WordSim::instance();
  std::vector<std::chrono::milliseconds> sleeps;
  AutomationCalls calls{[this](std::chrono::milliseconds pause) { sleeps.push_back(pause); }};
  DispatchDesktop desktop{sim.desktop()};
  std::uint64_t clock = 0;
  JobContext context{calls, desktop, [this] { return clock += test::kJobMilliseconds; }};
};

// The protected document is added first but must be listed after the ordinary one, and as
// read-only. In the answers umlauts stay as UTF-8, while tab, quotes, backslash and the closing
// paragraph mark are escaped.
void checkListAndRead(Checks& checks) {
  JobSetup setup;
  wordsim::ApplicationModel& instance = setup.sim.addInstance();
  instance.addProtectedViewDocument(u"Anhang.docx", u"C:\\Downloads");
  test::addLetter(instance, u"Gr\u00FC\u00DFe.docx", u"C:\\Briefe",
                  {{u"\u00C4rztin\t\"Dr.\"", {}}});
  CHECK(
      checks,
      listOpenDocsJob(setup.context) ==
          R"({"ok":true,"docs":[)"
          R"({"name":"Grüße.docx","path":"C:\\Briefe","read_only":false,"protected_view":false,"instance":0},)"
          R"({"name":"Anhang.docx","path":"C:\\Downloads","read_only":true,"protected_view":true,"instance":0}]})");
  CHECK(checks, readDocJob(setup.context,
                           "Gr\xC3\xBC\xC3\x9F"
                           "e.docx") == R"({"ok":true,"text":"Ärztin\t\"Dr.\"\r"})");
}

void checkFill(Checks& checks) {
  JobSetup setup;
  wordsim::ApplicationModel& instance = setup.sim.addInstance();
  wordsim::DocumentModel& letter = test::addGapLetter(instance);
  const std::string request = test::fillRequest(test::kTwoFills, test::kLetterHighlights);
  CHECK(checks, fillHighlightsJob(setup.context, request) == test::fillAnswer("sent", "1,3"));
  CHECK(checks, letter.story() == test::kFilled);
  // Both writes must form a single undo entry under this name, so that the user can take the whole
  // fill back in one step.
  CHECK(checks, letter.undoNames() == std::vector<std::u16string>{u"Tirva KI-Bef\u00FCllung"});
  CHECK(checks, instance.screenUpdating);
  // This undo is also the setup for the second run, which sends the same request and needs the
  // original letter.
  CHECK(checks, letter.undo(1) && letter.story() == test::kLetter);

  // The second write fails: one undo takes the first back.
  setup.sim.rules().failCall(u"Text", 12, hresult::kFail);
  CHECK(checks, fillHighlightsJob(setup.context, request) == test::fillAnswer("rolled_back"));
  CHECK(checks, letter.story() == test::kLetter);
  // Screen updating must be on again after a rollback too, not just after a success.
  CHECK(checks, instance.screenUpdating);
}

// The section replacement switches hidden text on and reads and puts font flags: booleans and
// the word processor's true (-1) as the platform's variants.
void checkSections(Checks& checks) {
  JobSetup setup;
  wordsim::ApplicationModel& instance = setup.sim.addInstance();
  wordsim::DocumentModel& letter = test::addSectionLetter(instance);
  // The answer names the replaced sections; the text and the bold stretches are then compared
  // separately, since correct text could still carry wrong formatting.
  CHECK(checks, replaceSectionsJob(setup.context, test::sectionRequest()) ==
                    test::sectionsAnswer("sent", R"("anamnese","befund")"));
  CHECK(checks, test::paragraphsOf(letter) == test::kReplacedLetterParagraphs);
  CHECK(checks, test::boldStretchesOf(letter) == test::kReplacedLetterBold);
  // One undo must restore every paragraph. The failing run below starts from this restored letter.
  CHECK(checks, letter.undo(1) && test::paragraphsOf(letter) == test::kSectionLetterParagraphs);

  // The history's first delete fails (the 6th of the two runs): the findings are undone.
  setup.sim.rules().failCall(u"Delete", 6, hresult::kFail);
  CHECK(checks, replaceSectionsJob(setup.context, test::sectionRequest()) ==
                    test::sectionsAnswer("rolled_back"));
  CHECK(checks, test::paragraphsOf(letter) == test::kSectionLetterParagraphs);
  CHECK(checks, instance.screenUpdating);
}

}  // namespace

void checkJobs(Checks& checks) {
  checks.section("jobs through dispatch interfaces");
  // A known result for the fingerprint, checked without any document, so that a fault in the
  // hashing shows up by itself and not just as a failed job.
  CHECK(checks, stretchFingerprint(test::kExampleStretches) == test::kExampleFingerprint);
  checkListAndRead(checks);
  checkFill(checks);
  checkSections(checks);
  // Every JobSetup has ended and reset the simulation by now, so anything still counted is a
  // reference that was not released.
  CHECK(checks, SimDispatch::liveCount() == 0);
  CHECK(checks, wordsim::WordSim::liveObjects() == 0);
}

}  // namespace docfill::wintest
