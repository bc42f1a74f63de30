#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace docfill {

// A line that begins with a short label and a colon ("Befund: ..."): the colon is the line's
// first, neither its first character nor more than this many code units from its start.
inline constexpr std::size_t kMaxLabelLength = 60;

// The index of the colon behind the line's label, or none when it has no label.
inline std::optional<std::size_t> labelColon(std::u16string_view line) {
  const std::size_t colon = line.find(u':');
  if (colon == std::u16string_view::npos || colon == 0 || colon > kMaxLabelLength) {
    return std::nullopt;
  }
  return colon;
}

// The word processor's true, as "Bold" reads and takes it.
inline constexpr std::int32_t kAutomationTrue = -1;

}  // namespace docfill
