// The list, scan and read jobs against the simulated word processor.
#include "tests/docfill/job_fixture.h"

namespace docfill {
namespace {

using test::kYellowPart;

// Calls the three jobs directly with the fixture's context, so the expected strings are the jobs'
// complete answers.
class DocumentJobsTest : public test::JobFixture {
protected:
  // Two instances; the first shows one document in protected view.
  void openTwoInstances() {
    wordsim::ApplicationModel& first = sim.addInstance();
    // Opened before the ordinary documents, yet kTwoInstances expects it after them: within an
    // instance the listing does not simply follow the order of opening.
    first.addProtectedViewDocument(u"Anhang.docx", u"C:\\Downloads");
    test::addLetter(first, u"Brief.docx", u"C:\\Briefe",
                    {{u"Sehr geehrte ", {}}, {u"Name", kYellowPart}});
    test::addLetter(first, u"Dokument1", u"", {});
    test::addLetter(sim.addInstance(), u"Befund.docx", u"D:\\Akten", {{u"Befund", {}}}).readOnly =
        true;
  }
  // Documents named D1 to D<count> in one instance, each holding its own name.
  void openDocuments(int count) {
    wordsim::ApplicationModel& instance = sim.addInstance();
    for (int i = 1; i <= count; ++i) {
      std::u16string name = u"D";
      // Adds a single character, so count may be 9 at most; 10 would give "D:" instead of "D10".
      name += char16_t(u'0' + i);
      instance.addDocument(name, u"").append(name);
    }
  }
  std::string list() { return listOpenDocsJob(context); }
  std::string scan(std::string_view request) { return scanDocumentsJob(context, request); }
  std::string read(std::string_view request) { return readDocJob(context, request); }
};

// The listing that belongs to openTwoInstances. Anhang.docx is read-only here although the test
// sets that flag for Befund.docx alone: a document in protected view is reported as both.
constexpr auto kTwoInstances =
    R"({"ok":true,"docs":[)"
    R"({"name":"Brief.docx","path":"C:\\Briefe","read_only":false,"protected_view":false,"instance":0},)"
    R"({"name":"Dokument1","path":"","read_only":false,"protected_view":false,"instance":0},)"
    R"({"name":"Anhang.docx","path":"C:\\Downloads","read_only":true,"protected_view":true,"instance":0},)"
    R"({"name":"Befund.docx","path":"D:\\Akten","read_only":true,"protected_view":false,"instance":1}]})";

TEST_F(DocumentJobsTest, ListsTheDocumentsInstanceByInstanceProtectedViewLast) {
  openTwoInstances();
  EXPECT_EQ(list(), kTwoInstances);
}

TEST_F(DocumentJobsTest, AFailedInstanceLeavesAGapInTheNumbers) {
  openTwoInstances();
  // The first call of "Documents" is the one on instance 0. Befund.docx keeps the number 1 and
  // does not move up to 0, so a number stands for the instance's place and not for its place among
  // the answers.
  sim.rules().failCall(u"Documents", 1, hresult::kFail);
  EXPECT_EQ(
      list(),
      R"({"ok":true,"docs":[{"name":"Befund.docx","path":"D:\\Akten","read_only":true,"protected_view":false,"instance":1}]})");
}

TEST_F(DocumentJobsTest, AScanSkipsAFailedInstanceToo) {
  openTwoInstances();
  sim.rules().failCall(u"Count", 1, hresult::kFail);
  EXPECT_EQ(
      scan(""),
      R"({"ok":true,"docs":[{"name":"Befund.docx","path":"D:\\Akten","read_only":true,"protected_view":false,"instance":1,"text":"Befund\r"}]})");
}

// A running instance with nothing open is a success with an empty array; the error no_word is kept
// for when no instance is found.
TEST_F(DocumentJobsTest, AnInstanceWithoutDocumentsListsNone) {
  sim.addInstance();
  EXPECT_EQ(list(), R"({"ok":true,"docs":[]})");
  EXPECT_EQ(scan(""), R"({"ok":true,"docs":[]})");
}

TEST_F(DocumentJobsTest, WithoutWordProcessorEveryJobAnswersNoWordOrBusy) {
  EXPECT_EQ(list(), R"({"ok":false,"error":"no_word"})");
  EXPECT_EQ(scan(""), R"({"ok":false,"error":"no_word"})");
  EXPECT_EQ(read("Brief.docx"), R"({"ok":false,"error":"no_word"})");
  // Here the lookup itself fails with a busy code, so the answer is busy instead of no_word, and
  // it carries no stage.
  sim.desktop().activeLookupFailure = hresult::kServerCallRetryLater;
  EXPECT_EQ(list(), R"({"ok":false,"error":"busy"})");
}

TEST_F(DocumentJobsTest, WhenEveryInstanceFailsTheListingIsAComFailureOfTheJobsStage) {
  openTwoInstances();
  // One failing instance would merely be left out, so the rule has to outlast the first call to
  // reach both. The hresult in the answers is kCallRejected, 0x80010001, as a signed 32-bit
  // number; the stage tells which job failed.
  sim.rules().failCall(u"Documents", 1, hresult::kCallRejected,
                       wordsim::CallRules::kEveryLaterCall);
  EXPECT_EQ(list(),
            R"({"ok":false,"error":"busy","stage":"enumerate_documents","hresult":-2147418111})");
  EXPECT_EQ(
      scan(""),
      R"({"ok":false,"error":"busy","stage":"scan_enumerate_documents","hresult":-2147418111})");
  EXPECT_EQ(
      read("Brief.docx"),
      R"({"ok":false,"error":"busy","stage":"read_enumerate_documents","hresult":-2147418111})");
}

TEST_F(DocumentJobsTest, AnInstanceWithoutProtectedViewWindowsListsNothing) {
  openDocuments(1);
  // The missing member costs the instance its ordinary document D1 as well. As it is the only
  // instance, the whole listing fails, with the code for an unknown name, 0x80020006.
  sim.rules().hideMember(u"ProtectedViewWindows");
  EXPECT_EQ(
      list(),
      R"({"ok":false,"error":"com_error","stage":"enumerate_documents","hresult":-2147352570})");
}

TEST_F(DocumentJobsTest, ANameOrPathThatIsNoValidUtf16SpoilsTheWholeList) {
  openDocuments(1);
  // An unpaired high surrogate has no UTF-8 form. The list and the scan have to put this name into
  // their answers and fail as a whole; reading D1 still works, because its answer holds nothing
  // but D1's text.
  sim.instances()[0]->addDocument(u"Brief\xD800.docx", u"");
  EXPECT_EQ(list(), R"({"ok":false,"error":"encoding"})");
  EXPECT_EQ(scan(""), R"({"ok":false,"error":"encoding"})");
  EXPECT_EQ(read("D1"), R"({"ok":true,"text":"D1\r"})");
}

struct ScanLimitCase {
  const char* name;
  const char* request;
  int withText;  // of five documents, the first ones that carry "text"
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const ScanLimitCase& c, std::ostream* out) {
  *out << c.name;
}

class ScanLimitTest : public DocumentJobsTest, public testing::WithParamInterface<ScanLimitCase> {};

TEST_P(ScanLimitTest, ReadsTheTextsOfTheFirstDocumentsAndListsAll) {
  openDocuments(5);
  std::string expected = R"({"ok":true,"docs":[)";
  for (int i = 1; i <= 5; ++i) {
    std::string name = "D";
    name += std::to_string(i);
    if (i > 1) expected += ',';
    expected += R"({"name":")" + name;
    expected += R"(","path":"","read_only":false,"protected_view":false,"instance":0)";
    // With withText 2, D1 and D2 get a "text" member and D3 to D5 end after the instance number.
    // In the raw string \r stays a backslash and an r, which is how the JSON answer spells the
    // paragraph mark.
    if (i <= GetParam().withText) expected += R"(,"text":")" + name + R"(\r")";
    expected += "}";
  }
  expected += "]}";
  EXPECT_EQ(scan(GetParam().request), expected);
}

