/*
 * Runs scanYellowHighlights against a simulated Word and checks the ranges it collects, the number
 * of searches it makes and the result code it returns. A test first puts a letter into the
 * simulator, may then script answers or failures for particular calls through sim.rules(), and
 * finally calls scan(). Scripted calls are picked by member name and running number, so these
 * tests depend on how often and in which order the scan reads each member.
 */
#include "native/docfill/highlights/highlight_scan.h"

#include "native/wordsim/document_objects.h"
#include "tests/docfill/job_fixture.h"

namespace docfill {
namespace {

using test::kYellowPart;
using test::TextPart;

constexpr wordsim::CharFormat kGreenPart{.highlight = 4};

class HighlightScanTest : public test::JobFixture {
protected:
  void open(std::initializer_list<TextPart> parts) {
    letter = &test::addLetter(sim.addInstance(), u"Brief.docx", u"", parts);
  }
  // Scans the first document of the first instance, so a test must add its letter before calling
  // this. The result goes into `highlights`, which the fixture itself does not empty between
  // scans.
  HResult scan() {
    ObjectRef document = wordsim::makeDocumentObject(sim.instances()[0]->documents()[0]);
    return scanYellowHighlights(calls, document.get(), highlights);
  }
  // Counts the recorded Execute calls since the start of the test, scripted ones included, and
  // adds up over several scans.
  int executes() const {
    int count = 0;
    for (const wordsim::CallRecord& call : sim.rules().calls()) count += call.member == u"Execute";
    return count;
  }
  // Turns the ranges into tuples, which GoogleTest can compare and print element by element.
  std::vector<std::tuple<std::int32_t, std::int32_t, std::u16string>> found() const {
    std::vector<std::tuple<std::int32_t, std::int32_t, std::u16string>> list;
    for (const HighlightRange& h : highlights) list.emplace_back(h.start, h.end, h.text);
    return list;
  }

