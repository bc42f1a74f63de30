#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// A requested fill that was not made, and why ("already_filled_or_unhighlighted",
// "text_mismatch" or "duplicate_target").
struct SkippedFill {
  std::int32_t gapOrdinal;
  std::string_view reason;
};

// [{"gap_ordinal":<n>,"reason":<reason>},...]
std::string makeSkippedList(const std::vector<SkippedFill>& skipped);

// {"ok":true,"result":<result>,"filled":[...],"skipped":[...],"elapsed_ms":<n>}
std::string makeFillAnswer(std::string_view result, const std::vector<std::int32_t>& filled,
                           const std::vector<SkippedFill>& skipped, std::uint64_t elapsedMs);

}  // namespace docfill
