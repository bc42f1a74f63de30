#pragma once

#include "native/docfill/answers/fill_answer.h"
#include "native/docfill/highlights/highlight_scan.h"
#include "native/docfill/requests/fill_request.h"

#include <cstdint>
#include <string>
#include <vector>

namespace docfill {

// An accepted fill: the highlight it replaces and its value.
struct PlannedFill {
  std::int32_t gapOrdinal;
  std::int32_t start;
  std::int32_t end;
  std::u16string value;
};

struct FillPlan {
  std::vector<PlannedFill> planned;  // in request order
  std::vector<SkippedFill> skipped;  // in request order
};

// Checks each fill, in request order, against the current highlight aligned to its word
// ordinal: none is "already_filled_or_unhighlighted", other text (in the comparison form) is
// "text_mismatch", a highlight an earlier fill took is "duplicate_target".
FillPlan planFills(const std::vector<FillEntry>& fills,
                   const std::vector<HighlightRange>& highlights,
                   const std::vector<std::int32_t>& alignment);

}  // namespace docfill
