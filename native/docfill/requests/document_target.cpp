/*
 * Turns the document object of a request into UTF-16 name and path, refusing a NUL before any
 * conversion.
 */
#include "native/docfill/requests/document_target.h"

#include "native/docfill/json/json_reader.h"
#include "native/docfill/text/utf_conversion.h"

namespace docfill {

bool convertDocumentText(std::string_view utf8, std::u16string& wide) {
  return utf8.find('\0') == std::string_view::npos && utf8ToWide(utf8, wide);
}

bool readDocumentTarget(const JsonValue& document, DocumentTarget& target) {
  std::string name;
  std::string path;
  // Both members are fetched before either is converted, so a missing or non-string one fails with
  // `target` untouched.
  return jsonStringMember(jsonMember(document, "name"), name, true) &&
         jsonStringMember(jsonMember(document, "path"), path, true) &&
         convertDocumentText(name, target.name) && convertDocumentText(path, target.path);
}

}  // namespace docfill
