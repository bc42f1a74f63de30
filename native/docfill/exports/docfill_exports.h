#pragma once

// The C interface of the library. Every export but wordFreeString answers a NUL-terminated
// UTF-8 JSON text that the caller releases with wordFreeString; an answer is null only when
// it could not be allocated. Requests are NUL-terminated UTF-8 JSON of at most 1,048,576 bytes.

#ifdef _WIN32
#define DOCFILL_EXPORT __declspec(dllexport)
#else
#define DOCFILL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

DOCFILL_EXPORT char* wordListOpenDocs();
DOCFILL_EXPORT char* wordScanDocuments(const char* request);
DOCFILL_EXPORT char* wordReadDoc(const char* request);
DOCFILL_EXPORT char* wordFillHighlights(const char* request);
DOCFILL_EXPORT char* wordReplaceSections(const char* request);
DOCFILL_EXPORT void wordFreeString(char* answer);
}
