/*
 * Sorts the requested fills into those to write and those to skip, with a reason for each skip.
 * The alignment leads from a fill's template ordinal to a current highlight, whose range is
 * planned together with the fill's value. Alignment and highlights must therefore have the same
 * length and order.
 */
#include "native/docfill/fill/fill_plan.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/text/compare_normalizer.h"

#include <algorithm>

namespace docfill {

FillPlan planFills(const std::vector<FillEntry>& fills,
                   const std::vector<HighlightRange>& highlights,
                   const std::vector<std::int32_t>& alignment) {
  FillPlan plan;
  std::vector<bool> taken(highlights.size(), false);
  for (const FillEntry& fill : fills) {
    // At most one highlight holds an ordinal: the aligned indexes strictly increase.
    const auto aligned = std::find(alignment.begin(), alignment.end(), fill.wordOrdinal);
    // With the alignment {0, 2, -2}, ordinal 2 gives target 1, the second current highlight, while
    // ordinal 1 is not found and its fill is skipped.
    const auto target = static_cast<std::size_t>(aligned - alignment.begin());
    std::string_view reason;
    if (aligned == alignment.end()) {
      reason = answer::kAlreadyFilledOrUnhighlighted;
    } else if (normalizeForCompare(fill.originalText) !=
               normalizeForCompare(highlights[target].text)) {
      reason = answer::kTextMismatch;
    } else if (taken[target]) {
      reason = answer::kDuplicateTarget;
    }
    if (!reason.empty()) {
      plan.skipped.push_back({fill.gapOrdinal, reason});
      continue;
    }
    // Set only for accepted fills, so one skipped for its text does not block a later fill of the
    // same highlight.
    taken[target] = true;
    const HighlightRange& highlight = highlights[target];
    plan.planned.push_back({fill.gapOrdinal, highlight.start, highlight.end, fill.value});
  }
  return plan;
}

}  // namespace docfill
