/*
 * Accepts two request forms, told apart by the first byte alone, and refuses an empty name in
 * both.
 */
#include "native/docfill/requests/read_request.h"

#include "native/docfill/json/json_reader.h"

namespace docfill {

std::optional<DocumentTarget> parseReadRequest(std::string_view request) {
  DocumentTarget target;
  // A blank before the brace makes the whole text a name, since nothing is trimmed here.
  if (!request.empty() && request.front() == '{') {
    const std::optional<JsonValue> document = parseJsonDocument(request);
    if (!document || !readDocumentTarget(*document, target)) return std::nullopt;
  } else if (!convertDocumentText(request, target.name)) {
    return std::nullopt;
  }
  if (target.name.empty()) return std::nullopt;
  return target;
}

}  // namespace docfill
