#pragma once

#include "native/docfill/requests/document_target.h"

#include <optional>
#include <string_view>

namespace docfill {

// The document a read names. A request that begins with "{" is a JSON object with "name" and
// "path"; any other is the name itself, of a document in any folder. None when the request is
// malformed or the name is empty.
std::optional<DocumentTarget> parseReadRequest(std::string_view request);

}  // namespace docfill
