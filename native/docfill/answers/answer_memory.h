#pragma once

#include <string_view>

namespace docfill {

// A NUL-terminated copy of the answer in memory the caller owns and gives back with
// releaseAnswerMemory (the COM task allocator on Windows); null when it cannot be allocated.
char* copyAnswerToComMemory(std::string_view answer) noexcept;

// Gives an answer back; null does nothing.
void releaseAnswerMemory(char* answer) noexcept;

}  // namespace docfill
