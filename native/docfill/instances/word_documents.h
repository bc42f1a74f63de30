#pragma once

#include "native/docfill/dispatch/automation_calls.h"
#include "native/docfill/instances/word_instances.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// One open document of a job, with the instance it belongs to. The texts are exactly what the
// word processor answered.
struct WordDocumentRef {
  ObjectRef document;  // for protected view the window's "Document"
  std::u16string name;
  std::u16string path;  // the folder; empty for a document never saved
  bool readOnly = true;
  bool protectedView = false;
  ObjectRef application;
  std::int32_t instance = 0;
};

// Instance by instance; within one its "Documents", then its "ProtectedViewWindows".
using DocumentList = std::vector<WordDocumentRef>;

// The documents of one instance; the code of the first step that failed otherwise, after
// which `documents` is of no use.
HResult enumerateInstanceDocuments(const AutomationCalls& calls, AutomationObject* application,
                                   DocumentList& documents);

// The documents of every instance that could be listed, numbered by the instance's position
// (a failed instance leaves a gap). Fails, with the first instance's failure, only when no
// instance could be listed.
HResult enumerateDocuments(const AutomationCalls& calls, const InstanceList& instances,
                           DocumentList& documents);

// The first document of that name and, unless `path` is empty, that folder; compared unit by
// unit. Null when there is none.
const WordDocumentRef* findDocument(const DocumentList& documents, std::u16string_view name,
                                    std::u16string_view path);

}  // namespace docfill
