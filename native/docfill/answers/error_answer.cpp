/*
 * Builds the JSON text of failed calls by appending to one shared prefix. The two staged forms
 * differ only in their code and in the members they hand to the common helper, which closes the
 * object.
 */
#include "native/docfill/answers/error_answer.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/json/json_writer.h"

namespace docfill {
namespace {

constexpr std::string_view kErrorPrefix = "{\"ok\":false,\"error\":";

std::string stagedAnswer(std::string_view code, std::string_view stage, std::string_view members) {
  std::string answer(kErrorPrefix);
  answer += quoteJson(code);
  answer += ",\"stage\":";
  answer += quoteJson(stage);
  // Appended unescaped, so the text must already be valid JSON; empty text leaves just code and
  // stage.
  answer += members;
  answer += '}';
  return answer;
}

}  // namespace

std::string_view busyOr(HResult result, std::string_view code) {
  return isBusyHresult(result) ? answer::kBusy : code;
}

std::string makeErrorAnswer(std::string_view code) {
  std::string answer(kErrorPrefix);
  answer += quoteJson(code);
  answer += '}';
  return answer;
}

std::string makeComErrorAnswer(std::string_view stage, HResult result) {
  // The code is printed as a signed number: E_FAIL, 0x80004005, appears as -2147467259.
  return stagedAnswer(busyOr(result, answer::kComError), stage,
                      ",\"hresult\":" + std::to_string(result));
}

std::string makeFingerprintAnswer(std::string_view stage, std::string_view members) {
  return stagedAnswer(answer::kFingerprintMismatch, stage, members);
}

}  // namespace docfill
