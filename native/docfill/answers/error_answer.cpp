#include "native/docfill/answers/error_answer.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/json/json_writer.h"

namespace docfill {
namespace {

constexpr std::string_view kErrorPrefix = "{\"ok\":false,\"error\":";

}  // namespace

std::string makeErrorAnswer(std::string_view code) {
  std::string answer(kErrorPrefix);
  answer += quoteJson(code);
  answer += '}';
  return answer;
}

std::string makeComErrorAnswer(std::string_view stage, HResult result) {
  std::string answer(kErrorPrefix);
  answer += quoteJson(isBusyHresult(result) ? answer::kBusy : answer::kComError);
  answer += ",\"stage\":";
  answer += quoteJson(stage);
  answer += ",\"hresult\":";
  answer += std::to_string(result);
  answer += '}';
  return answer;
}

}  // namespace docfill
