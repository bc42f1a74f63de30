/*
 * Writes the import's templates, candidates and scan results as JSON objects and reads them back,
 * so that they can pass between the app and the scan's worker. An optional value that is not set
 * is left out of the object instead of being written as null. The scan result nests the
 * candidate's own form, so a key changed in one writer must be changed in its reader too.
 */
#include "app/connectors/word/word_import_types.h"

#include "app/connectors/word/word_answer_fields.h"

namespace tirva {

namespace wa = word_answer;

Json WordImportTemplate::toJson() const {
  Json json{{"id", id}, {"display_name", displayName}};
  if (signature) json["signature"] = signature->toJson();
  return json;
}

WordImportTemplate WordImportTemplate::fromJson(const Json& json) {
  const Json* signature = wa::field(json, "signature");
  return {wa::requiredText(json, "id"), wa::requiredText(json, "display_name"),
          signature ? AutoRecognition::fromJson(*signature) : std::nullopt};
}

Json WordImportCandidate::toJson() const {
  Json json{{"patient_identifier", patientIdentifier}};
  if (templateId) json["template_id"] = *templateId;
  if (templateName) json["template_name"] = *templateName;
  json["document"] = Json{{"name", document.name}, {"path", document.path}};
  return json;
}

WordImportCandidate WordImportCandidate::fromJson(const Json& json) {
  const Json* document = wa::field(json, "document");
  // The exception passes through WordScanResult::fromJson as well, so one entry without a document
  // object fails the whole result.
  if (!document || !document->is_object())
    throw TirvaError(QStringLiteral("A letter candidate has no document"));
  return {wa::requiredText(json, "patient_identifier"),
          wa::optionalText(json, "template_id"),
          wa::optionalText(json, "template_name"),
          {wa::requiredText(*document, "name"), wa::requiredText(*document, "path")}};
}

Json WordScanResult::toJson() const {
  Json json = Json::object();
  if (candidate) json["candidate"] = candidate->toJson();
  if (!candidates.isEmpty()) {
    Json list = Json::array();
    for (const WordImportCandidate& entry : candidates) list.push_back(entry.toJson());
    json["candidates"] = std::move(list);
  }
  if (error) json["error"] = *error;
  return json;
}

WordScanResult WordScanResult::fromJson(const Json& json) {
  WordScanResult result;
  // A single candidate wins: the list and the error are not read once it is found.
  if (const Json* candidate = wa::field(json, "candidate"); candidate && candidate->is_object()) {
    result.candidate = WordImportCandidate::fromJson(*candidate);
    return result;
  }
  for (const Json& entry : wa::optionalList(json, "candidates"))
    result.candidates.append(WordImportCandidate::fromJson(entry));
  // An error that arrives beside candidates is dropped, and an empty object reads as "unknown".
  if (result.candidates.isEmpty())
    result.error = wa::optionalText(json, "error").value_or(QStringLiteral("unknown"));
  return result;
}

bool isWordComMode(const QString& mode) {
  return mode == QLatin1String("word_com");
}

}  // namespace tirva
