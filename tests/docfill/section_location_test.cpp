// The paragraph scan and the location of sections in a simulated letter.
#include "native/docfill/sections/section_location.h"
#include "native/docfill/sections/section_write.h"
#include "tests/docfill/job_fixture.h"
#include "tests/docfill/section_letter_cases.h"

#include <limits>
#include <optional>

namespace docfill {
namespace {

using test::kBoldPart;
using test::TextPart;

constexpr wordsim::CharFormat kHiddenPart{.hidden = true};

// Keeps the opened document and its paragraphs for the steps after the scan: locateSection and
// writeSections get `document` for their calls and take positions from the paragraphs. A test must
// therefore call scan first, and set call rules that concern the scan before it.
class SectionLocationTest : public test::JobFixture {
protected:
  // Opens a letter of the parts and reads its paragraphs; they are `paragraphs`.
  HResult scan(std::vector<TextPart> parts) {
    wordsim::ApplicationModel& instance = sim.addInstance();
    wordsim::DocumentModel& letter = instance.addDocument(u"Brief.docx", u"");
    for (const auto& [text, format] : parts) letter.append(text, format);
    ObjectRef application = sim.applicationObject(instance);
    ObjectRef documents;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns a
    // code.
    EXPECT_EQ(calls.getObjectProperty(application.get(), u"Documents", documents), hresult::kOk);
    EXPECT_EQ(calls.getItem(documents.get(), 1, document), hresult::kOk);
    std::vector<ParagraphRecord> records;
    const HResult scanned = scanParagraphs(calls, document.get(), records);
    // Done even after a failed scan, so that `paragraphs` belongs to the latest one.
    paragraphs = normalizeParagraphs(std::move(records));
    return scanned;
  }
  void TearDown() override {
    // The base class resets the simulator and then expects no live automation object, so the
    // reference held here must go first.
    document.reset();
    JobFixture::TearDown();
  }

