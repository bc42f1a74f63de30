#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace docfill {

inline constexpr std::size_t MAX_REQUEST_BYTES = 1'048'576;

// The request as a byte string of its own, or none when the pointer is null or the text is
// longer than MAX_REQUEST_BYTES; reads at most one byte past the limit.
std::optional<std::string> copyRequest(const char* request);

using RequestJob = std::string (*)(const std::string& request);
using PlainJob = std::string (*)();

// What the caller of a job that writes gets when one of its calls hangs: "ok" true with the
// result "unknown", since the document may have been changed already.
enum class GivenUp { busy, unknownFill, unknownSections };
std::string givenUpAnswer(GivenUp givenUp);

// Check the request, run the job on the COM worker, hand back the answer in caller-owned
// memory. No exception leaves them.
char* answerRequest(const char* request, RequestJob job, GivenUp givenUp = GivenUp::busy) noexcept;
char* answerJob(PlainJob job) noexcept;

}  // namespace docfill
