/*
 * Answers the text of one document: the request names it, openDocument finds it, readDocumentText
 * fetches it, and the first step that fails supplies the error answer instead.
 */
#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/jobs/document_jobs.h"
#include "native/docfill/jobs/document_session.h"
#include "native/docfill/json/json_writer.h"
#include "native/docfill/requests/read_request.h"

namespace docfill {

// Protected-view and read-only documents are read like any other.
std::string readDocJob(const JobContext& context, std::string_view request) {
  const std::optional<DocumentTarget> target = parseReadRequest(request);
  if (!target) return makeErrorAnswer(answer::kInvalidParam);
  // Has to live until the text is read, since `chosen` points into it.
  DocumentList documents;
  const WordDocumentRef* chosen = nullptr;
  if (std::optional<std::string> failure =
          openDocument(context, answer::kStageReadEnumerateDocuments, *target, documents, chosen)) {
    return *failure;
  }
  std::string text;
  if (std::optional<std::string_view> failure =
          readDocumentText(context.calls, chosen->document.get(), text)) {
    // Here the failure is just a word and still has to be wrapped; the one from openDocument is a
    // complete answer already.
    return makeErrorAnswer(*failure);
  }
  return "{\"ok\":true,\"text\":" + quoteJson(text) + "}";
}

}  // namespace docfill