  ObjectRef document;
  ScannedParagraphs paragraphs;
};

TEST_F(SectionLocationTest, ReadsEachParagraphsPositionsAndItsTextWithAndWithoutHiddenText) {
  ASSERT_EQ(scan({{u"Befund:\runauff", {}}, {u"[x]", kHiddenPart}, {u"\u00E4llig", {}}}),
            hresult::kOk);
  ASSERT_EQ(paragraphs.records.size(), 2u);
  const ParagraphRecord& second = paragraphs.records[1];
  EXPECT_EQ(paragraphs.records[0].start, 0);
  EXPECT_EQ(paragraphs.records[0].end, 8);
  EXPECT_EQ(paragraphs.records[0].fullText, u"Befund:\r");
  EXPECT_EQ(second.start, 8);
  // The 3 hidden characters count in positions: 6 + 3 + 5 and the mark make 15, so the paragraph
  // ends at 23. Its normalized text comes from the visible text, without the mark.
  EXPECT_EQ(second.end, 8 + 6 + 3 + 5 + 1);
  EXPECT_EQ(second.visibleText, u"unauff\u00E4llig\r");
  EXPECT_EQ(second.fullText, u"unauff[x]\u00E4llig\r");
  EXPECT_EQ(paragraphs.normalized, (std::vector<std::u16string>{u"befund:", u"unauff\u00E4llig"}));
}

TEST_F(SectionLocationTest, ACountBelowOneGivesNoParagraphs) {
  // The letter does have a paragraph; the rule makes the first Count answer 0, and the scan takes
  // that as an empty document, not as a failure.
  sim.rules().answerCall(u"Count", 1, AutomationValue(std::int32_t{0}));
  EXPECT_EQ(scan({{u"Befund", {}}}), hresult::kOk);
  EXPECT_TRUE(paragraphs.records.empty());
}

// `arrange` sets a rule on the simulator before the scan, and `code` is what the scan must then
// return. The number in a rule says which call of that member it meets.
struct ScanFailureCase {
  const char* name;
  std::function<void(wordsim::CallRules&)> arrange;
  HResult code;
};

void PrintTo(const ScanFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class ParagraphScanFailureTest : public SectionLocationTest,
                                 public testing::WithParamInterface<ScanFailureCase> {};

TEST_P(ParagraphScanFailureTest, EndsTheScanWithTheFailedCallsCode) {
  GetParam().arrange(sim.rules());
  EXPECT_EQ(scan({{u"a\rb\rc", {}}}), GetParam().code);
}

// Calls are counted from the start of the fixture's scan: Item 1 fetches the document, so Item 3
// is the second paragraph. A failure after some paragraphs were read must still end the scan with
// its own code.
INSTANTIATE_TEST_SUITE_P(
    Calls, ParagraphScanFailureTest,
    testing::Values(
        ScanFailureCase{"TheCollection",
                        [](wordsim::CallRules& r) { r.failCall(u"Paragraphs", 1, hresult::kFail); },
                        hresult::kFail},
        ScanFailureCase{"TheSecondItem",
                        [](wordsim::CallRules& r) { r.failCall(u"Item", 3, hresult::kBadIndex); },
                        hresult::kBadIndex},
        ScanFailureCase{"AStart",
                        [](wordsim::CallRules& r) { r.failCall(u"Start", 2, hresult::kFail); },
                        hresult::kFail},
        ScanFailureCase{"ARetrievalModeThatIsNoObject",
                        [](wordsim::CallRules& r) {
                          // This call succeeds; the code arises because a boolean comes where an
                          // object is needed.
                          r.answerCall(u"TextRetrievalMode", 3, AutomationValue(true));
                        },
                        hresult::kTypeMismatch},
        ScanFailureCase{"SwitchingOnHiddenText",
                        [](wordsim::CallRules& r) {
                          r.failCall(u"IncludeHiddenText", 2, hresult::kCallRejected, 3);
                        },
                        hresult::kCallRejected},
        ScanFailureCase{"TheSecondText",
                        [](wordsim::CallRules& r) { r.failCall(u"Text", 6, hresult::kFail); },
                        hresult::kFail}),
    [](const auto& info) { return std::string(info.param.name); });

// In "a > b < c" the closing bracket stands in front of the first opening one, so it closes
// nothing; "a > b <c>" has another one behind it. A pair with nothing inside counts too.
TEST(PlaceholderTest, NeedsAClosingBracketBehindTheFirstOpeningOne) {
  EXPECT_TRUE(hasPlaceholder(u"<Feld>"));
  EXPECT_TRUE(hasPlaceholder(u"Name: <>"));
  EXPECT_TRUE(hasPlaceholder(u"a > b <c>"));
  EXPECT_FALSE(hasPlaceholder(u""));
  EXPECT_FALSE(hasPlaceholder(u"a < b"));
  EXPECT_FALSE(hasPlaceholder(u"a > b < c"));
}

// Where a section is found: paragraph indexes, the insertion in front of paragraph
// `insertBefore` (behind the last one when there is none).
struct Located {
  std::size_t heading;
  std::size_t bodyEnd;
  std::size_t insertBefore;
  bool labelIsBold = false;
};

// The headings of all sections matter, because each can end the body of the located one. An empty
// `expected` means that the section must not be found.
struct LocationCase {
  const char* name;
  std::vector<TextPart> letter;
  std::vector<std::vector<std::u16string>> headings;  // per section; the first is located
  std::optional<Located> expected;
};

void PrintTo(const LocationCase& c, std::ostream* out) {
  *out << c.name;
}

class LocateSectionTest : public SectionLocationTest,
                          public testing::WithParamInterface<LocationCase> {};

TEST_P(LocateSectionTest, Finds) {
  ASSERT_EQ(scan(GetParam().letter), hresult::kOk);
  std::vector<SectionSpec> sections;
  for (const std::vector<std::u16string>& headings : GetParam().headings) {
    sections.push_back({.category = "c", .headings = headings, .text = u"neu"});
  }
  const std::optional<SectionLocation> location =
      locateSection(calls, document.get(), sections[0], paragraphs, sectionBoundaries(sections));
  const std::optional<Located>& expected = GetParam().expected;
  ASSERT_EQ(location.has_value(), expected.has_value());
  if (!expected) return;
  const std::vector<ParagraphRecord>& records = paragraphs.records;
  EXPECT_EQ(location->headingIndex, expected->heading);
  EXPECT_EQ(location->bodyStart, expected->heading + 1);
  EXPECT_EQ(location->bodyEnd, expected->bodyEnd);
  // An index equal to the record count has no paragraph to stand in front of, so the position is
  // the end of the last one.
  EXPECT_EQ(location->insertPosition, expected->insertBefore < records.size()
                                          ? records[expected->insertBefore].start
                                          : records.back().end);
  EXPECT_EQ(location->labelIsBold, expected->labelIsBold);
  // The location points at the caller's section instead of holding a copy, so the vector must
  // outlive it.
  EXPECT_EQ(location->section, &sections[0]);
}

// Defined before the table and with static lifetime, since its cases hold views of these strings.
// A label of 60 units can still count as bold, one of 61 cannot.
const std::u16string kSixty(60, u'l');
const std::u16string kSixtyOne(61, u'l');

// Indexes count paragraphs from 0 and bodyEnd is exclusive. In the case with empty paragraphs
// Therapie is paragraph 6, and leaving out the two blank ones in front of it gives 4. A leading
// placeholder stays in front of the new text, so <Feld> before Puls gives an insertion at 2; when
// only placeholders follow the heading, the text goes directly behind the heading, at 1. Hidden
// text counts for placeholders but not for headings. A blank heading matches the first paragraph,
// and the next one with text ends its body at once.
INSTANTIATE_TEST_SUITE_P(
    Letters, LocateSectionTest,
    testing::Values(
        LocationCase{"TextOnTheHeadingLineIsNoBody",
                     {{u"Befund: unauff\u00E4llig\rweiter so\rTherapie\rx", {}}},
                     {{u"Befund"}, {u"Therapie"}},
                     Located{0, 2, 1}},
        LocationCase{
            "AHeadingBeginsALongerWord", {{u"Befunde\rx", {}}}, {{u"Befund"}}, Located{0, 2, 1}},
        LocationCase{"TheSectionsOwnOtherHeadingEndsTheBody",
                     {{u"Befund\ra\rUntersuchung\rb", {}}},
                     {{u"Befund", u"Untersuchung"}},
                     Located{0, 2, 1}},
        LocationCase{"EmptyParagraphsInsideBelongToTheBodyThoseAtItsEndDoNot",
                     {{u"Befund\ra\r\rb\r \r\t\rTherapie", {}}},
                     {{u"Befund"}, {u"Therapie"}},
                     Located{0, 4, 1}},
        LocationCase{"AParagraphOfHiddenTextOnlyIsEmpty",
                     {{u"Befund\ra\r", {}}, {u"notiz", kHiddenPart}, {u"\rTherapie", {}}},
                     {{u"Befund"}, {u"Therapie"}},
                     Located{0, 2, 1}},
        LocationCase{"AHiddenHeadingEndsNoBody",
                     {{u"Befund\ra\r", {}}, {u"Therapie", kHiddenPart}, {u"\rb", {}}},
                     {{u"Befund"}, {u"Therapie"}},
                     Located{0, 4, 1}},
        LocationCase{"DrainageIsNoSignature",
                     {{u"Befund\rDrainage gelegt\rDr.Muster", {}}},
                     {{u"Befund"}},
                     Located{0, 2, 1}},
        LocationCase{"PlaceholdersOnlyTakeTheTextBehindTheHeading",
                     {{u"Befund\r<Feld>\r<Wert>\r\rTherapie", {}}},
                     {{u"Befund"}, {u"Therapie"}},
                     Located{0, 3, 1}},
        LocationCase{"APlaceholderInHiddenTextCounts",
                     {{u"Befund\r", {}}, {u"<Feld>", kHiddenPart}, {u"\rPuls", {}}},
                     {{u"Befund"}},
                     Located{0, 3, 2}},
        LocationCase{"APlaceholderBetweenParagraphsStaysBehindTheNewText",
                     {{u"Befund\ra\r<Feld>\rb", {}}},
                     {{u"Befund"}},
                     Located{0, 4, 1}},
        LocationCase{"ABoldLabel",
                     {{u"Befund\r", {}}, {u"Puls", kBoldPart}, {u": 80", {}}},
                     {{u"Befund"}},
                     Located{0, 2, 1, true}},
        LocationCase{"ABoldLabelOfSixtyUnits",
                     {{u"Befund\r", {}}, {kSixty, kBoldPart}, {u": 80", {}}},
                     {{u"Befund"}},
                     Located{0, 2, 1, true}},
        LocationCase{"ABoldLabelOfSixtyOneUnits",
                     {{u"Befund\r", {}}, {kSixtyOne, kBoldPart}, {u": 80", {}}},
                     {{u"Befund"}},
                     Located{0, 2, 1}},
        LocationCase{"ALeadingBoldColon",
                     {{u"Befund\r", {}}, {u":", kBoldPart}, {u" 80", {}}},
                     {{u"Befund"}},
                     Located{0, 2, 1}},
        LocationCase{"APartlyBoldLabel",
                     {{u"Befund\r", {}}, {u"Pu", kBoldPart}, {u"ls: 80", {}}},
                     {{u"Befund"}},
                     Located{0, 2, 1}},
        LocationCase{"ABoldLabelBehindAnEmptyParagraph",
                     {{u"Befund\r\r", {}}, {u"Puls", kBoldPart}, {u": 80", {}}},
                     {{u"Befund"}},
                     Located{0, 3, 1}},
        LocationCase{"TheFirstMatchingParagraphWinsOverALongerHeading",
                     {{u"Befundbericht\rx\rBefunde und Verlauf\ry", {}}},
                     {{u"Befunde und Verlauf", u"Befund"}},
                     Located{0, 2, 1}},
        LocationCase{"ABlankHeadingIsTheFirstParagraph",
                     {{u"Sehr geehrte\rx", {}}},
                     {{u" "}},
                     Located{0, 1, 1}},
        LocationCase{"ABlankBoundaryEndsTheBodyAtItsFirstText",
                     {{u"Sehr geehrte\rBefund\r\ra\rb", {}}},
                     {{u"Befund"}, {u" \t"}},
                     Located{1, 2, 2}},
        LocationCase{"NoParagraphBeginsWithTheHeading",
                     {{u"Anamnese\rBefundlos", {}}},
                     {{u"Diagnose"}, {u"Anamnese"}},
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class ClosingPhraseTest : public SectionLocationTest,
                          public testing::WithParamInterface<std::u16string> {};

TEST_P(ClosingPhraseTest, EndsTheBody) {
  // The phrase is paragraph 2, so the body is only the paragraph "a". The view refers to a
  // temporary string that lives until scan returns, and the letter has its text by then.
  ASSERT_EQ(scan({{u"Befund\ra\r" + GetParam() + u"\rb", {}}}), hresult::kOk);
  const std::vector<SectionSpec> sections{{.category = "c", .headings = {u"Befund"}}};
  const std::optional<SectionLocation> location =
      locateSection(calls, document.get(), sections[0], paragraphs, sectionBoundaries(sections));
  ASSERT_TRUE(location);
  EXPECT_EQ(location->bodyEnd, 2u);
}

// The comparison form lowers case, folds sharp s to ss and joins runs of blanks, so the three
// spellings of the greeting match. A phrase only has to begin the paragraph: text such as ", Ihre"
// or a name may follow.
INSTANTIATE_TEST_SUITE_P(
    Letters, ClosingPhraseTest,
    testing::Values(u"Mit freundlichen Gr\u00FC\u00DFen", u"MIT FREUNDLICHEN GR\u00DCSSEN",
                    u"mit  freundlichen gr\u00FCssen, Ihre", u"Hochachtungsvoll",
                    u"Wir danken nochmals f\u00FCr die freundliche Zuweisung.", u"Prof. Dr. X",
                    u"dr. med. Muster", u"Chefarzt", u"OBERARZT Y"));

TEST_F(SectionLocationTest, AFailedLabelReadCountsAsNotBold) {
  // The label is as bold as in ABoldLabel, so the false comes from the failed read alone; the
  // section is still located.
  sim.rules().failCall(u"Bold", 1, hresult::kFail);
  ASSERT_EQ(scan({{u"Befund\r", {}}, {u"Puls", kBoldPart}, {u": 80", {}}}), hresult::kOk);
  const std::vector<SectionSpec> sections{{.category = "c", .headings = {u"Befund"}}};
  const std::optional<SectionLocation> location =
      locateSection(calls, document.get(), sections[0], paragraphs, sectionBoundaries(sections));
  ASSERT_TRUE(location);
  EXPECT_FALSE(location->labelIsBold);
}

TEST_F(SectionLocationTest, ATextThatWouldEndBeyondThirtyTwoBitPositionsIsRefusedBeforeAnyDelete) {
  ASSERT_EQ(scan({{u"Befund\ralt\rneu", {}}}), hresult::kOk);
  const std::vector<SectionSpec> sections{{.category = "c", .headings = {u"Befund"}, .text = u"x"}};
  std::optional<SectionLocation> location =
      locateSection(calls, document.get(), sections[0], paragraphs, sectionBoundaries(sections));
  ASSERT_TRUE(location);
  // From 2147483646 a text of x and a paragraph mark would end at 2147483648, one beyond the
  // largest 32-bit position.
  location->insertPosition = std::numeric_limits<std::int32_t>::max() - 1;
  bool changed = false;
  EXPECT_EQ(writeSections(calls, document.get(), {*location}, paragraphs.records, changed),
            hresult::kOverflow);
  // A refused write must leave the old body in place and report no change, so the range has to be
  // checked before the first delete.
  EXPECT_FALSE(changed);
  EXPECT_EQ(sim.instances()[0]->documents()[0]->story(), u"Befund\ralt\rneu\r");
}

TEST(JoinSectionBodyTest, JoinsTheVisibleTextOfParagraphsWithoutPlaceholdersInTheComparisonForm) {
  // Paragraph 0 lies outside the range from 1 up to 6. Of the rest, <Feld> drops out, and so does
  // the paragraph with the hidden placeholder, although it shows an x. The empty one adds no
  // second blank, and the hidden "notiz" is left out. What remains is joined with one blank, and
  // the decomposed umlaut is composed.
  const std::vector<ParagraphRecord> body{{0, 6, u"Kopf\r", u"Kopf\r"},
                                          {6, 16, u"Puls:  80\r", u"Puls:  80\r"},
                                          {16, 23, u"<Feld>\r", u"<Feld>\r"},
                                          {23, 24, u"\r", u"\r"},
                                          {24, 39, u"x <verborgen>\r", u"x \r"},
                                          {39, 49, u"Na\u0308chster notiz\r", u"Na\u0308chster\r"}};
  EXPECT_EQ(joinSectionBody(body, 1, 6), u"puls: 80 n\u00E4chster");
  EXPECT_EQ(joinSectionBody(body, 3, 3), u"");
}

}  // namespace
}  // namespace docfill