// An empty request, an object without max_docs and a limit of 0 all read the five texts, as does a
// limit above the number of open documents. The last case shows that whitespace around the object
// and unknown members are accepted.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScanLimitTest,
    testing::Values(ScanLimitCase{"Empty", "", 5}, ScanLimitCase{"NoMembers", "{}", 5},
                    ScanLimitCase{"Zero", R"({"max_docs":0})", 5},
                    ScanLimitCase{"Two", R"({"max_docs":2})", 2},
                    ScanLimitCase{"MoreThanOpen", R"({"max_docs":9})", 5},
                    ScanLimitCase{"WhitespaceAround", " \t\r\n{\"max_docs\":1,\"x\":[]}\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentJobsTest, AFailedReadCountsTowardsTheLimit) {
  openDocuments(3);
  // Only D1's first read fails, so a second try would have succeeded: kFail is not retried. D1 and
  // D2 use up the limit of 2, which leaves D3 listed without text or error.
  sim.rules().failCall(u"Content", 1, hresult::kFail);
  EXPECT_EQ(
      scan(R"({"max_docs":2})"),
      R"({"ok":true,"docs":[)"
      R"({"name":"D1","path":"","read_only":false,"protected_view":false,"instance":0,"read_error":"com_error"},)"
      R"({"name":"D2","path":"","read_only":false,"protected_view":false,"instance":0,"text":"D2\r"},)"
      R"({"name":"D3","path":"","read_only":false,"protected_view":false,"instance":0}]})");
}

TEST_F(DocumentJobsTest, AFailedTextOnlyMarksItsDocument) {
  openDocuments(3);
  // Three failures are exactly D1's tries: with fewer tries D2 would meet the rest of them, and
  // with more D1 would succeed.
  sim.rules().failCall(u"Text", 1, hresult::kServerCallRetryLater, 3);
  // The lone low surrogate goes into D3's text, not its name, so it costs D3 its text but leaves
  // the rest of the list intact.
  sim.instances()[0]->documents()[2]->append(u"\xDC00");
  const std::string answer = scan("");
  EXPECT_NE(answer.find(R"("instance":0,"read_error":"busy"})"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("instance":0,"text":"D2\r"})"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("instance":0,"read_error":"encoding"})"), std::string::npos) << answer;
  EXPECT_EQ(sleeps.size(), 3u) << "the busy read was retried";
}

