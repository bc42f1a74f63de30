/*
 * Takes a job from its request's target to an open document and its text, in steps that build on
 * each other: connect and list, pick by name and folder, refuse what may not be edited. Each step
 * hands back an empty optional on success and otherwise the answer or the answer word, so a caller
 * stops at the first value it gets.
 */
#include "native/docfill/jobs/document_session.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/editing/edit_preflight.h"
#include "native/docfill/text/utf_conversion.h"

namespace docfill {

std::optional<std::string> openDocuments(const JobContext& context, std::string_view stage,
                                         DocumentList& documents) {
  InstanceList instances;
  const HResult connected = connectWordInstances(context.calls, context.desktop, instances);
  if (!succeeded(connected)) return makeErrorAnswer(busyOr(connected, answer::kNoWord));
  const HResult listed = enumerateDocuments(context.calls, instances, documents);
  if (!succeeded(listed)) return makeComErrorAnswer(stage, listed);
  return std::nullopt;
}

// `chosen` points into `documents`, so the list must outlive it and must not be refilled or grown
// while it is in use.
std::optional<std::string> openDocument(const JobContext& context, std::string_view stage,
                                        const DocumentTarget& target, DocumentList& documents,
                                        const WordDocumentRef*& chosen) {
  if (std::optional<std::string> failure = openDocuments(context, stage, documents)) {
    return failure;
  }
  chosen = findDocument(documents, target.name, target.path);
  if (!chosen) return makeErrorAnswer(answer::kDocNotFound);
  return std::nullopt;
}

std::optional<std::string> openEditableDocument(
    const JobContext& context, std::string_view listStage, std::string_view preflightStage,
    const DocumentTarget& target, DocumentList& documents, const WordDocumentRef*& chosen) {
  if (std::optional<std::string> failure =
          openDocument(context, listStage, target, documents, chosen)) {
    return failure;
  }
  // `chosen` is already set here and stays set when the preflight refuses; the returned answer
  // decides, not the pointer.
  return refuseUneditable(context.calls, *chosen, preflightStage);
}

std::optional<std::string_view> readDocumentText(const AutomationCalls& calls,
                                                 AutomationObject* document, std::string& text) {
  ObjectRef content;
  std::u16string wide;
  HResult result = calls.getObjectProperty(document, u"Content", content);
  if (succeeded(result)) result = calls.getStringProperty(content.get(), u"Text", wide);
  // One check serves both calls: a failed Content leaves its code in `result`, and the Text call
  // is left out.
  if (!succeeded(result)) return busyOr(result, answer::kComError);
  if (!wideToUtf8(wide, text)) return answer::kEncoding;
  return std::nullopt;
}

}  // namespace docfill
