// The document list, with the texts of the documents (scan) or without (list).
#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/jobs/document_jobs.h"
#include "native/docfill/jobs/document_session.h"
#include "native/docfill/json/json_writer.h"
#include "native/docfill/requests/scan_request.h"
#include "native/docfill/text/utf_conversion.h"

namespace docfill {
namespace {

std::string_view jsonBool(bool value) {
  return value ? "true" : "false";
}

// The element's members in their order, without the closing brace; false when the name or
// the path is not valid UTF-16.
bool appendDocumentMembers(std::string& answer, const WordDocumentRef& document) {
  std::string name;
  std::string path;
  if (!wideToUtf8(document.name, name) || !wideToUtf8(document.path, path)) return false;
  answer += "{\"name\":";
  answer += quoteJson(name);
  answer += ",\"path\":";
  answer += quoteJson(path);
  answer += ",\"read_only\":";
  answer += jsonBool(document.readOnly);
  answer += ",\"protected_view\":";
  answer += jsonBool(document.protectedView);
  answer += ",\"instance\":";
  answer += std::to_string(document.instance);
  return true;
}

void appendText(std::string& answer, const AutomationCalls& calls,
                const WordDocumentRef& document) {
  std::string text;
  if (std::optional<std::string_view> failure =
          readDocumentText(calls, document.document.get(), text)) {
    answer += ",\"read_error\":";
    answer += quoteJson(*failure);
  } else {
    answer += ",\"text\":";
    answer += quoteJson(text);
  }
}

// `textLimit`: none for no texts; otherwise the number of documents, from the first, whose
// text is read (0: all). A failed read counts too.
std::string documentListAnswer(const JobContext& context, std::string_view stage,
                               std::optional<std::int64_t> textLimit) {
  DocumentList documents;
  if (std::optional<std::string> failure = openDocuments(context, stage, documents)) {
    return *failure;
  }
  std::string answer = "{\"ok\":true,\"docs\":[";
  std::int64_t textsRead = 0;
  for (const WordDocumentRef& document : documents) {
    if (&document != &documents.front()) answer += ',';
    if (!appendDocumentMembers(answer, document)) return makeErrorAnswer(answer::kEncoding);
    if (textLimit && (*textLimit == 0 || textsRead < *textLimit)) {
      ++textsRead;
      appendText(answer, context.calls, document);
    }
    answer += '}';
  }
  answer += "]}";
  return answer;
}

}  // namespace

std::string listOpenDocsJob(const JobContext& context) {
  return documentListAnswer(context, answer::kStageEnumerateDocuments, std::nullopt);
}

std::string scanDocumentsJob(const JobContext& context, std::string_view request) {
  const std::optional<std::int64_t> limit = parseScanRequest(request);
  if (!limit) return makeErrorAnswer(answer::kInvalidParam);
  return documentListAnswer(context, answer::kStageScanEnumerateDocuments, *limit);
}

}  // namespace docfill
