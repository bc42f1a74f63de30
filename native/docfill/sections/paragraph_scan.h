#pragma once

#include "native/docfill/dispatch/automation_calls.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// One paragraph of a document's main text.
struct ParagraphRecord {
  std::int32_t start;
  std::int32_t end;            // behind the paragraph mark
  std::u16string fullText;     // hidden text included
  std::u16string visibleText;  // as the range first answers, without hidden text
};

// Reads every paragraph of the document once, in document order (index 0 is the word
// processor's paragraph 1). The first failed call ends the scan with its code; the records read
// until then are of no use. Switches hidden text on for each paragraph's own range only.
HResult scanParagraphs(const AutomationCalls& calls, AutomationObject* document,
                       std::vector<ParagraphRecord>& paragraphs);

// A field placeholder such as "<Name>": a "<" with a ">" somewhere after it.
bool hasPlaceholder(std::u16string_view text);

}  // namespace docfill
