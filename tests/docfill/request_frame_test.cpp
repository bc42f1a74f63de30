/*
 * Feeds answerRequest and answerJob with jobs that throw or echo, and checks the answer text: an
 * exception must become a JSON error instead of leaving the frame.
 */
#include "native/docfill/exports/request_frame.h"

#include "native/docfill/answers/answer_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace docfill {
namespace {

std::string answerText(char* answer) {
  EXPECT_NE(answer, nullptr);
  // The text is copied before the memory goes back, since the answer must not be read after its
  // release.
  std::string text = answer ? answer : "";
  releaseAnswerMemory(answer);
  return text;
}

TEST(RequestFrameTest, AJobThatRunsOutOfMemoryAnswersOutOfMemory) {
  auto job = [](const std::string&) -> std::string { throw std::bad_alloc(); };
  EXPECT_EQ(answerText(answerRequest("{}", job)), R"({"ok":false,"error":"out_of_memory"})");
}

TEST(RequestFrameTest, AnyOtherFailureOfAJobAnswersInternalError) {
  // answerJob takes a job without a request; logic_error represents the exceptions other than
  // bad_alloc.
  auto job = []() -> std::string { throw std::logic_error("unforeseen"); };
  EXPECT_EQ(answerText(answerJob(job)), R"({"ok":false,"error":"internal_error"})");
}

TEST(RequestFrameTest, TheJobGetsTheRequestText) {
  auto job = [](const std::string& request) { return request + "!"; };
  std::string request = "{\"a\":1}";
  EXPECT_EQ(answerText(answerRequest(request.c_str(), job)), "{\"a\":1}!");
}

}  // namespace
}  // namespace docfill
