#pragma once

#include "native/docfill/requests/document_target.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// One requested fill: the highlight stretch `wordOrdinal` (of the template's stretches when
// they are given, of the document's current highlights otherwise) must hold `originalText`
// and gets `value`; `gapOrdinal` is the caller's number, echoed in the answer.
struct FillEntry {
  std::int32_t gapOrdinal = 0;
  std::int32_t wordOrdinal = 0;
  std::u16string originalText;
  std::u16string value;
};

struct WordFillRequest {
  DocumentTarget document;
  std::string expectedFingerprint;  // as received
  bool clearHighlight = true;
  std::vector<std::u16string> sourceStretches;
  std::vector<FillEntry> fills;  // in the order they are validated
};

// Reads a fill request; false when it does not match the request's schema.
bool parseFillRequest(std::string_view text, WordFillRequest& request);

}  // namespace docfill
