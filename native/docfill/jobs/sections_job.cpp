#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/jobs/document_jobs.h"

namespace docfill {

// The section replacement does not look for running word-processor instances yet, so for it
// none is reachable.
std::string replaceSectionsJob(const JobContext&, std::string_view) {
  return makeErrorAnswer(answer::kNoWord);
}

}  // namespace docfill
