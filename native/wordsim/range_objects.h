#pragma once

#include "native/wordsim/document_model.h"
#include "native/wordsim/sim_object.h"

#include <memory>

namespace wordsim {

// "Range" over a span of a document's story: "Start", "End", "Text", "HighlightColorIndex",
// "Font", "Find", "TextRetrievalMode", "Collapse" and "Delete".
ObjectRef makeRangeObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span);

// The value a formatting property reads over [start, end): the characters' common value, or
// kUndefined when they differ (an empty stretch reads `empty`).
template <typename Read>
std::int32_t commonFormat(const DocumentModel& document, const Span& span, Read read,
                          std::int32_t empty) {
  if (span.start >= span.end) return empty;
  const std::int32_t first = read(document.formatAt(span.start));
  for (std::int32_t i = span.start + 1; i < span.end; ++i) {
    if (read(document.formatAt(i)) != first) return kUndefined;
  }
  return first;
}

}  // namespace wordsim
