/*
 * Parses a fill request in two stages: the top-level members are checked first, then the entries
 * of "fills" are read in array order. Values go straight into the caller's request and the first
 * mismatch stops the reading, so after false the request may be partly filled.
 */
#include "native/docfill/requests/fill_request.h"

#include "native/docfill/json/json_reader.h"
#include "native/docfill/requests/request_fields.h"

#include <limits>

namespace docfill {
namespace {

// The range is tested in 64 bits before narrowing: 2147483647 passes, while 2147483648 fails
// instead of turning into another number.
bool readOrdinal(const JsonValue& fill, std::string_view key, std::int32_t& ordinal) {
  const JsonValue* value = jsonMember(fill, key);
  if (!isOfKind(value, JsonKind::integer) || value->integer < 0 ||
      value->integer > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  ordinal = static_cast<std::int32_t>(value->integer);
  return true;
}

bool readFill(const JsonValue& element, FillEntry& fill) {
  return isOfKind(&element, JsonKind::object) &&
         readOrdinal(element, "gap_ordinal", fill.gapOrdinal) &&
         readOrdinal(element, "word_ordinal", fill.wordOrdinal) &&
         readWideText(jsonMember(element, "original_text"), fill.originalText) &&
         readWideText(jsonMember(element, "value"), fill.value);
}

bool readStretches(const JsonValue* stretches, std::vector<std::u16string>& texts) {
  // An absent list is valid and leaves `texts` as it was; a JSON null is a present value and fails
  // the next test.
  if (!stretches) return true;
  if (stretches->kind != JsonKind::array) return false;
  for (const JsonValue& element : stretches->elements) {
    if (!readWideText(&element, texts.emplace_back())) return false;
  }
  return true;
}

}  // namespace

// Stretches and fills are appended without clearing, so pass a fresh `request`; a reused one would
// keep its old entries.
bool parseFillRequest(std::string_view text, WordFillRequest& request) {
  const std::optional<JsonValue> root = parseJsonDocument(text);
  if (!root || root->kind != JsonKind::object) return false;
  // These pointers lead into `root`, which must outlive them.
  const JsonValue* fills = jsonMember(*root, "fills");
  const JsonValue* fingerprint = jsonMember(*root, "expected_fingerprint");
  if (!readDocumentMember(*root, request.document) || !isOfKind(fills, JsonKind::array) ||
      !isOfKind(fingerprint, JsonKind::string) ||
      !readOptionalBool(jsonMember(*root, "clear_highlight"), true, request.clearHighlight) ||
      !readStretches(jsonMember(*root, "source_stretches"), request.sourceStretches)) {
    return false;
  }
  request.expectedFingerprint = fingerprint->text;
  for (const JsonValue& element : fills->elements) {
    if (!readFill(element, request.fills.emplace_back())) return false;
  }
  return true;
}

}  // namespace docfill
