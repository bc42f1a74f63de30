#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// A requested section that was not written, and why ("heading_not_found", "deselected",
// "empty_field" or "duplicate_heading").
struct SkippedSection {
  std::string category;
  std::string_view reason;
};

// One requested section in a conflict answer: the state of its body ("heading_not_found" when
// it has none) and whether its new text is empty.
struct ConflictEntry {
  std::string category;
  std::string_view state;
  bool outgoingEmpty;
};

// {"ok":true,"result":<result>,"replaced":[...],"skipped":[{"category":..,"reason":..}],
//  "elapsed_ms":<n>}; the replaced categories sorted by their bytes.
std::string makeSectionsAnswer(std::string_view result, std::vector<std::string> replaced,
                               const std::vector<SkippedSection>& skipped, std::uint64_t elapsedMs);

// {"ok":true,"result":"conflict","sections":[{"category":..,"state":..[,"outgoing_empty":true]}],
//  "elapsed_ms":<n>}
std::string makeConflictAnswer(const std::vector<ConflictEntry>& entries, std::uint64_t elapsedMs);

}  // namespace docfill
