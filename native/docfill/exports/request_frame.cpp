/*
 * Carries a request from the C boundary to the COM worker and brings the answer back in memory the
 * caller releases. The text is measured and copied first, then the job is handed over together
 * with a ready answer for the case that it is given up. One guard around these steps turns an
 * exception into an error answer.
 */
#include "native/docfill/exports/request_frame.h"

#include "native/docfill/answers/answer_memory.h"
#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/answers/fill_answer.h"
#include "native/docfill/answers/sections_answer.h"
#include "native/docfill/worker/com_worker.h"

#include <new>
#include <utility>

namespace docfill {
namespace {

// Building an error answer allocates too and can fail in its turn; null is then all that is left
// to return.
char* errorAnswerOrNull(std::string_view code) noexcept {
  try {
    return copyAnswerToComMemory(makeErrorAnswer(code));
  } catch (...) {
    return nullptr;
  }
}

template <typename Produce>
char* guardedAnswer(Produce produce) noexcept {
  try {
    return copyAnswerToComMemory(produce());
  } catch (const std::bad_alloc&) {
    return errorAnswerOrNull(answer::kOutOfMemory);
  } catch (...) {
    return errorAnswerOrNull(answer::kInternalError);
  }
}

}  // namespace

std::optional<std::string> copyRequest(const char* request) {
  if (!request) return std::nullopt;
  std::size_t length = 0;
  while (length <= MAX_REQUEST_BYTES && request[length] != '\0') ++length;
  // A text of exactly 1,048,576 bytes passes, its NUL being read at that index; one byte more
  // leaves the length at 1,048,577 and is refused.
  if (length > MAX_REQUEST_BYTES) return std::nullopt;
  return std::string(request, length);
}

std::string givenUpAnswer(GivenUp givenUp) {
  switch (givenUp) {
    case GivenUp::unknownFill:
      return makeFillAnswer(answer::kResultUnknown, {}, {}, 0);
    case GivenUp::unknownSections:
      return makeSectionsAnswer(answer::kResultUnknown, {}, {}, 0);
    case GivenUp::busy:
      break;
  }
  return ComWorker::busyAnswer();
}

char* answerRequest(const char* request, RequestJob job, GivenUp givenUp) noexcept {
  return guardedAnswer([&]() -> std::string {
    std::optional<std::string> copy = copyRequest(request);
    if (!copy) return makeErrorAnswer(answer::kInvalidParam);
    // The job owns its copy of the text, so neither the caller's buffer nor this frame has to
    // outlive it.
    return comWorker().runOnComThread([job, text = std::move(*copy)] { return job(text); },
                                      givenUpAnswer(givenUp));
  });
}

char* answerJob(PlainJob job) noexcept {
  return guardedAnswer([&] { return comWorker().runOnComThread(job); });
}

}  // namespace docfill
