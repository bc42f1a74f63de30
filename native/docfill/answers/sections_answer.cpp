/*
 * Writes the two JSON answers about sections: what was replaced and skipped, or the state of each
 * section in a conflict. Both build one string from front to back through the same helpers, so the
 * order of the calls is the order of the members. The elapsed time comes last because its helper
 * also closes the object.
 */
#include "native/docfill/answers/sections_answer.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/json/json_writer.h"

#include <algorithm>

namespace docfill {
namespace {

// Writes the brackets and commas, while `write` must append exactly one JSON value to the same
// string, which it reaches through its own capture.
template <typename Element, typename Write>
void appendArray(std::string& answer, const std::vector<Element>& elements, Write write) {
  answer += '[';
  for (const Element& element : elements) {
    if (&element != &elements.front()) answer += ',';
    write(element);
  }
  answer += ']';
}

// {"category":<category>,"<key>":<value> with the object left open.
void appendCategoryObject(std::string& answer, std::string_view category, std::string_view key,
                          std::string_view value) {
  answer += "{\"category\":";
  answer += quoteJson(category);
  answer += ",\"";
  // The key is not escaped, so it must be plain text such as "reason" or "state".
  answer += key;
  answer += "\":";
  answer += quoteJson(value);
}

void appendElapsed(std::string& answer, std::uint64_t elapsedMs) {
  answer += ",\"elapsed_ms\":";
  answer += std::to_string(elapsedMs);
  answer += '}';
}

}  // namespace

// Takes the replaced categories by value, so sorting leaves the caller's list as it was; the
// skipped sections keep their order.
std::string makeSectionsAnswer(std::string_view result, std::vector<std::string> replaced,
                               const std::vector<SkippedSection>& skipped,
                               std::uint64_t elapsedMs) {
  // std::string compares its bytes as unsigned, so upper case comes before lower case.
  std::sort(replaced.begin(), replaced.end());
  std::string answer = "{\"ok\":true,\"result\":";
  answer += quoteJson(result);
  answer += ",\"replaced\":";
  appendArray(answer, replaced,
              [&](const std::string& category) { answer += quoteJson(category); });
  answer += ",\"skipped\":";
  appendArray(answer, skipped, [&](const SkippedSection& section) {
    appendCategoryObject(answer, section.category, "reason", section.reason);
    answer += '}';
  });
  appendElapsed(answer, elapsedMs);
  return answer;
}

std::string makeConflictAnswer(const std::vector<ConflictEntry>& entries, std::uint64_t elapsedMs) {
  std::string answer = "{\"ok\":true,\"result\":";
  answer += quoteJson(answer::kResultConflict);
  answer += ",\"sections\":";
  appendArray(answer, entries, [&](const ConflictEntry& entry) {
    appendCategoryObject(answer, entry.category, "state", entry.state);
    // The member is written only when true, so a reader must take its absence as false.
    if (entry.outgoingEmpty) answer += ",\"outgoing_empty\":true";
    answer += '}';
  });
  appendElapsed(answer, elapsedMs);
  return answer;
}

}  // namespace docfill
