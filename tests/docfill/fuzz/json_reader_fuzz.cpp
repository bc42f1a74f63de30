// Fuzz target of the library's JSON reader, run by hand with run_json_fuzz.sh (libFuzzer and
// AddressSanitizer). Besides crashes and sanitizer findings it checks that every text the
// reader produced, keys included, comes back unchanged through quoteJson and the reader.
#include "native/docfill/json/json_reader.h"
#include "native/docfill/json/json_writer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkRoundTrip(const std::string& text) {
  const auto back = docfill::parseJsonDocument(docfill::quoteJson(text));
  if (!back || back->kind != docfill::JsonKind::string || back->text != text) std::abort();
}

void checkTexts(const docfill::JsonValue& value) {
  switch (value.kind) {
    case docfill::JsonKind::string:
      checkRoundTrip(value.text);
      break;
    case docfill::JsonKind::array:
      for (const docfill::JsonValue& element : value.elements) checkTexts(element);
      break;
    case docfill::JsonKind::object:
      for (const auto& [key, member] : value.members) {
        checkRoundTrip(key);
        checkTexts(member);
      }
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = docfill::parseJsonDocument(text)) checkTexts(*value);
  return 0;
}
