// The highlight fill against the simulated word processor.
#include "native/docfill/exports/request_frame.h"
#include "native/docfill/highlights/stretch_fingerprint.h"
#include "native/docfill/worker/com_worker.h"
#include "tests/docfill/job_fixture.h"

#include <functional>
#include <future>
#include <thread>

namespace docfill {
namespace {

using test::fillAnswer;
using test::fillRequest;
using test::kFilled;
using test::kHalfFilled;
using test::kLetter;
using test::kLetterHighlights;
using test::kTwoFills;
using test::kYellowPart;
using wordsim::CallRules;

// Opens one instance with the gap letter, whose three highlights are "Name", "folgt" and "Wert",
// counted from 0. Both pointers lead into the simulator, so a test that resets it must set them
// again before using them.
class FillJobTest : public test::JobFixture {
protected:
  void SetUp() override {
    JobFixture::SetUp();
    instance = &sim.addInstance();
    letter = &test::addGapLetter(*instance);
  }
  std::string fill(std::string_view request) { return fillHighlightsJob(context, request); }
  int yellowCharacters() const {
    int count = 0;
    for (std::int32_t i = 0; i < letter->length(); ++i) {
      // The comparison adds 1 for a yellow character and 0 for another.
      count += letter->formatAt(i).highlight == wordsim::kYellow;
    }
    return count;
  }
  // Gives one entry per call, so the size is the number of calls and empty means that the member
  // was never called.
  std::vector<std::u16string> callsOf(std::u16string_view member) const {
    std::vector<std::u16string> found;
    for (const wordsim::CallRecord& call : sim.rules().calls()) {
      if (call.member == member) found.push_back(call.member);
    }
    return found;
  }

