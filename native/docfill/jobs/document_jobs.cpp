/*
 * Binds each job that the exports call to the process's shared context: a call without a context
 * takes processJobContext() and goes on to the overload of the same name that does the work.
 */
#include "native/docfill/jobs/document_jobs.h"

namespace docfill {

std::string listOpenDocsJob() {
  return listOpenDocsJob(processJobContext());
}
std::string scanDocumentsJob(const std::string& request) {
  return scanDocumentsJob(processJobContext(), request);
}
std::string readDocJob(const std::string& request) {
  return readDocJob(processJobContext(), request);
}
std::string fillHighlightsJob(const std::string& request) {
  return fillHighlightsJob(processJobContext(), request);
}
std::string replaceSectionsJob(const std::string& request) {
  return replaceSectionsJob(processJobContext(), request);
}

}  // namespace docfill
