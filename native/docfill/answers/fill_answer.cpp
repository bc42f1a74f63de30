/*
 * Writes the answer of a fill run as one JSON object, with the gaps filled and the gaps skipped as
 * arrays in the order the caller gave them.
 */
#include "native/docfill/answers/fill_answer.h"

#include "native/docfill/json/json_writer.h"

namespace docfill {

std::string makeSkippedList(const std::vector<SkippedFill>& skipped) {
  std::string list = "[";
  for (const SkippedFill& fill : skipped) {
    // Compares addresses, not contents, so an equal later entry still gets its comma; front() is
    // not reached for an empty list.
    if (&fill != &skipped.front()) list += ',';
    list += "{\"gap_ordinal\":" + std::to_string(fill.gapOrdinal) + ",\"reason\":";
    list += quoteJson(fill.reason);
    list += '}';
  }
  list += ']';
  return list;
}

std::string makeFillAnswer(std::string_view result, const std::vector<std::int32_t>& filled,
                           const std::vector<SkippedFill>& skipped, std::uint64_t elapsedMs) {
  std::string answer = "{\"ok\":true,\"result\":";
  answer += quoteJson(result);
  answer += ",\"filled\":[";
  // Filled gaps 2 and 5 become [2,5], and no gaps become [].
  for (std::size_t i = 0; i < filled.size(); ++i) {
    if (i > 0) answer += ',';
    answer += std::to_string(filled[i]);
  }
  answer += "],\"skipped\":";
  answer += makeSkippedList(skipped);
  answer += ",\"elapsed_ms\":";
  answer += std::to_string(elapsedMs);
  answer += '}';
  return answer;
}

}  // namespace docfill
