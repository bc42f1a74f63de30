#pragma once

#include "native/docfill/requests/document_target.h"

#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// One section to write: its body under the first paragraph that begins with one of
// `headings` is replaced by `text` (a line feed between paragraphs).
struct SectionSpec {
  std::string category = {};                  // the caller's key, echoed as received
  std::vector<std::u16string> headings = {};  // at least one, none empty
  std::u16string text = {};
  std::u16string templateText = {};
  bool hasTemplateText = false;  // even an empty template text is known
  bool skip = false;             // deselected by the user: never written
};

struct WordSectionsRequest {
  DocumentTarget document;
  std::vector<SectionSpec> sections;  // in request order
  bool guard = false;
};

// Reads a section replacement request; false when it does not match the request's schema.
bool parseSectionsRequest(std::string_view text, WordSectionsRequest& request);

}  // namespace docfill
