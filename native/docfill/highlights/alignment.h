#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace docfill {

// Entry of a highlight that can be more than one stretch.
inline constexpr std::int32_t kAmbiguousStretch = -2;

// Places each current highlight text on the stretch of the template it must be, where the
// current texts are an ordered sub-list of the stretches (texts compared in their comparison
// form): an entry is the one stretch index the highlight takes in every complete matching,
// or kAmbiguousStretch. The indexes that are set strictly increase. Empty when the current
// texts are no ordered sub-list of the stretches, and when there are none.
std::vector<std::int32_t> alignHighlights(const std::vector<std::u16string>& current,
                                          const std::vector<std::u16string>& stretches);

}  // namespace docfill
