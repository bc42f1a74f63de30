// The section replacement against the simulated word processor.
#include "native/docfill/exports/request_frame.h"
#include "native/docfill/worker/com_worker.h"
#include "tests/docfill/job_fixture.h"
#include "tests/docfill/section_letter_cases.h"

#include <functional>
#include <future>
#include <thread>

namespace docfill {
namespace {

using test::addLetter;
using test::kSectionLetterParagraphs;
using test::paragraphsOf;
using test::sectionRequest;
using test::sectionsAnswer;
using wordsim::ApplicationModel;
using wordsim::CallRules;
using wordsim::DocumentModel;

// The job must leave its undo entry under exactly this name, so a new wording in the job has to be
// repeated here.
constexpr std::u16string_view kUndoRecord = u"Tirva KI-Bef\u00FCllung";

// The letter with only the findings written: how a failure in the history leaves it.
std::vector<std::u16string> withFindingsReplaced() {
  std::vector<std::u16string> paragraphs = kSectionLetterParagraphs;
  // Index 8 is the old body of the findings. One paragraph goes and two come, so what stands
  // behind it moves down by one.
  paragraphs.erase(paragraphs.begin() + 8);
  paragraphs.insert(paragraphs.begin() + 8, {u"RR: 120/80", u"ohne Befund"});
  return paragraphs;
}

// Apart from the hung write, which needs a worker thread, the job runs on the test's own thread
// against one simulated instance with one open letter. The tests vary the request, the letter or
// the rules for single calls, then compare the answer text and what is left in the letter.
class SectionsJobTest : public test::JobFixture {
protected:
  void SetUp() override {
    JobFixture::SetUp();
    instance = &sim.addInstance();
    letter = &test::addSectionLetter(*instance);
  }
  std::string replace(std::string_view request) { return replaceSectionsJob(context, request); }
  std::size_t callsOf(std::u16string_view member) const {
    std::size_t count = 0;
    for (const wordsim::CallRecord& call : sim.rules().calls()) count += call.member == member;
    return count;
  }
  // A letter "Kurz.docx" of the parts, and a request for it with `sections`.
  DocumentModel& addShortLetter(std::initializer_list<test::TextPart> parts) {
    return addLetter(*instance, u"Kurz.docx", u"", parts);
  }
  // The sections are the inside of the array, objects parted by commas and without the brackets.
  // The second argument stands in front of the "sections" member, so it has to end with its own
  // comma.
  static std::string shortRequest(std::string_view sections, std::string_view more = "") {
    return R"({"doc":{"name":"Kurz.docx","path":""},)" + std::string(more) + R"("sections":[)" +
           std::string(sections) + "]}";
  }

