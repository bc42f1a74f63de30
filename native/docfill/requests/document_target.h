#pragma once

#include "native/docfill/json/json_value.h"

#include <string>
#include <string_view>

namespace docfill {

// The open document a request names, in the word processor's UTF-16.
struct DocumentTarget {
  std::u16string name;
  std::u16string path;  // empty matches any folder
};

// Converts a document name or folder from the request. Fails for invalid UTF-8 and for a NUL
// (which the JSON escape \u0000 can carry): no document has one, and Windows would cut the
// text short there.
bool convertDocumentText(std::string_view utf8, std::u16string& wide);

// Reads "name" and "path" of a request's document object; both are required strings.
bool readDocumentTarget(const JsonValue& document, DocumentTarget& target);

}  // namespace docfill
