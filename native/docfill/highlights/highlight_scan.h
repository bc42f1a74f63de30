#pragma once

#include "native/docfill/dispatch/automation_calls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace docfill {

// One yellow-highlighted stretch of a document's main text.
struct HighlightRange {
  std::int32_t start;
  std::int32_t end;  // just behind it
  std::u16string text;
};

// The word processor's colour index of yellow highlighting.
inline constexpr std::int32_t kYellowHighlight = 7;
// At most this many searches per scan, so a document whose search never ends cannot hold the
// job; reaching it fails the scan with 0x80070038.
inline constexpr int kMaxHighlightSearches = 500;

// Lists the yellow highlights of a document in document order with the word processor's own
// search for highlighted text, passing over other colours. Changes the search settings of the
// document's find object, never its text or formatting. After a failure `highlights` holds
// what was found so far.
HResult scanYellowHighlights(const AutomationCalls& calls, AutomationObject* document,
                             std::vector<HighlightRange>& highlights);

}  // namespace docfill
