#include "native/docfill/jobs/document_jobs.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"

namespace docfill {
namespace {

// The library does not look for running word-processor instances yet, so none is reachable.
std::string noInstanceReachable() {
  return makeErrorAnswer(answer::kNoWord);
}

}  // namespace

std::string listOpenDocsJob() {
  return noInstanceReachable();
}
std::string scanDocumentsJob(const std::string&) {
  return noInstanceReachable();
}
std::string readDocJob(const std::string&) {
  return noInstanceReachable();
}
std::string fillHighlightsJob(const std::string&) {
  return noInstanceReachable();
}
std::string replaceSectionsJob(const std::string&) {
  return noInstanceReachable();
}

}  // namespace docfill
