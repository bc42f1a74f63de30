/*
 * Copies answers into memory from one of two allocators, chosen at compile time, and frees them
 * through the matching one; a block must never go to the other allocator's free.
 */
#include "native/docfill/answers/answer_memory.h"

#include <cstring>

#ifdef _WIN32
#include <objbase.h>
#else
#include <cstdlib>
#endif

namespace docfill {
namespace {

void* allocate(std::size_t size) {
#ifdef _WIN32
  return CoTaskMemAlloc(size);
#else
  return std::malloc(size);
#endif
}

}  // namespace

char* copyAnswerToComMemory(std::string_view answer) noexcept {
  // The extra byte holds the terminator, so even an empty answer gets a real one-byte block.
  auto* copy = static_cast<char*>(allocate(answer.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, answer.data(), answer.size());
  copy[answer.size()] = '\0';
  return copy;
}

void releaseAnswerMemory(char* answer) noexcept {
#ifdef _WIN32
  CoTaskMemFree(answer);
#else
  std::free(answer);
#endif
}

}  // namespace docfill