class RejectedScanTest : public DocumentJobsTest,
                         public testing::WithParamInterface<const char*> {};

TEST_P(RejectedScanTest, AnswersInvalidParamBeforeLookingForTheWordProcessor) {
  // With a document open, a request that got through would list it. The empty call record then
  // shows that the refusal came before the first call to the word processor.
  openDocuments(1);
  EXPECT_EQ(scan(GetParam()), R"({"ok":false,"error":"invalid_param"})");
  EXPECT_TRUE(sim.rules().calls().empty());
}

// A blank alone is refused although the empty request is accepted, and so is anything but
// whitespace after the closing brace.
INSTANTIATE_TEST_SUITE_P(Requests, RejectedScanTest,
                         testing::Values(R"({"max_docs":-1})", R"({"max_docs":"2"})",
                                         R"({"max_docs":1.5})", R"({"max_docs":null})", "[]",
                                         R"({} {})", "{}x", " ", "null"));

TEST_F(DocumentJobsTest, ReadsTheTextOfTheFirstDocumentOfThatNameAndFolder) {
  openTwoInstances();
  // A second Brief.docx, in another instance and folder. The bare name and the empty path both
  // lead to the first one; only the path D:\Akten picks this one.
  test::addLetter(*sim.instances()[1], u"Brief.docx", u"D:\\Akten", {{u"zweiter", {}}});
  EXPECT_EQ(read("Brief.docx"), R"({"ok":true,"text":"Sehr geehrte Name\r"})");
  EXPECT_EQ(read(R"({"name":"Brief.docx","path":""})"),
            R"({"ok":true,"text":"Sehr geehrte Name\r"})");
  EXPECT_EQ(read(R"({"path":"D:\\Akten","name":"Brief.docx","extra":1})"),
            R"({"ok":true,"text":"zweiter\r"})");
  EXPECT_EQ(read(R"({"name":"Anhang.docx","path":"C:\\Downloads"})"), R"({"ok":true,"text":"\r"})")
      << "protected view is read like any other";
}

