#pragma once

#include "native/docfill/instances/word_documents.h"
#include "native/docfill/jobs/job_context.h"
#include "native/docfill/requests/document_target.h"

#include <optional>
#include <string>
#include <string_view>

namespace docfill {

// Connects to the running instances and lists their documents. On failure answers what the
// job answers: "busy" or "no_word" when no instance is reachable, the COM failure of the
// listing with `stage` when no instance could be listed.
std::optional<std::string> openDocuments(const JobContext& context, std::string_view stage,
                                         DocumentList& documents);

// The same, then picks the requested document; "doc_not_found" when none matches.
std::optional<std::string> openDocument(const JobContext& context, std::string_view stage,
                                        const DocumentTarget& target, DocumentList& documents,
                                        const WordDocumentRef*& chosen);

// The same, then refuses a document that may not be changed; a failed read of its protection
// answers with `preflightStage`.
std::optional<std::string> openEditableDocument(
    const JobContext& context, std::string_view listStage, std::string_view preflightStage,
    const DocumentTarget& target, DocumentList& documents, const WordDocumentRef*& chosen);

// The whole text of a document's main story in UTF-8, or the word that says why it cannot be
// had: "busy", "com_error" or "encoding".
std::optional<std::string_view> readDocumentText(const AutomationCalls& calls,
                                                 AutomationObject* document, std::string& text);

}  // namespace docfill
