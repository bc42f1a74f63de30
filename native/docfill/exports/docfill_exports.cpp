/*
 * Ties each C entry point to the job that serves it and leaves the checks, the COM thread and the
 * catching of exceptions to the request frame. The two calls whose jobs write also choose what the
 * caller gets when a job hangs.
 */
#include "native/docfill/exports/docfill_exports.h"

#include "native/docfill/answers/answer_memory.h"
#include "native/docfill/exports/request_frame.h"
#include "native/docfill/jobs/document_jobs.h"

using namespace docfill;

char* wordListOpenDocs() {
  return answerJob(listOpenDocsJob);
}

char* wordScanDocuments(const char* request) {
  return answerRequest(request, scanDocumentsJob);
}

char* wordReadDoc(const char* request) {
  return answerRequest(request, readDocJob);
}

char* wordFillHighlights(const char* request) {
  return answerRequest(request, fillHighlightsJob, GivenUp::unknownFill);
}

char* wordReplaceSections(const char* request) {
  return answerRequest(request, replaceSectionsJob, GivenUp::unknownSections);
}

void wordFreeString(char* answer) {
  releaseAnswerMemory(answer);
}
