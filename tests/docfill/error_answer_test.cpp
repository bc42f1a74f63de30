/*
 * Pins down the exact JSON of failure answers and the copying of an answer into memory that is
 * released separately.
 */
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/answers/answer_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace docfill {
namespace {

TEST(ErrorAnswerTest, PlainAnswerCarriesTheCode) {
  EXPECT_EQ(makeErrorAnswer("invalid_param"), R"({"ok":false,"error":"invalid_param"})");
}

TEST(ErrorAnswerTest, ComFailureAnswersBusyOnlyForTheTwoBusyCodes) {
  struct Case {
    std::uint32_t code;
    const char* answer;
  };
  // Codes are written as signed 32-bit numbers: 0x8001010A is 2147549450, less 4294967296 gives
  // -2147417846.
  for (
      const Case& c :
      {Case{
           0x8001010A,
           R"({"ok":false,"error":"busy","stage":"scan_enumerate_documents","hresult":-2147417846})"},
       Case{
           0x80010001,
           R"({"ok":false,"error":"busy","stage":"scan_enumerate_documents","hresult":-2147418111})"},
       Case{
           0x80004003,
           R"({"ok":false,"error":"com_error","stage":"scan_enumerate_documents","hresult":-2147467261})"},
       Case{
           0x80020005,
           R"({"ok":false,"error":"com_error","stage":"scan_enumerate_documents","hresult":-2147352571})"}}) {
    EXPECT_EQ(makeComErrorAnswer("scan_enumerate_documents", hresultFromBits(c.code)), c.answer);
  }
}

TEST(ErrorAnswerTest, StagesAreQuoted) {
  EXPECT_EQ(makeComErrorAnswer("a\"b", hresult::kFail),
            R"({"ok":false,"error":"com_error","stage":"a\"b","hresult":-2147467259})");
}

TEST(AnswerMemoryTest, CopiesAreNulTerminatedAndReleasable) {
  // The view's 16 bytes are the 11 of the object, a NUL and "tail". Comparing 17 shows that the
  // copy goes by the view's length, past the inner NUL, and adds a terminator of its own.
  char* copy = copyAnswerToComMemory(std::string_view("{\"ok\":true}\0tail", 16));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, "{\"ok\":true}\0tail\0", 17), 0);
  releaseAnswerMemory(copy);
  // Null is accepted, so a caller may release without checking.
  releaseAnswerMemory(nullptr);
}

}  // namespace
}  // namespace docfill