  wordsim::ApplicationModel* instance = nullptr;
  wordsim::DocumentModel* letter = nullptr;
};

TEST_F(FillJobTest, WritesTheValuesFromTheEndClearsTheirHighlightsAndMakesOneUndoStep) {
  EXPECT_EQ(fill(fillRequest(kTwoFills, kLetterHighlights)), fillAnswer("sent", "1,3"));
  EXPECT_EQ(letter->story(), kFilled);
  EXPECT_EQ(yellowCharacters(), 5) << "only \"folgt\" is still highlighted";
  EXPECT_EQ(letter->undoNames(), std::vector<std::u16string>{u"Tirva KI-Bef\u00FCllung"});
  EXPECT_TRUE(instance->screenUpdating);
  std::vector<std::int32_t> rangeStarts;
  for (const wordsim::CallRecord& call : sim.rules().calls()) {
    // Automation passes arguments in reverse order, so of Range(start, end) the start is at index
    // 1.
    if (call.member == u"Range") rangeStarts.push_back(call.arguments[1].int32());
  }
  // The later gap is written first. A value of another length moves everything behind it, so
  // writing at 13 first would make the position 44, found by the scan, wrong.
  EXPECT_EQ(rangeStarts, (std::vector<std::int32_t>{44, 13}));
  ASSERT_TRUE(letter->undo(1));
  EXPECT_EQ(letter->story(), kLetter) << "one undo takes the whole fill back";
  // The characters of "Name", "folgt" and "Wert": the undo brings back the highlights as well as
  // the text.
  EXPECT_EQ(yellowCharacters(), 4 + 5 + 4);
}

// A fault to arrange in the simulator and what has to be left afterwards. The defaults describe a
// word processor in working order, with its screen on and no record open, so a case names a flag
// only where the fault itself prevents that.
struct OutcomeCase {
  const char* name;
  std::function<void(CallRules&)> arrange;
  std::string answer;
  std::u16string_view story;
  bool screenUpdating = true;
  bool recordEnded = true;  // in the word processor's view
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.name;
}

class FillOutcomeTest : public FillJobTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(FillOutcomeTest, Answers) {
  GetParam().arrange(sim.rules());
  EXPECT_EQ(fill(fillRequest(kTwoFills, kLetterHighlights)), GetParam().answer);
  EXPECT_EQ(letter->story(), GetParam().story);
  // Checked apart from the answer, because a fill that fails must still give the user a screen
  // that updates.
  EXPECT_EQ(instance->screenUpdating, GetParam().screenUpdating);
  EXPECT_EQ(!instance->customRecord(), GetParam().recordEnded) << "a started record is ended";
}

// The scan sets the search text and reads the text and the colour of the three highlights
// first: the writes' "Text" puts are the 5th and 6th calls of "Text", their colour puts the
// 4th and 5th of "HighlightColorIndex".
INSTANTIATE_TEST_SUITE_P(
    Failures, FillOutcomeTest,
    testing::Values(
        OutcomeCase{"EveryWriteMade", [](CallRules&) {}, fillAnswer("sent", "1,3"), kFilled},
        OutcomeCase{"TheSecondWriteFails",
                    [](CallRules& rules) { rules.failCall(u"Text", 6, hresult::kFail); },
                    fillAnswer("rolled_back"), kLetter},
        OutcomeCase{
            "ClearingTheFirstHighlightFails",
            [](CallRules& rules) { rules.failCall(u"HighlightColorIndex", 4, hresult::kFail); },
            fillAnswer("rolled_back"), kLetter},
        OutcomeCase{"EndingTheRecordFails",
                    [](CallRules& rules) { rules.failCall(u"EndCustomRecord", 1, hresult::kFail); },
                    fillAnswer("rolled_back"), kLetter, true, false},
        OutcomeCase{
            "TheFirstWriteFails",
            [](CallRules& rules) { rules.failCall(u"Text", 5, hresult::kFail); },
            R"({"ok":false,"error":"com_error","stage":"start_or_write","hresult":-2147467259})",
            kLetter},
        OutcomeCase{
            "TheFirstRangeStaysBusy",
            [](CallRules& rules) { rules.failCall(u"Range", 1, hresult::kCallRejected, 3); },
            R"({"ok":false,"error":"busy","stage":"start_or_write","hresult":-2147418111})",
            kLetter},
        OutcomeCase{
            "StartingTheRecordFails",
            [](CallRules& rules) {
              // No value has been written at this point, so the answer is an error with its code
              // and the stage start_or_write, as for a failing first write. The outcome
              // rolled_back appears once a value has gone in and was taken back.
              rules.failCall(u"StartCustomRecord", 1, hresult::kInvalidArgument);
            },
            R"({"ok":false,"error":"com_error","stage":"start_or_write","hresult":-2147024809})",
            kLetter},
        OutcomeCase{
            "TheUndoRecordCannotBeRead",
            [](CallRules& rules) { rules.failCall(u"UndoRecord", 1, hresult::kFail); },
            R"({"ok":false,"error":"com_error","stage":"undo_record","hresult":-2147467259})",
            kLetter},
        OutcomeCase{
            "ScreenUpdatingCannotBeSwitchedOff",
            [](CallRules& rules) { rules.failCall(u"ScreenUpdating", 1, hresult::kFail); },
            R"({"ok":false,"error":"com_error","stage":"start_or_write","hresult":-2147467259})",
            kLetter},
        OutcomeCase{"ScreenUpdatingCannotBeSwitchedBackOnAfterTheWrites",
                    [](CallRules& rules) { rules.failCall(u"ScreenUpdating", 2, hresult::kFail); },
                    fillAnswer("unknown"), kFilled, false},
        OutcomeCase{"TheUndoFails",
                    [](CallRules& rules) {
                      // The sixth call writes the second value, "Name" at 13. The value at 44 is
                      // already in by then.
                      rules.failCall(u"Text", 6, hresult::kFail);
                      // Without the undo that first value stays, which is the half-filled story.
                      // The job can no longer vouch for the letter's state and answers unknown.
                      rules.failCall(u"Undo", 1, hresult::kFail);
                    },
                    fillAnswer("unknown"), kHalfFilled},
        OutcomeCase{"TheCountAfterTheUndoDiffers",
                    [](CallRules& rules) {
                      rules.failCall(u"Text", 6, hresult::kFail);
                      // Calls 1 to 3 are the scan's reads and call 4 clears the first written gap.
                      // The second write fails before its own clearing, so call 5 is the first
                      // colour read of the scan after the undo. With the answer 4 that highlight
                      // does not count, and two are found instead of three. The letter is in fact
                      // restored, but the check cannot confirm it.
                      rules.answerCall(u"HighlightColorIndex", 5, AutomationValue(std::int32_t{4}));
                    },
                    fillAnswer("unknown"), kLetter},
        OutcomeCase{"TheScanAfterTheUndoFails",
                    [](CallRules& rules) {
                      rules.failCall(u"Text", 6, hresult::kFail);
                      // The first call of "Content" belongs to the scan before the writes, the
                      // second to the one that checks the undo. If that check cannot run, the
                      // answer is unknown, even though the undo worked.
                      rules.failCall(u"Content", 2, hresult::kFail);
                    },
                    fillAnswer("unknown"), kLetter},
        OutcomeCase{"ScreenUpdatingCannotBeSwitchedBackOnAfterTheUndo",
                    [](CallRules& rules) {
                      rules.failCall(u"Text", 6, hresult::kFail);
                      // The first call switches the screen updating off, the second switches it
                      // back on. The text is restored here, but a screen left frozen outweighs
                      // that, so the answer is unknown and not rolled_back.
                      rules.failCall(u"ScreenUpdating", 2, hresult::kFail);
                    },
                    fillAnswer("unknown"), kLetter, false},
        OutcomeCase{"ScreenUpdatingCannotBeSwitchedBackOnAfterAFailedStart",
                    [](CallRules& rules) {
                      rules.failCall(u"StartCustomRecord", 1, hresult::kFail);
                      // Nothing was written, yet the answer is unknown instead of the start's own
                      // error, because the screen stays switched off.
                      rules.failCall(u"ScreenUpdating", 2, hresult::kFail);
                    },
                    fillAnswer("unknown"), kLetter, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FillJobTest, AFailedStartEndsNoRecordAndUndoesNothing) {
  sim.rules().failCall(u"StartCustomRecord", 1, hresult::kFail);
  fill(fillRequest(kTwoFills, kLetterHighlights));
  EXPECT_TRUE(callsOf(u"EndCustomRecord").empty());
  // The fill has made no step of its own, so an undo here would take back the last thing the user
  // did.
  EXPECT_TRUE(callsOf(u"Undo").empty());
}

TEST_F(FillJobTest, AnEmptyFillListProbesTheFingerprintWithoutTouchingTheDocument) {
  EXPECT_EQ(fill(fillRequest({}, kLetterHighlights)), fillAnswer("no_fills"));
  // With a fingerprint that does not match, the answer carries the one computed from the
  // highlights in the letter, so a caller can learn it without writing anything.
  EXPECT_EQ(
      fill(fillRequest({}, {u"Name", u"folgt"})),
      R"({"ok":false,"error":"fingerprint_mismatch","stage":"source_hash","actual_fingerprint":")" +
          stretchFingerprint(kLetterHighlights) + "\"}");
  EXPECT_TRUE(callsOf(u"UndoRecord").empty());
  EXPECT_TRUE(callsOf(u"ScreenUpdating").empty());
  EXPECT_EQ(letter->story(), kLetter);
}

TEST_F(FillJobTest, ChecksEachFillAgainstItsHighlight) {
  // Each row holds the gap ordinal, the highlight's index, the expected text and the value. Gap 5
  // takes highlight 0, so gap 6 is a duplicate. Gap 7 is refused for its text and leaves highlight
  // 1 free for the first gap 9. Index 3 lies beyond the three highlights. For gap 10 the wrong
  // text is reported, although its highlight is taken too. The second gap 9 shows that an ordinal
  // may occur twice.
  const std::string answer = fill(fillRequest({{5, 0, "NAME", "A"},
                                               {6, 0, "Name", "B"},
                                               {7, 1, "falsch", "C"},
                                               {8, 3, "Name", "D"},
                                               {9, 1, "Folgt", "E"},
                                               {10, 0, "falsch", "F"},
                                               {9, 2, "Wert", ""}},
                                              kLetterHighlights));
  EXPECT_EQ(answer, fillAnswer("sent", "5,9,9",
                               R"({"gap_ordinal":6,"reason":"duplicate_target"},)"
                               R"({"gap_ordinal":7,"reason":"text_mismatch"},)"
                               R"({"gap_ordinal":8,"reason":"already_filled_or_unhighlighted"},)"
                               R"({"gap_ordinal":10,"reason":"text_mismatch"})"));
  // The empty value is a real write: it removes "Wert" and leaves the blank and the full stop
  // around it.
  EXPECT_EQ(letter->story(), u"Sehr geehrte A, der Befund E. Gr\u00F6\u00DFe: .\r");
}

TEST_F(FillJobTest, TextsCountAsEqualInTheirComparisonForm) {
  // Letter case and outer whitespace do not count, neither in a fill's text nor in the stretches
  // behind the fingerprint. The doubled backslash puts the JSON escape \t into the request, which
  // becomes a tab when it is parsed.
  EXPECT_EQ(fill(fillRequest({{1, 2, "  WERT ", "x"}, {2, 0, "name\\t", "y"}},
                             {u" name", u"FOLGT", u"wert\r\n"})),
            fillAnswer("sent", "1,2"));
}

TEST_F(FillJobTest, WithTheTemplatesStretchesOrdinalsCountThem) {
  // The template had four stretches, the letter has three highlights left. Indexes now count the
  // template's: 3 means "Wert", although it is the letter's third highlight, and 0 means "Anrede",
  // which is no longer highlighted and is therefore skipped.
  const std::vector<std::u16string> stretches{u"Anrede", u"Name", u"folgt", u"Wert"};
  const std::string more = R"("source_stretches":["Anrede","Name","folgt","Wert"],)";
  EXPECT_EQ(
      fill(fillRequest({{1, 0, "Anrede", "Frau"}, {2, 3, "Wert", "12 cm"}}, stretches, more)),
      fillAnswer("sent", "2", R"({"gap_ordinal":1,"reason":"already_filled_or_unhighlighted"})"));
  EXPECT_EQ(letter->story(), kHalfFilled);
}

TEST_F(FillJobTest, RepeatedStretchesThatCannotBePlacedFailTheCoverage) {
  wordsim::DocumentModel& document =
      test::addLetter(*instance, u"Wiederholt.docx", u"",
                      {{u"x", kYellowPart}, {u" und ", {}}, {u"y", kYellowPart}});
  // The letter still has one of the two "x", and nothing tells which one it is. Only "y" can be
  // placed, so 1 of 3 stretches survives and the job refuses, even with a matching fingerprint and
  // an empty list of fills.
  std::string request = fillRequest({}, {u"x", u"x", u"y"}, R"("source_stretches":["x","x","y"],)");
  // fillRequest names Brief.docx, the fixture's letter; the 10 is the length of that name.
  request.replace(request.find("Brief.docx"), 10, "Wiederholt.docx");
  EXPECT_EQ(
      fill(request),
      R"({"ok":false,"error":"fingerprint_mismatch","stage":"current_coverage","surviving":1,"expected":3})");
  EXPECT_EQ(document.story(), u"x und y\r");
}

TEST_F(FillJobTest, WithoutClearingTheHighlightStays) {
  EXPECT_EQ(fill(fillRequest({{1, 1, "folgt", "liegt bei"}}, kLetterHighlights,
                             R"("clear_highlight":false,)")),
            fillAnswer("sent", "1"));
  EXPECT_EQ(callsOf(u"HighlightColorIndex").size(), 3u) << "only the scan's reads";
  // The nine characters of "liegt bei" take over the highlight of "folgt": 17 yellow characters
  // instead of 13.
  EXPECT_EQ(yellowCharacters(), 4 + 9 + 4);
}

// A state of the document or a fault that has to stop the fill before its first change, with the
// answer it leads to.
struct RefusalCase {
  const char* name;
  std::function<void(wordsim::ApplicationModel&, wordsim::DocumentModel&, CallRules&)> arrange;
  std::string answer;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class FillRefusalTest : public FillJobTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(FillRefusalTest, LeavesTheDocumentAlone) {
  GetParam().arrange(*instance, *letter, sim.rules());
  EXPECT_EQ(fill(fillRequest(kTwoFills, kLetterHighlights)), GetParam().answer);
  EXPECT_EQ(letter->story(), kLetter);
  // The screen is switched off just before the writes, so no call of this member shows that the
  // job stopped earlier.
  EXPECT_TRUE(callsOf(u"ScreenUpdating").empty());
}

using wordsim::ApplicationModel;
using wordsim::DocumentModel;

INSTANTIATE_TEST_SUITE_P(
    Documents, FillRefusalTest,
    testing::Values(
        RefusalCase{"NoSuchDocument",
                    [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                      // The name differs in one capital letter, which is enough for the document
                      // not to be found.
                      letter.name = u"brief.docx";
                    },
                    R"({"ok":false,"error":"doc_not_found"})"},
        RefusalCase{"ProtectedView",
                    [](ApplicationModel& instance, DocumentModel& letter, CallRules&) {
                      // The letter gives up its name, so that the only Brief.docx is the one in
                      // protected view.
                      letter.name = u"Entwurf.docx";
                      instance.addProtectedViewDocument(u"Brief.docx", u"");
                    },
                    R"({"ok":false,"error":"protected_view"})"},
        RefusalCase{
            "ReadOnly",
            [](ApplicationModel&, DocumentModel& letter, CallRules&) { letter.readOnly = true; },
            R"({"ok":false,"error":"read_only"})"},
        RefusalCase{"ProtectedAndTracking",
                    [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                      // Both obstacles are set and the answer names the protection, so that one
                      // takes precedence over the tracking of changes.
                      letter.protectionType = 2;
                      letter.trackRevisions = true;
                    },
                    R"({"ok":false,"error":"protected"})"},
        RefusalCase{"TrackingRevisions",
                    [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                      letter.trackRevisions = true;
                    },
                    R"({"ok":false,"error":"track_revisions"})"},
        RefusalCase{
            "ProtectionStaysBusy",
            [](ApplicationModel&, DocumentModel&, CallRules& rules) {
              // Three failures use up the tries, so the busy code reaches the answer. A single one
              // would be retried and go unnoticed.
              rules.failCall(u"ProtectionType", 1, hresult::kServerCallRetryLater, 3);
            },
            R"({"ok":false,"error":"busy","stage":"document_preflight","hresult":-2147417846})"},
        RefusalCase{
            "TrackingCannotBeRead",
            [](ApplicationModel&, DocumentModel&, CallRules& rules) {
              rules.failCall(u"TrackRevisions", 1, hresult::kFail);
            },
            R"({"ok":false,"error":"com_error","stage":"document_preflight","hresult":-2147467259})"},
        RefusalCase{
            "DocumentsCannotBeListed",
            [](ApplicationModel&, DocumentModel&, CallRules& rules) {
              rules.failCall(u"Documents", 1, hresult::kFail);
            },
            R"({"ok":false,"error":"com_error","stage":"fill_enumerate_documents","hresult":-2147467259})"},
        RefusalCase{"TheSearchStaysBusy",
                    [](ApplicationModel&, DocumentModel&, CallRules& rules) {
                      // A search that stays busy answers busy, without a stage.
                      rules.failCall(u"Execute", 1, hresult::kCallRejected, 3);
                    },
                    R"({"ok":false,"error":"busy"})"},
        RefusalCase{"TheSearchCannotBeSetUp",
                    [](ApplicationModel&, DocumentModel&, CallRules& rules) {
                      // The same code as in the case above, but met while the search is being set
                      // up: there the answer is highlight_scan_failed, whatever the code.
                      rules.failCall(u"Forward", 1, hresult::kCallRejected, 3);
                    },
                    R"({"ok":false,"error":"highlight_scan_failed"})"},
        RefusalCase{
            "AGapWasFilledByHand",
            [](ApplicationModel&, DocumentModel& letter, CallRules&) {
              // Positions 13 to 17, the end not included, are the four letters of "Name". Without
              // its highlight the scan finds two stretches, and their fingerprint differs from the
              // one the request expects.
              letter.reformat(13, 17, [](wordsim::CharFormat& f) { f.highlight = 0; });
            },
            R"({"ok":false,"error":"fingerprint_mismatch","stage":"source_hash","actual_fingerprint":")" +
                stretchFingerprint({u"folgt", u"Wert"}) + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fill whose second value hangs on its way in: its caller hears that the letter's state is
// unknown; once the write has come back the given-up job writes nothing more, ends its undo
// record, takes the partial fill back with one undo and switches the screen on again, so the
// letter is as it was and the word processor is usable.
TEST_F(FillJobTest, AGivenUpFillStillEndsItsRecordUndoesItAndSwitchesTheScreenOn) {
  using namespace std::chrono_literals;
  ComWorkerOptions options;
  options.callLimit = 1s;  // only the held call outlasts it, also on a slow machine
  ComWorker worker(options);
  const std::string request = fillRequest(kTwoFills, kLetterHighlights);
  // The second value's write, counted among the calls of "Text" (the scan reads come first),
  // as a fill that goes through makes them; then the letter afresh.
  ASSERT_EQ(fill(request), fillAnswer("sent", "1,3"));
  int textCalls = 0;
  int writes = 0;
  for (const wordsim::CallRecord& call : sim.rules().calls()) {
    if (call.member != u"Text") continue;
    ++textCalls;
    if (call.kind == CallKind::propertyPut && ++writes == 2) break;
  }
  ASSERT_EQ(writes, 2);
  // The trial fill has changed the letter, so the simulator is set up again. Both pointers led
  // into its old content and have to be set anew.
  sim.reset();
  instance = &sim.addInstance();
  letter = &test::addGapLetter(*instance);
  sim.rules().hangCall(u"Text", textCalls);
  // runOnComThread blocks its caller until there is an answer, so it runs on a thread of its own
  // and leaves this one free to release the hung call.
  auto filling = std::async(std::launch::async, [&] {
    return worker.runOnComThread([&] { return fill(request); },
                                 givenUpAnswer(GivenUp::unknownFill));
  });
  // The result is only noted here and asserted after the release. A failed ASSERT returns at once,
  // and the destructor of a future from std::async waits for its thread, which could still be
  // stuck behind the hung call.
  const bool answered = filling.wait_for(20s) == std::future_status::ready;
  // Taken while the call still hangs. That call is already in the record, so the members listed
  // from here on are those of the clean-up alone.
  const std::size_t callsAtRelease = sim.rules().calls().size();
  EXPECT_FALSE(instance->screenUpdating) << "the hung job has frozen the screen";
  sim.rules().releaseHungCalls();
  ASSERT_TRUE(answered);
  EXPECT_EQ(filling.get(), givenUpAnswer(GivenUp::unknownFill));
  // The job goes on after its caller has been answered. A worker that takes jobs again has
  // finished it, so the checks below do not read the letter while it is still being changed.
  ASSERT_TRUE(workerTakesJobsAgain(worker));

  // The order matters: the record has to be closed before the undo, so that one step takes back
  // the whole fill. The screen comes last, and no further "Text" call means that no other value
  // was written.
  EXPECT_EQ(membersCalledFrom(callsAtRelease),
            (std::vector<std::u16string>{u"EndCustomRecord", u"Undo", u"ScreenUpdating"}));
  EXPECT_EQ(letter->story(), kLetter);
  EXPECT_EQ(yellowCharacters(), 4 + 5 + 4);
  EXPECT_TRUE(instance->screenUpdating);
  EXPECT_FALSE(instance->customRecord());
}

TEST_F(FillJobTest, AMalformedRequestReachesNoWordProcessor) {
  // The document lacks its path, and the answer is malformed_request, where the read job says
  // invalid_param.
  EXPECT_EQ(fill(R"({"doc":{"name":"Brief.docx"},"fills":[],"expected_fingerprint":""})"),
            R"({"ok":false,"error":"malformed_request"})");
  EXPECT_TRUE(sim.rules().calls().empty());
}

TEST_F(FillJobTest, WithoutWordProcessorTheAnswerIsNoWord) {
  // SetUp has opened an instance, which the reset removes again.
  sim.reset();
  EXPECT_EQ(fill(fillRequest(kTwoFills, kLetterHighlights)), R"({"ok":false,"error":"no_word"})");
}

}  // namespace
}  // namespace docfill