struct ReadCase {
  const char* name;
  std::string_view request;
  const char* answer;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadRequestTest : public DocumentJobsTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRequestTest, Answers) {
  openTwoInstances();
  // The document's name starts with a blank and a brace. A request " {x" has to find it, since
  // only a request that begins with the brace itself is read as an object.
  test::addLetter(*sim.instances()[0], u" {x", u"", {{u"benannt", {}}});
  EXPECT_EQ(read(GetParam().request), GetParam().answer);
}

constexpr auto kInvalidParam = R"({"ok":false,"error":"invalid_param"})";
constexpr auto kDocNotFound = R"({"ok":false,"error":"doc_not_found"})";

// Names and paths are compared exactly: another letter case or a trailing backslash gives
// doc_not_found, not a match. The malformed object lacks its closing brace, and in the invalid
// UTF-8 case the byte C3 is followed by a full stop instead of a continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Requests, ReadRequestTest,
    testing::Values(ReadCase{"Empty", "", kInvalidParam},
                    ReadCase{"ObjectWithoutPath", R"({"name":"Brief.docx"})", kInvalidParam},
                    ReadCase{"ObjectWithEmptyName", R"({"name":"","path":""})", kInvalidParam},
                    ReadCase{"NameNoString", R"({"name":1,"path":""})", kInvalidParam},
                    ReadCase{"MalformedObject", R"({"name":"Brief.docx","path":"")", kInvalidParam},
                    ReadCase{"NameInInvalidUtf8", "Brief\xC3.docx", kInvalidParam},
                    ReadCase{"OtherLetterCase", "brief.docx", kDocNotFound},
                    ReadCase{"PathWithTrailingSeparator",
                             R"({"name":"Brief.docx","path":"C:\\Briefe\\"})", kDocNotFound},
                    ReadCase{"PathInOtherLetterCase",
                             R"({"name":"Brief.docx","path":"c:\\briefe"})", kDocNotFound},
                    ReadCase{"LeadingBlankMakesAName", " {x", R"({"ok":true,"text":"benannt\r"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentJobsTest, AFailedReadAnswersWithoutStage) {
  openDocuments(1);
  sim.instances()[0]->addDocument(u"Kaputt.docx", u"").append(u"\xD800");
  // All three tries of the text fail, so the busy code becomes the answer.
  sim.rules().failCall(u"Text", 1, hresult::kCallRejected, 3);
  EXPECT_EQ(read("D1"), R"({"ok":false,"error":"busy"})");
  // Calls are counted from the start of the test: the read above made the first call of "Content",
  // so this hits the next read. It also shows that the busy retries repeated "Text" without
  // fetching "Content" again.
  sim.rules().failCall(u"Content", 2, hresult::kFail);
  EXPECT_EQ(read("D1"), R"({"ok":false,"error":"com_error"})");
  EXPECT_EQ(read("Kaputt.docx"), R"({"ok":false,"error":"encoding"})");
}

TEST_F(DocumentJobsTest, TheTextKeepsTheWordProcessorsControlCharacters) {
  test::addLetter(sim.addInstance(), u"Brief.docx", u"", {{u"Zeile\r\t\"Zitat\"\x0B\x07", {}}});
  EXPECT_EQ(read("Brief.docx"), R"({"ok":true,"text":"Zeile\r\t\"Zitat\"\u000b\u0007\r"})");
}

}  // namespace
}  // namespace docfill
