/*
 * Loads the built library and calls its six exports through function pointers, as a host program
 * would. The fixture binds them anew for each test, compares answers as text and counts the worker
 * threads since SetUp, which shows which calls start the worker. The tests that expect no_word
 * rely on the simulator, shared by the whole process, having no instance.
 */
#include "native/wordsim/word_sim.h"
#include "tests/docfill/limit_requests.h"
#include "tests/docfill/loaded_library.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace docfill {
namespace {

using RequestExport = char* (*)(const char*);
using ListExport = char* (*)();
using FreeExport = void (*)(char*);

constexpr std::size_t kLimit = test::kLargestRequest;
constexpr auto kInvalidParam = R"({"ok":false,"error":"invalid_param"})";
constexpr auto kNoWord = R"({"ok":false,"error":"no_word"})";

class ExportsTest : public testing::Test {
protected:
  void SetUp() override {
    // The library member is already loaded at this point, so a worker counted later was started by
    // an export call, not by loading.
    threadsBefore = test::workerThreadCount();
    for (std::size_t i = 0; i < kRequestExports.size(); ++i) {
      requestExports[i] = library.bind<RequestExport>(kRequestExports[i]);
      ASSERT_NE(requestExports[i], nullptr) << kRequestExports[i];
    }
    list = library.bind<ListExport>("wordListOpenDocs");
    release = library.bind<FreeExport>("wordFreeString");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(release, nullptr);
  }

  // Calls an export and hands back its answer as text, releasing it the library's way.
  std::string answerOf(char* answer) {
    // ASSERT_NE needs a function that returns void, so a null answer is reported here and left by
    // hand before std::string would read it.
    EXPECT_NE(answer, nullptr);
    if (!answer) return {};
    std::string text(answer);
    release(answer);
    return text;
  }
  int startedWorkers() const { return test::workerThreadCount() - threadsBefore; }

  static constexpr std::array<const char*, 4> kRequestExports{
      "wordScanDocuments", "wordReadDoc", "wordFillHighlights", "wordReplaceSections"};

  int threadsBefore = 0;
  test::LoadedLibrary library;
  std::array<RequestExport, 4> requestExports{};
  ListExport list = nullptr;
  FreeExport release = nullptr;
};

TEST_F(ExportsTest, ANullRequestAnswersInvalidParamWithoutStartingTheWorker) {
  for (RequestExport call : requestExports) EXPECT_EQ(answerOf(call(nullptr)), kInvalidParam);
  EXPECT_EQ(startedWorkers(), 0);
}

TEST_F(ExportsTest, ARequestOneByteOverTheLimitAnswersInvalidParamWithoutStartingTheWorker) {
  const std::string oversized(kLimit + 1, ' ');
  for (RequestExport call : requestExports)
    EXPECT_EQ(answerOf(call(oversized.c_str())), kInvalidParam);
  EXPECT_EQ(startedWorkers(), 0);
}

TEST_F(ExportsTest, ARequestOfExactlyTheLimitPassesAndStartsTheOneWorker) {
  for (std::size_t i = 0; i < requestExports.size(); ++i) {
    // The request at index i is made for the export at index i of kRequestExports. The answer
    // no_word shows that the request was accepted and got as far as the search for the word
    // processor; the four calls share one worker.
    ASSERT_EQ(test::largestRequests()[i].size(), kLimit);
    EXPECT_EQ(answerOf(requestExports[i](test::largestRequests()[i].c_str())), kNoWord)
        << kRequestExports[i];
  }
  EXPECT_EQ(startedWorkers(), 1);
}

TEST_F(ExportsTest, AnUnterminatedRequestIsNotReadPastTheLimit) {
  // The request's bytes end right before a page that must not be read.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with pages of 4096 bytes, 5000 bytes would take 8192.
  const std::size_t readable = (kLimit + 1 + page - 1) / page * page;
  void* mapping =
      mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  auto* bytes = static_cast<char*>(mapping);
  ASSERT_EQ(mprotect(bytes + readable, page, PROT_NONE), 0);
  // The last of the kLimit + 1 bytes sits right before the locked page and there is no NUL, so
  // reading one byte more would end the process.
  char* request = bytes + readable - (kLimit + 1);
  std::memset(request, 'x', kLimit + 1);
  for (RequestExport call : requestExports) EXPECT_EQ(answerOf(call(request)), kInvalidParam);
  munmap(mapping, readable + page);
}

TEST_F(ExportsTest, AnEmptyRequestPassesTheFrame) {
  EXPECT_EQ(answerOf(requestExports[0]("")), kNoWord);
}

TEST_F(ExportsTest, TheListTakesNoRequest) {
  EXPECT_EQ(answerOf(list()), kNoWord);
  EXPECT_EQ(startedWorkers(), 1);
}

TEST_F(ExportsTest, TheLibraryFindsTheSimulatedWordProcessor) {
  wordsim::WordSim& sim = wordsim::WordSim::instance();
  // The tests and the library use the same simulator object. The reset at the end matters to the
  // tests that expect no_word.
  sim.reset();
  sim.addInstance().addDocument(u"Gr\u00FC\u00DFe.docx", u"C:\\Briefe").append(u"Hallo");
  EXPECT_EQ(
      answerOf(list()),
      R"({"ok":true,"docs":[{"name":"Grüße.docx","path":"C:\\Briefe","read_only":false,"protected_view":false,"instance":0}]})");
  // The literal is split because a hex escape takes every hex digit that follows, so the "e" would
  // become part of \x9F.
  EXPECT_EQ(answerOf(requestExports[1]("Gr\xC3\xBC\xC3\x9F"
                                       "e.docx")),
            R"({"ok":true,"text":"Hallo\r"})");
  sim.reset();
}

TEST_F(ExportsTest, FreeingNullDoesNothing) {
  release(nullptr);
}

TEST_F(ExportsTest, UnloadingDrainsAndEndsTheWorkerAndALaterLoadStartsAfresh) {
  EXPECT_EQ(answerOf(list()), kNoWord);
  ASSERT_EQ(startedWorkers(), 1);
  library.unload();
  EXPECT_EQ(startedWorkers(), 0);
  test::LoadedLibrary again;
  auto listAgain = again.bind<ListExport>("wordListOpenDocs");
  // answerOf would call release, which points into the unloaded library. This answer is therefore
  // checked and freed by hand, with the function of the library that made it.
  char* answer = listAgain();
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, kNoWord);
  again.bind<FreeExport>("wordFreeString")(answer);
}

TEST_F(ExportsTest, OnlyTheSixExportsAreVisible) {
  // The mangled names of two internal functions, comWorker and copyRequest; neither may be found
  // from outside.
  EXPECT_EQ(library.symbol("_ZN7docfill9comWorkerEv"), nullptr);
  EXPECT_EQ(library.symbol("_ZN7docfill11copyRequestEPKc"), nullptr);
}

}  // namespace
}  // namespace docfill
