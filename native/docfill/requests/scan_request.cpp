/*
 * Reduces a scan request to its one optional number, using 0 wherever no limit is given.
 */
#include "native/docfill/requests/scan_request.h"

#include "native/docfill/json/json_reader.h"

namespace docfill {

std::optional<std::int64_t> parseScanRequest(std::string_view request) {
  // Empty text is not a JSON document, so it must be answered before the parser would refuse it.
  if (request.empty()) return 0;
  const std::optional<JsonValue> document = parseJsonDocument(request);
  if (!document || document->kind != JsonKind::object) return std::nullopt;
  const JsonValue* limit = jsonMember(*document, "max_docs");
  if (!limit) return 0;
  if (limit->kind != JsonKind::integer || limit->integer < 0) return std::nullopt;
  return limit->integer;
}

}  // namespace docfill
