/*
 * Gathers the open documents of the running instances into one list and looks entries up in it.
 * Within an instance the ordinary documents come first and those in protected view after them;
 * each record then gets its application and the index of its instance. A single failed call ends
 * the listing of an instance, but a failed instance is passed over as long as another one could be
 * listed.
 */
#include "native/docfill/instances/word_documents.h"

namespace docfill {
namespace {

// Calls `read` for each item of a collection member of `owner`, numbered from 1; stops at the
// first failure.
template <typename Read>
HResult forEachItem(const AutomationCalls& calls, AutomationObject* owner,
                    const char16_t* collectionName, Read read) {
  ObjectRef collection;
  HResult result = calls.getObjectProperty(owner, collectionName, collection);
  std::int32_t count = 0;
  if (succeeded(result)) result = calls.getLongProperty(collection.get(), u"Count", count);
  // The count is read once, before the loop. If that read fails, the failed result keeps the loop
  // from starting; a count of 0 reads nothing and succeeds.
  for (std::int32_t number = 1; succeeded(result) && number <= count; ++number) {
    ObjectRef item;
    result = calls.getItem(collection.get(), number, item);
    if (succeeded(result)) result = read(std::move(item));
  }
  return result;
}

HResult readNameAndPath(const AutomationCalls& calls, WordDocumentRef& record) {
  HResult result = calls.getStringProperty(record.document.get(), u"Name", record.name);
  if (succeeded(result))
    result = calls.getStringProperty(record.document.get(), u"Path", record.path);
  return result;
}

}  // namespace

HResult enumerateInstanceDocuments(const AutomationCalls& calls, AutomationObject* application,
                                   DocumentList& documents) {
  documents.clear();
  HResult result = forEachItem(calls, application, u"Documents", [&](ObjectRef document) {
    WordDocumentRef record;
    record.document = std::move(document);
    HResult read = readNameAndPath(calls, record);
    if (succeeded(read))
      read = calls.getBoolProperty(record.document.get(), u"ReadOnly", record.readOnly);
    // Added only after all its properties were read, so the list holds no half-filled record.
    if (succeeded(read)) documents.push_back(std::move(record));
    return read;
  });
  if (!succeeded(result)) return result;
  return forEachItem(calls, application, u"ProtectedViewWindows", [&](ObjectRef window) {
    WordDocumentRef record;
    HResult read = calls.getObjectProperty(window.get(), u"Document", record.document);
    if (succeeded(read)) read = readNameAndPath(calls, record);
    // Set without asking the document, since a protected view does not allow editing.
    record.readOnly = true;
    record.protectedView = true;
    if (succeeded(read)) documents.push_back(std::move(record));
    return read;
  });
}

HResult enumerateDocuments(const AutomationCalls& calls, const InstanceList& instances,
                           DocumentList& documents) {
  documents.clear();
  if (instances.empty()) return hresult::kOk;
  HResult firstFailure = hresult::kOk;
  bool anyListed = false;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    // Each instance fills a list of its own, so what was read before a failure is dropped and does
    // not reach the result.
    DocumentList ofInstance;
    const HResult result = enumerateInstanceDocuments(calls, instances[i].get(), ofInstance);
    if (!succeeded(result)) {
      if (succeeded(firstFailure)) firstFailure = result;
      continue;
    }
    anyListed = true;
    for (WordDocumentRef& record : ofInstance) {
      record.application = instances[i];
      // The index counts failed instances too: when instance 0 fails, the documents of the next
      // one carry 1.
      record.instance = static_cast<std::int32_t>(i);
      documents.push_back(std::move(record));
    }
  }
  // An instance without documents counts as listed, so an empty list can be a success. When every
  // instance fails, the earliest error is returned.
  return anyListed ? hresult::kOk : firstFailure;
}

// The pointer leads into the given list and holds only while that list exists and is not changed.
const WordDocumentRef* findDocument(const DocumentList& documents, std::u16string_view name,
                                    std::u16string_view path) {
  for (const WordDocumentRef& record : documents) {
    // Name and path must match character for character. With an empty path the first document of
    // that name is taken, even when others share it.
    if (record.name == name && (path.empty() || record.path == path)) return &record;
  }
  return nullptr;
}

}  // namespace docfill
