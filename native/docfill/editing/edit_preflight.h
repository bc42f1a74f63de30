#pragma once

#include "native/docfill/instances/word_documents.h"

#include <optional>
#include <string>
#include <string_view>

namespace docfill {

// Why a document may not be changed, as the answer: "protected_view", "read_only", the COM
// failure at `stage` of reading its protection or change tracking, "protected",
// "track_revisions"; none when it may.
std::optional<std::string> refuseUneditable(const AutomationCalls& calls,
                                            const WordDocumentRef& document,
                                            std::string_view stage);

}  // namespace docfill
