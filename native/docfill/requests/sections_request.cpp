/*
 * Parses a section replacement request: top-level members first, then each section in array order,
 * written directly into the caller's request. The first mismatch ends the reading and can leave
 * the request partly filled. The request's order and its section objects matter later, because
 * located sections point back to them.
 */
#include "native/docfill/requests/sections_request.h"

#include "native/docfill/json/json_reader.h"
#include "native/docfill/requests/request_fields.h"

namespace docfill {
namespace {

bool readHeadings(const JsonValue* headings, std::vector<std::u16string>& texts) {
  if (!isOfKind(headings, JsonKind::array) || headings->elements.empty()) return false;
  for (const JsonValue& element : headings->elements) {
    std::u16string& heading = texts.emplace_back();
    // Every text begins with the empty string, so an empty heading would match the very first
    // paragraph.
    if (!readWideText(&element, heading) || heading.empty()) return false;
  }
  return true;
}

// Present (even as "") means a template text is known.
bool readTemplateText(const JsonValue* value, SectionSpec& section) {
  // The flag is set before the conversion and tells an absent member from an empty text, which
  // `templateText` alone could not.
  section.hasTemplateText = value != nullptr;
  return !value || readWideText(value, section.templateText);
}

bool readSection(const JsonValue& element, SectionSpec& section) {
  return isOfKind(&element, JsonKind::object) &&
         jsonStringMember(jsonMember(element, "category"), section.category, true) &&
         readWideText(jsonMember(element, "text"), section.text) &&
         readHeadings(jsonMember(element, "headings"), section.headings) &&
         readTemplateText(jsonMember(element, "template_text"), section) &&
         readOptionalBool(jsonMember(element, "skip"), false, section.skip);
}

}  // namespace

bool parseSectionsRequest(std::string_view text, WordSectionsRequest& request) {
  const std::optional<JsonValue> root = parseJsonDocument(text);
  if (!root || root->kind != JsonKind::object) return false;
  const JsonValue* sections = jsonMember(*root, "sections");
  if (!readDocumentMember(*root, request.document) || !isOfKind(sections, JsonKind::array) ||
      !readOptionalBool(jsonMember(*root, "guard"), false, request.guard)) {
    return false;
  }
  // Sections are appended without clearing, so `request` should be fresh. Once locations point to
  // these elements, growing or copying the vector would break the link.
  for (const JsonValue& element : sections->elements) {
    if (!readSection(element, request.sections.emplace_back())) return false;
  }
  return true;
}

}  // namespace docfill