  ApplicationModel* instance = nullptr;
  DocumentModel* letter = nullptr;
};

TEST_F(SectionsJobTest, ReplacesTheBodiesKeepsThePlaceholderAndBoldsLabelsWhereTheOldOneWas) {
  EXPECT_EQ(replace(sectionRequest()), sectionsAnswer("sent", R"("anamnese","befund")"));
  EXPECT_EQ(paragraphsOf(*letter), test::kReplacedLetterParagraphs);
  EXPECT_EQ(test::boldStretchesOf(*letter), test::kReplacedLetterBold);
  // Only the heading "Anamnese:" stays underlined; the new text takes none of its format.
  for (std::int32_t i = 0; i < letter->length(); ++i) {
    // Positions 23 to 32 are ten, one more than the nine characters of "Anamnese:", so the
    // position behind the heading is underlined as well.
    EXPECT_EQ(letter->formatAt(i).underline != 0, i >= 23 && i < 33) << "at " << i;
  }
  // The list must hold exactly one entry. If each section left its own, the single undo below
  // would take back one of them and leave the other.
  EXPECT_EQ(letter->undoNames(), std::vector<std::u16string>{std::u16string(kUndoRecord)});
  EXPECT_TRUE(instance->screenUpdating);
  EXPECT_FALSE(instance->customRecord());
  ASSERT_TRUE(letter->undo(1));
  EXPECT_EQ(paragraphsOf(*letter), kSectionLetterParagraphs) << "one undo takes it all back";
}

// A write into the letter that hangs: its caller hears that the letter's state is unknown (never
// "busy"), a second send meanwhile is turned away before it touches the letter, and once its
// write has come back the given-up job writes nothing more but puts the word processor back:
// it ends its undo record, one undo takes the partial write back, and the screen is on again.
TEST_F(SectionsJobTest, AHungWriteLeavesTheLetterToOneJobAndItsCallerToldTheStateIsUnknown) {
  using namespace std::chrono_literals;
  ComWorkerOptions options;
  options.callLimit = 1s;  // only the held call outlasts it, also on a slow machine
  ComWorker worker(options);
  // The findings are written first and get through; the call for the history is held. So the
  // letter is half changed when the job is given up, and there is something to take back.
  sim.rules().hangCall(u"HighlightColorIndex", 2);  // formatting the second section written
  const std::string unknown = givenUpAnswer(GivenUp::unknownSections);
  const auto send = [&] {
    return worker.runOnComThread([this] { return replace(sectionRequest()); }, unknown);
  };
  // The get() below waits until the worker has given up on the held call, so the second send
  // surely meets a worker that is still stuck.
  auto first = std::async(std::launch::async, send);
  EXPECT_EQ(first.get(),
            R"({"ok":true,"result":"unknown","replaced":[],"skipped":[],"elapsed_ms":0})");
  EXPECT_EQ(send(), ComWorker::busyAnswer());
  const std::size_t callsAtRelease = sim.rules().calls().size();

  sim.rules().releaseHungCalls();
  // Once the worker takes jobs again, the given-up job has ended. Without this wait the checks
  // below would race with its closing calls.
  ASSERT_TRUE(workerTakesJobsAgain(worker));

  // The record is ended before the undo, so that one undo covers the whole of it. End is not among
  // these calls: unlike a failed write, this path does not measure the letter again after its
  // undo.
  EXPECT_EQ(membersCalledFrom(callsAtRelease),
            (std::vector<std::u16string>{u"EndCustomRecord", u"Undo", u"ScreenUpdating"}))
      << "the given-up job wrote nothing more, only its closing calls";
  EXPECT_EQ(callsOf(u"HighlightColorIndex"), 2u);
  EXPECT_FALSE(instance->customRecord());
  EXPECT_TRUE(instance->screenUpdating);
  EXPECT_EQ(paragraphsOf(*letter), kSectionLetterParagraphs);
}

TEST_F(SectionsJobTest, TheGuardRefusesAnEditedBodyAndTheRetryWithoutItSkipsIt) {
  // Both bodies are judged before anything is written: the edited history holds back the findings
  // too, although these still match their template.
  const std::string conflict = replace(sectionRequest(R"("guard":true,)"));
  EXPECT_EQ(
      conflict,
      R"({"ok":true,"result":"conflict","sections":[{"category":"anamnese","state":"modified"},)"
      R"({"category":"befund","state":"matches_template"}],"elapsed_ms":7})");
  EXPECT_EQ(paragraphsOf(*letter), kSectionLetterParagraphs);
  // The screen is switched off when the writing starts, so the absence of this call shows that the
  // job stopped before that.
  EXPECT_EQ(callsOf(u"ScreenUpdating"), 0u);

  EXPECT_EQ(
      replace(sectionRequest(R"("guard":true,)", R"("skip":true,)")),
      sectionsAnswer("sent", R"("befund")", R"({"category":"anamnese","reason":"deselected"})"));
  EXPECT_EQ(paragraphsOf(*letter), withFindingsReplaced());
}

// The guard takes three kinds of body as unedited: "<Feld>" is just a placeholder, "wie  Vorlage"
// equals the template "Wie vorlage" once case and the double space are ignored, and "bekannt"
// equals the new text "BEKANNT\n" without case and line end.
TEST_F(SectionsJobTest, TheGuardLetsUneditedBodiesBeOverwritten) {
  DocumentModel& shortLetter = addShortLetter(
      {{u"Anamnese\r<Feld>\rBefund\rwie  Vorlage\rDiagnose\rbekannt\rHochachtungsvoll", {}}});
  const std::string sections =
      R"({"category":"a","headings":["Anamnese"],"text":"neu"},)"
      R"({"category":"b","headings":["Befund"],"text":"x","template_text":"Wie vorlage"},)"
      R"({"category":"c","headings":["Diagnose"],"text":"BEKANNT\n"})";
  EXPECT_EQ(replace(shortRequest(sections, R"("guard":true,)")),
            sectionsAnswer("sent", R"("a","b","c")"));
  // The new text goes in front of the kept placeholder. The line end after BEKANNT, ignored in the
  // comparison, is written and leaves an empty paragraph.
  EXPECT_EQ(paragraphsOf(shortLetter),
            (std::vector<std::u16string>{u"Anamnese", u"neu", u"<Feld>", u"Befund", u"x",
                                         u"Diagnose", u"BEKANNT", u"", u"Hochachtungsvoll"}));
}

// Section "a" is enough for the conflict. A missing heading, a blank new text and a skipped
// section raise none by themselves, as SectionGuardTest shows, yet they are listed here too.
TEST_F(SectionsJobTest, AConflictListsEverySectionInRequestOrder) {
  // "Plan" is the last paragraph with nothing behind it, so its body is empty. "bisher" differs
  // from the known but empty template of "b" and counts as modified.
  addShortLetter({{u"Anamnese\ralt\rBefund\rbisher\rTherapie\rwie bisher\rPlan", {}}});
  const std::string sections =
      R"({"category":"fehlt","headings":["Diagnose"],"text":""},)"
      R"({"category":"a","headings":["Anamnese"],"text":"neu"},)"
      R"({"category":"b","headings":["Befund"],"text":" \n","template_text":""},)"
      R"({"category":"t","headings":["Therapie"],"text":"anders","skip":true},)"
      R"({"category":"p","headings":["Plan"],"text":"x"})";
  EXPECT_EQ(replace(shortRequest(sections, R"("guard":true,)")),
            R"({"ok":true,"result":"conflict","sections":[)"
            R"({"category":"fehlt","state":"heading_not_found","outgoing_empty":true},)"
            R"({"category":"a","state":"modified"},)"
            R"({"category":"b","state":"modified","outgoing_empty":true},)"
            R"({"category":"t","state":"modified"},)"
            R"({"category":"p","state":"empty"}],"elapsed_ms":7})");
}

struct GuardCase {
  const char* name;
  std::string sections;
  std::string answer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GuardCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const GuardCase& c, std::ostream* out) {
  *out << c.name;
}

class SectionGuardTest : public SectionsJobTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(SectionGuardTest, FindsNoConflict) {
  // The cases give no template text, so a body is compared with the new text alone: "Bisher"
  // passes against "bisher" because case is ignored.
  addShortLetter({{u"Anamnese\ralt\rBefund\rbisher", {}}});
  EXPECT_EQ(replace(shortRequest(GetParam().sections, R"("guard":true,)")), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionGuardTest,
    testing::Values(
        GuardCase{"AnEditedBodyThatIsDeselected",
                  R"({"category":"a","headings":["Anamnese"],"text":"neu","skip":true},)"
                  R"({"category":"b","headings":["Befund"],"text":"Bisher"})",
                  sectionsAnswer("sent", R"("b")", R"({"category":"a","reason":"deselected"})")},
        GuardCase{"AnEditedBodyWhoseNewTextIsBlank",
                  R"({"category":"a","headings":["Anamnese"],"text":" \t\n"})",
                  sectionsAnswer("no_fills", "", R"({"category":"a","reason":"empty_field"})")},
        GuardCase{"NoHeadingAtAll",
                  R"({"category":"x","headings":["Diagnose"],"text":"neu"},)"
                  R"({"category":"y","headings":["Plan"],"text":"neu"})",
                  sectionsAnswer("no_fills", "",
                                 R"({"category":"x","reason":"heading_not_found"},)"
                                 R"({"category":"y","reason":"heading_not_found"})")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionsJobTest, ListsSkippedSectionsMissingHeadingsFirstAndReplacedOnesByTheirBytes) {
  DocumentModel& shortLetter = addShortLetter({{u"Anamnese\ra\rBefund\rb\rTherapie\rc", {}}});
  // "leer" is blank and does not claim its heading, so "anamnese" can still be written there.
  // "doppelt" finds "Befund" despite the small b and is a duplicate; "aus" names the same heading,
  // but skip is decided before that.
  const std::string sections =
      R"({"category":"therapie","headings":["Therapie"],"text":"3"},)"
      R"({"category":"leer","headings":["Anamnese"],"text":"  "},)"
      R"({"category":"anamnese","headings":["Anamnese"],"text":"1"},)"
      R"({"category":"weg","headings":["Diagnose"],"text":"x","skip":true},)"
      R"({"category":"Befund","headings":["Befund"],"text":"2"},)"
      R"({"category":"doppelt","headings":["befund"],"text":"nochmals"},)"
      R"({"category":"aus","headings":["Befund"],"text":"y","skip":true})";
  // Replaced categories are sorted by byte value, so "Befund" precedes "anamnese": B is 0x42, a is
  // 0x61. Among the skipped, "weg" leads because its missing heading outranks its skip; the others
  // keep the order of the request.
  EXPECT_EQ(replace(shortRequest(sections)),
            sectionsAnswer("sent", R"("Befund","anamnese","therapie")",
                           R"({"category":"weg","reason":"heading_not_found"},)"
                           R"({"category":"leer","reason":"empty_field"},)"
                           R"({"category":"doppelt","reason":"duplicate_heading"},)"
                           R"({"category":"aus","reason":"deselected"})"));
  // The old text "c" is deleted, but a document keeps its final paragraph mark, hence the two
  // marks at the end.
  EXPECT_EQ(shortLetter.story(), u"Anamnese\r1\rBefund\r2\rTherapie\r3\r\r");
}

TEST_F(SectionsJobTest, BoldsOnlyLabelsOfAtMostSixtyUnitsThatDoNotStartTheLine) {
  // The old body has a bold "Alt" before its colon. That is what makes the job bold the labels of
  // the new text.
  DocumentModel& shortLetter =
      addShortLetter({{u"Befund\r", {}}, {u"Alt", test::kBoldPart}, {u": x", {}}});
  const std::u16string sixty(60, u'l');
  const std::string text = "A: eins\\n: zwei\\n" + std::string(60, 'l') + ": drei\\n" +
                           std::string(61, 'l') + ": vier\\nohne\\r\\nB:";
  EXPECT_EQ(
      replace(shortRequest(R"({"category":"b","headings":["Befund"],"text":")" + text + "\"}")),
      sectionsAnswer("sent", R"("b")"));
  // The CR and the LF behind "ohne" each end a paragraph, which gives the empty one before "B:".
  // The empty last one remains from the old body.
  EXPECT_EQ(paragraphsOf(shortLetter),
            (std::vector<std::u16string>{u"Befund", u"A: eins", u": zwei", sixty + u": drei",
                                         std::u16string(61, u'l') + u": vier", u"ohne", u"", u"B:",
                                         u""}));
  // The colon turns bold with its label but does not count towards the sixty. ": zwei" has nothing
  // in front of its colon, while "B:" is a label though nothing follows it.
  EXPECT_EQ(test::boldStretchesOf(shortLetter),
            (std::vector<std::u16string>{u"A:", sixty + u":", u"B:"}));
}

TEST_F(SectionsJobTest, APlaceholderOnlyBodyGetsTheTextDirectlyBehindTheHeading) {
  // The placeholders and the blank paragraph stay, so the new paragraph is simply inserted. The
  // closing greeting ends the section and is not part of its body.
  DocumentModel& shortLetter =
      addShortLetter({{u"Befund\r<Feld>\r<Wert>\r\rMit freundlichen Gr\u00FC\u00DFen", {}}});
  EXPECT_EQ(replace(shortRequest(R"({"category":"b","headings":["Befund"],"text":"neu"})")),
            sectionsAnswer("sent", R"("b")"));
  EXPECT_EQ(shortLetter.story(),
            u"Befund\rneu\r<Feld>\r<Wert>\r\rMit freundlichen Gr\u00FC\u00DFen\r");
}

TEST_F(SectionsJobTest, APlaceholderInHiddenTextStaysWhereItIs) {
  // The placeholder splits the old text: "alt" before it gives way to the new text, and "auch alt"
  // behind it is deleted, which leaves the letter's final mark.
  DocumentModel& shortLetter =
      addShortLetter({{u"Befund\ralt\r", {}}, {u"<Feld>", {.hidden = true}}, {u"\rauch alt", {}}});
  EXPECT_EQ(replace(shortRequest(R"({"category":"b","headings":["Befund"],"text":"neu"})")),
            sectionsAnswer("sent", R"("b")"));
  EXPECT_EQ(shortLetter.story(), u"Befund\rneu\r<Feld>\r\r");
  // "Befund\r" takes 7 positions and "neu\r" 4, so 11 is the "<" of the placeholder.
  EXPECT_TRUE(shortLetter.formatAt(11).hidden);
}

TEST_F(SectionsJobTest, NoSectionsAreNoFillsEvenWithoutWordProcessor) {
  // With the simulation reset, looking for the word processor would give no_word, as another test
  // shows. So an empty list is answered before that step.
  sim.reset();
  EXPECT_EQ(replace(R"({"doc":{"name":"x","path":""},"sections":[],"guard":true})"),
            sectionsAnswer("no_fills"));
}

TEST_F(SectionsJobTest, AMalformedRequestReachesNoWordProcessor) {
  EXPECT_EQ(replace(R"({"doc":{"name":"Arztbrief.docx"},"sections":[]})"),
            R"({"ok":false,"error":"malformed_request"})");
  EXPECT_TRUE(sim.rules().calls().empty());
}

TEST_F(SectionsJobTest, AFailedLabelProbeOnlyLeavesTheLabelsPlain) {
  // A probe that fails counts as "the old label was not bold". A failure while making a new label
  // bold is different: it rolls the letter back, as ALabelCannotBeMadeBold shows.
  sim.rules().failCall(u"Font", 1, hresult::kFail);
  EXPECT_EQ(replace(sectionRequest()), sectionsAnswer("sent", R"("anamnese","befund")"));
  EXPECT_EQ(test::boldStretchesOf(*letter), std::vector<std::u16string>{u"Anamnese:"});
}

TEST_F(SectionsJobTest, WithoutWordProcessorTheAnswerIsNoWord) {
  sim.reset();
  EXPECT_EQ(replace(sectionRequest()), R"({"ok":false,"error":"no_word"})");
}

// One rule for a failing or odd call, and the state the job must leave. A failing first Delete
// gives com_error; a failing second one, with the findings already written, gives rolled_back.
struct OutcomeCase {
  const char* name;
  std::function<void(CallRules&)> arrange;
  std::string answer;
  std::vector<std::u16string> paragraphs;
  // False in the case where switching the screen back on fails: the writes stand, but the answer
  // is still "unknown".
  bool screenUpdating = true;
  // False where EndCustomRecord itself fails: the record stays open, yet the writes are taken
  // back.
  bool recordEnded = true;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.name;
}

class SectionOutcomeTest : public SectionsJobTest,
                           public testing::WithParamInterface<OutcomeCase> {};

TEST_P(SectionOutcomeTest, Answers) {
  GetParam().arrange(sim.rules());
  EXPECT_EQ(replace(sectionRequest()), GetParam().answer);
  EXPECT_EQ(paragraphsOf(*letter), GetParam().paragraphs);
  EXPECT_EQ(instance->screenUpdating, GetParam().screenUpdating);
  EXPECT_EQ(!instance->customRecord(), GetParam().recordEnded);
}

std::string comError(std::string_view error, std::string_view stage, HResult code) {
  return R"({"ok":false,"error":")" + std::string(error) + R"(","stage":")" + std::string(stage) +
         R"(","hresult":)" + std::to_string(code) + "}";
}

const std::vector<std::u16string>& kOriginal = kSectionLetterParagraphs;
const std::vector<std::u16string>& kReplaced = test::kReplacedLetterParagraphs;

// The findings are written first: their one "Delete" is the first, the history's three follow.
// The scan reads "End" of each of the eleven paragraphs; the snapshot's is the 12th, the one
// after an undo the 13th. "Bold" is read by the two label probes, put plainly by each section
// and then for the history's two labels (the 5th and 6th).
INSTANTIATE_TEST_SUITE_P(
    Failures, SectionOutcomeTest,
    testing::Values(
        OutcomeCase{"EveryWriteMade", [](CallRules&) {},
                    sectionsAnswer("sent", R"("anamnese","befund")"), kReplaced},
        OutcomeCase{"TheSecondDeleteFails",
                    [](CallRules& rules) { rules.failCall(u"Delete", 2, hresult::kFail); },
                    sectionsAnswer("rolled_back"), kOriginal},
        OutcomeCase{"ALabelCannotBeMadeBold",
                    [](CallRules& rules) { rules.failCall(u"Bold", 6, hresult::kFail); },
                    sectionsAnswer("rolled_back"), kOriginal},
        OutcomeCase{"EndingTheRecordFails",
                    [](CallRules& rules) { rules.failCall(u"EndCustomRecord", 1, hresult::kFail); },
                    sectionsAnswer("rolled_back"), kOriginal, true, false},
        OutcomeCase{"TheFirstDeleteFails",
                    [](CallRules& rules) { rules.failCall(u"Delete", 1, hresult::kFail); },
                    comError("com_error", "sections_start_or_write", hresult::kFail), kOriginal},
        OutcomeCase{"TheUndoFails",
                    [](CallRules& rules) {
                      // This is the first Delete for the history, so the findings are already in
                      // the letter. As the undo fails too, they stay there and the answer is
                      // "unknown".
                      rules.failCall(u"Delete", 2, hresult::kFail);
                      rules.failCall(u"Undo", 1, hresult::kFail);
                    },
                    sectionsAnswer("unknown"), withFindingsReplaced()},
        OutcomeCase{"TheEndAfterTheUndoDiffers",
                    [](CallRules& rules) {
                      rules.failCall(u"Delete", 2, hresult::kFail);
                      // The undo works and the text is back, but the end now reads 5 instead of
                      // the snapshot's value. That comparison decides, not the success of the
                      // undo, so the answer is "unknown".
                      rules.answerCall(u"End", 13, AutomationValue(std::int32_t{5}));
                    },
                    sectionsAnswer("unknown"), kOriginal},
        OutcomeCase{"TheEndAfterTheUndoCannotBeRead",
                    [](CallRules& rules) {
                      rules.failCall(u"Delete", 2, hresult::kFail);
                      rules.failCall(u"End", 13, hresult::kFail);
                    },
                    sectionsAnswer("unknown"), kOriginal},
        OutcomeCase{"TheContentCannotBeRead",
                    [](CallRules& rules) { rules.failCall(u"Content", 1, hresult::kFail); },
                    comError("com_error", "sections_snapshot", hresult::kFail), kOriginal},
        OutcomeCase{"TheEndStaysBusy",
                    [](CallRules& rules) { rules.failCall(u"End", 12, hresult::kCallRejected, 3); },
                    comError("busy", "sections_snapshot", hresult::kCallRejected), kOriginal},
        OutcomeCase{"TheUndoRecordCannotBeRead",
                    [](CallRules& rules) { rules.failCall(u"UndoRecord", 1, hresult::kFail); },
                    comError("com_error", "undo_record", hresult::kFail), kOriginal},
        OutcomeCase{"ScreenUpdatingCannotBeSwitchedOff",
                    [](CallRules& rules) { rules.failCall(u"ScreenUpdating", 1, hresult::kFail); },
                    comError("com_error", "sections_start_or_write", hresult::kFail), kOriginal},
        OutcomeCase{"ScreenUpdatingCannotBeSwitchedBackOnAfterTheWrites",
                    [](CallRules& rules) { rules.failCall(u"ScreenUpdating", 2, hresult::kFail); },
                    sectionsAnswer("unknown"), kReplaced, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionsJobTest, AFailedUndoIsStillCheckedAndTheScreenSwitchedBackOn) {
  sim.rules().failCall(u"Delete", 2, hresult::kFail);
  sim.rules().failCall(u"Undo", 1, hresult::kFail);
  EXPECT_EQ(replace(sectionRequest()), sectionsAnswer("unknown"));
  // Eleven reads by the scan and one by the snapshot make 12. The 13th shows that a failed undo
  // does not cut the closing steps short.
  EXPECT_EQ(callsOf(u"End"), 13u) << "the end is read again after the undo";
  EXPECT_TRUE(instance->screenUpdating);
}

struct RefusalCase {
  const char* name;
  std::function<void(ApplicationModel&, DocumentModel&, CallRules&)> arrange;
  std::string answer;
  // True where the refusal comes after the scan has asked for the paragraphs; otherwise the job
  // must have stopped before that.
  bool paragraphsRead = false;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class SectionRefusalTest : public SectionsJobTest,
                           public testing::WithParamInterface<RefusalCase> {};

TEST_P(SectionRefusalTest, LeavesTheDocumentAlone) {
  GetParam().arrange(*instance, *letter, sim.rules());
  EXPECT_EQ(replace(sectionRequest()), GetParam().answer);
  EXPECT_EQ(paragraphsOf(*letter), kSectionLetterParagraphs);
  EXPECT_EQ(callsOf(u"ScreenUpdating"), 0u);
  EXPECT_EQ(callsOf(u"Paragraphs") > 0, GetParam().paragraphsRead);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, SectionRefusalTest,
    testing::Values(RefusalCase{"NoSuchDocument",
                                [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                                  // The name now differs in the case of its first letter, so
                                  // document names, unlike headings, are matched with case.
                                  letter.name = u"arztbrief.docx";
                                },
                                R"({"ok":false,"error":"doc_not_found"})"},
                    RefusalCase{"ProtectedView",
                                [](ApplicationModel& instance, DocumentModel& letter, CallRules&) {
                                  // The ordinary letter is renamed so that the wanted name is
                                  // found in protected view alone; the answer then says so instead
                                  // of doc_not_found.
                                  letter.name = u"Entwurf.docx";
                                  instance.addProtectedViewDocument(u"Arztbrief.docx", u"");
                                },
                                R"({"ok":false,"error":"protected_view"})"},
                    RefusalCase{"ReadOnly",
                                [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                                  letter.readOnly = true;
                                },
                                R"({"ok":false,"error":"read_only"})"},
                    RefusalCase{"ProtectedAndTracking",
                                [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                                  // Both obstacles are set to fix their order: protection is
                                  // reported before tracking. A protectionType of 0 counts as
                                  // protected here.
                                  letter.protectionType = 0;
                                  letter.trackRevisions = true;
                                },
                                R"({"ok":false,"error":"protected"})"},
                    RefusalCase{"TrackingRevisions",
                                [](ApplicationModel&, DocumentModel& letter, CallRules&) {
                                  letter.trackRevisions = true;
                                },
                                R"({"ok":false,"error":"track_revisions"})"},
                    RefusalCase{"TrackingCannotBeRead",
                                [](ApplicationModel&, DocumentModel&, CallRules& rules) {
                                  rules.failCall(u"TrackRevisions", 1, hresult::kFail);
                                },
                                comError("com_error", "sections_preflight", hresult::kFail)},
                    RefusalCase{
                        "DocumentsCannotBeListed",
                        [](ApplicationModel&, DocumentModel&, CallRules& rules) {
                          rules.failCall(u"Documents", 1, hresult::kFail);
                        },
                        comError("com_error", "sections_enumerate_documents", hresult::kFail)},
                    RefusalCase{"TheParagraphsStayBusy",
                                [](ApplicationModel&, DocumentModel&, CallRules& rules) {
                                  // A busy scan answers plain "busy", without the stage and code
                                  // that a busy snapshot adds in TheEndStaysBusy.
                                  rules.failCall(u"Paragraphs", 1, hresult::kServerCallRetryLater,
                                                 3);
                                },
                                R"({"ok":false,"error":"busy"})", true},
                    RefusalCase{"HiddenTextCannotBeIncluded",
                                [](ApplicationModel&, DocumentModel&, CallRules& rules) {
                                  // The call succeeds but returns an empty value. The scan refuses
                                  // that, since it could otherwise miss a placeholder in hidden
                                  // text.
                                  rules.answerCall(u"TextRetrievalMode", 4, AutomationValue());
                                },
                                R"({"ok":false,"error":"paragraph_scan_failed"})", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace docfill
