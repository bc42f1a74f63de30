/*
 * Small checks that the request parsers chain with &&. They take the pointer from a member lookup
 * as it is, so an absent member needs no test of its own at the call.
 */
#include "native/docfill/requests/request_fields.h"

#include "native/docfill/json/json_reader.h"
#include "native/docfill/text/utf_conversion.h"

namespace docfill {

bool isOfKind(const JsonValue* value, JsonKind kind) {
  return value && value->kind == kind;
}

bool readWideText(const JsonValue* value, std::u16string& text) {
  return isOfKind(value, JsonKind::string) && utf8ToWide(value->text, text);
}

bool readOptionalBool(const JsonValue* value, bool absent, bool& flag) {
  if (!value) {
    flag = absent;
    return true;
  }
  // On this failure `flag` keeps its former value.
  if (value->kind != JsonKind::boolean) return false;
  flag = value->boolean;
  return true;
}

bool readDocumentMember(const JsonValue& request, DocumentTarget& target) {
  // A request that is no object has no members, so it fails here too.
  const JsonValue* document = jsonMember(request, "doc");
  return isOfKind(document, JsonKind::object) && readDocumentTarget(*document, target);
}

}  // namespace docfill