  // Set by open() only; it stays null in tests that add their document themselves.
  wordsim::DocumentModel* letter = nullptr;
  std::vector<HighlightRange> highlights;
};

using Found = std::vector<std::tuple<std::int32_t, std::int32_t, std::u16string>>;

// Even with nothing to find, one search is needed to learn that.
TEST_F(HighlightScanTest, ADocumentWithoutHighlightsHasNone) {
  open({{u"Sehr geehrte Damen und Herren", {}}});
  EXPECT_EQ(scan(), hresult::kOk);
  EXPECT_TRUE(highlights.empty());
  EXPECT_EQ(executes(), 1);
}

TEST_F(HighlightScanTest, ListsTheYellowHighlightsInDocumentOrderAndPassesOverOtherColours) {
  open({{u"Sehr geehrte ", {}},
        {u"Name", kYellowPart},
        {u", ", {}},
        {u"gr\u00FCn", kGreenPart},
        {u" und ", {}},
        {u"Befund  folgt", kYellowPart},
        {u".", {}}});
  EXPECT_EQ(scan(), hresult::kOk);
  // Offsets count from the start of the document and the end is exclusive: "Sehr geehrte " has 13
  // characters, so "Name" is 13 to 17. The green word is passed over but still takes up 19 to 23,
  // and the double space in the second text is kept.
  EXPECT_EQ(found(), (Found{{13, 17, u"Name"}, {28, 41, u"Befund  folgt"}}));
  EXPECT_EQ(letter->story(), u"Sehr geehrte Name, gr\u00FCn und Befund  folgt.\r") << "untouched";
}

TEST_F(HighlightScanTest, AMatchFoundAgainIsSteppedOverOrEndsTheScanAtTheEnd) {
  open({{u"Name", kYellowPart}, {u" x ", {}}, {u"Ort", kYellowPart}});
  // The second search reports the first match once more.
  sim.rules().answerCall(u"Execute", 2, AutomationValue(true));
  // The second match is the second read of Start but the third of End. An additional or dropped
  // read of either member in the scan shifts these numbers and makes the script hit the wrong
  // call.
  sim.rules().answerCall(u"Start", 2, AutomationValue(std::int32_t{0}));
  sim.rules().answerCall(u"End", 3, AutomationValue(std::int32_t{4}));
  EXPECT_EQ(scan(), hresult::kOk);
  EXPECT_EQ(found(), (Found{{0, 4, u"Name"}, {7, 10, u"Ort"}}));
  // Four searches: "Name", "Name" again, "Ort", and one that finds nothing. The repeated match is
  // not listed twice.
  EXPECT_EQ(executes(), 4);
}

TEST_F(HighlightScanTest, AMatchFoundAgainAtTheEndOfTheDocumentEndsTheScan) {
  open({{u"Hallo ", {}}, {u"Name", kYellowPart}});
  // Every search from the second on claims a match, so the scan cannot end by finding nothing. Two
  // executes prove that it stops because of the position.
  sim.rules().answerCall(u"Execute", 2, AutomationValue(true), wordsim::CallRules::kEveryLaterCall);
  sim.rules().answerCall(u"Start", 2, AutomationValue(std::int32_t{6}));
  sim.rules().answerCall(u"End", 3, AutomationValue(std::int32_t{10}));
  EXPECT_EQ(scan(), hresult::kOk) << "10 + 1 reaches the document end of 11";
  EXPECT_EQ(found(), (Found{{6, 10, u"Name"}}));
  EXPECT_EQ(executes(), 2);
}

struct CapCase {
  const char* name;
  int highlightedRuns;  // alternating yellow and green
  HResult result;
};

void PrintTo(const CapCase& c, std::ostream* out) {
  *out << c.name;
}

// HighlightScanTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class HighlightScanCapTest : public HighlightScanTest,
                             public testing::WithParamInterface<CapCase> {};

TEST_P(HighlightScanCapTest, MakesAtMostFiveHundredSearches) {
  wordsim::DocumentModel& document = test::addLetter(sim.addInstance(), u"Lang.docx", u"", {});
  for (int i = 0; i < GetParam().highlightedRuns; ++i) {
    // The plain space keeps neighbouring runs apart, so that each one is a match of its own.
    document.append(u"x", i % 2 == 0 ? kYellowPart : kGreenPart).append(u" ");
  }
  EXPECT_EQ(scan(), GetParam().result);
  // Each highlighted run costs a search, green ones too, and one more must find nothing. 499 runs
  // need exactly 500 searches. With 500 runs the last permitted search still finds a match, so the
  // end is never confirmed and the scan reports kTooManyCommands.
  EXPECT_EQ(executes(), std::min(GetParam().highlightedRuns + 1, kMaxHighlightSearches));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HighlightScanCapTest,
    testing::Values(CapCase{"TheFiveHundredthSearchFindsNothing", 499, hresult::kOk},
                    CapCase{"TheFiveHundredthSearchFindsTheLast", 500, hresult::kTooManyCommands},
                    CapCase{"MoreThanTheSearchesAllowed", 700, hresult::kTooManyCommands}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScanFailureCase {
  const char* name;
  std::function<void(wordsim::CallRules&)> arrange;
  HResult result;
};

void PrintTo(const ScanFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class HighlightScanFailureTest : public HighlightScanTest,
                                 public testing::WithParamInterface<ScanFailureCase> {};

TEST_P(HighlightScanFailureTest, Answers) {
  open({{u"Hallo ", {}}, {u"Name", kYellowPart}});
  // Arranged after the letter is in place and before the scan, so the numbered calls are those the
  // scan makes.
  GetParam().arrange(sim.rules());
  EXPECT_EQ(scan(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HighlightScanFailureTest,
    testing::Values(ScanFailureCase{"ContentIsNoObject",
                                    [](wordsim::CallRules& rules) {
                                      // The call itself succeeds; it is the default-constructed
                                      // ObjectRef it returns that leads to kTypeMismatch.
                                      rules.answerCall(u"Content", 1, AutomationValue(ObjectRef()));
                                    },
                                    hresult::kTypeMismatch},
                    ScanFailureCase{"ClearFormattingFails",
                                    [](wordsim::CallRules& rules) {
                                      rules.failCall(u"ClearFormatting", 1,
                                                     hresult::kInvalidArgument);
                                    },
                                    hresult::kInvalidArgument},
                    ScanFailureCase{"ASettingFailsEvenAsBusy",
                                    [](wordsim::CallRules& rules) {
                                      // A busy code from a setting is not handed on: kCallRejected
                                      // comes back as kFail. Other codes are, as kInvalidArgument
                                      // from ClearFormatting shows.
                                      rules.failCall(u"Wrap", 1, hresult::kCallRejected, 3);
                                    },
                                    hresult::kFail},
                    ScanFailureCase{"TheSearchStaysBusy",
                                    [](wordsim::CallRules& rules) {
                                      // Unlike with a setting, the busy code of the search itself
                                      // reaches the caller unchanged, so the caller can tell a
                                      // busy Word from a failed one.
                                      rules.failCall(u"Execute", 1, hresult::kServerCallRetryLater,
                                                     3);
                                    },
                                    hresult::kServerCallRetryLater},
                    ScanFailureCase{"TheColourCannotBeRead",
                                    [](wordsim::CallRules& rules) {
                                      rules.failCall(u"HighlightColorIndex", 1, hresult::kFail);
                                    },
                                    hresult::kFail},
                    ScanFailureCase{"TheRangeCannotBeCollapsed",
                                    [](wordsim::CallRules& rules) {
                                      // Collapse is reached only after a match, which is why the
                                      // letter for these cases contains a yellow word.
                                      rules.failCall(u"Collapse", 1, hresult::kBadIndex);
                                    },
                                    hresult::kBadIndex}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighlightScanTest, OnlyTrueOrANonZeroNumberCountsAsFound) {
  open({{u"Name", kYellowPart}});
  sim.rules().answerCall(u"Execute", 1, AutomationValue(std::int32_t{0}));
  EXPECT_EQ(scan(), hresult::kOk);
  EXPECT_TRUE(highlights.empty());
  // Call numbers run on across scans, so this is the second scan's first search. The text "1" does
  // not count as found, although the number 1 would. The third scan is not scripted and finds the
  // real highlight.
  sim.rules().answerCall(u"Execute", 2, AutomationValue(std::u16string(u"1")));
  EXPECT_EQ(scan(), hresult::kOk);
  EXPECT_TRUE(highlights.empty());
  EXPECT_EQ(scan(), hresult::kOk);
  EXPECT_EQ(found(), (Found{{0, 4, u"Name"}}));
}

}  // namespace
}  // namespace docfill
