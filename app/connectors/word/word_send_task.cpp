/*
 * Runs one attempt to fill a letter from a JSON request and reports as JSON how it ended.
 * runWordSendTask checks the patient and the section map, loads the library and passes the other
 * fields, converted by textSet and textMap, to replaceSections. Errors thrown on the way come back
 * as a failed result.
 */
#include "app/connectors/word/word_answer_fields.h"
#include "app/connectors/word/word_send_result.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace wa = word_answer;

namespace {

QSet<QString> textSet(const Json& list) {
  QSet<QString> texts;
  for (const Json& text : list) {
    // One entry of another type rejects the whole list; skipping it would drop a deselection
    // unnoticed.
    if (!text.is_string()) throw TirvaError(QStringLiteral("malformed send request"));
    texts.insert(text.get<QString>());
  }
  return texts;
}

QMap<QString, QString> textMap(const Json* object) {
  // The pointer is null when the request lacks the field, which counts as malformed just like a
  // wrong type.
  if (!object || !object->is_object()) throw TirvaError(QStringLiteral("malformed send request"));
  QMap<QString, QString> texts;
  for (const auto& [key, value] : object->items()) {
    if (!value.is_string()) throw TirvaError(QStringLiteral("malformed send request"));
    texts.insert(QString::fromStdString(key), value.get<QString>());
  }
  return texts;
}

}  // namespace

Json runWordSendTask(const Json& request, const QString& libraryFile) {
  try {
    const Json* patient = wa::field(request, "patient");
    if (!patient || !patient->is_object()) throw TirvaError(QStringLiteral("no patient"));
    const Json* docMapJson = wa::field(request, "doc_map");
    const std::optional<DocMap> docMap = docMapJson ? DocMap::fromJson(*docMapJson) : std::nullopt;
    // Returned before the library is loaded, and with a code of its own instead of "unexpected".
    if (!docMap) return WordSendResult::failure(QStringLiteral("invalid_doc_map")).toJson();
    const WordComClient client(WordComBindings::load(libraryFile));
    const WordSendTarget target{wa::requiredText(*patient, "last_name"),
                                wa::requiredText(*patient, "first_name"),
                                wa::optionalText(*patient, "date_of_birth")};
    const WordReplaceResponse response = client.replaceSections(
        textSet(wa::optionalList(request, "deselected")), *docMap,
        wa::optionalBool(request, "guard").value_or(false), target,
        wa::optionalText(request, "patient_gender"), textMap(wa::field(request, "raw_fields")));
    return WordSendResult::fromReplaceResponse(response).toJson();
  } catch (const WordComException& error) {
    // Keeps the library's code; a TirvaError from the request checks ends in the handler below.
    return WordSendResult::failure(error.code()).toJson();
  } catch (...) {
    logWarning(QStringLiteral("[WORD_SEND] Send task failed (") +
               errorTypeName(std::current_exception()) + u')');
    return WordSendResult::failure(QStringLiteral("unexpected")).toJson();
  }
}

}  // namespace tirva
