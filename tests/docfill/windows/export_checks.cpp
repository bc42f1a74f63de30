// docfill_native.dll loaded by file name, its exports bound by name, as the application does.
#include "tests/docfill/limit_requests.h"
#include "tests/docfill/windows/checks.h"

#include <objbase.h>
#include <tlhelp32.h>
#include <windows.h>

#include <string>

namespace docfill::wintest {
namespace {

using RequestExport = char* (*)(const char*);
using ListExport = char* (*)();
using FreeExport = void (*)(char*);

constexpr std::size_t kLimit = test::kLargestRequest;
constexpr const char* kInvalidParam = R"({"ok":false,"error":"invalid_param"})";
constexpr const char* kNoWord = R"({"ok":false,"error":"no_word"})";

// Gives null for a name the library does not export. The signature is not verified, so the type
// named by the caller must match the export exactly.
template <typename Function>
Function exportOf(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The snapshot holds the threads of the whole system, hence the comparison of owners. Returns -1
// if no snapshot can be taken.
int threadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

// Whether the answer is memory of the COM task allocator, as the caller expects.
bool isTaskMemory(void* answer) {
  IMalloc* allocator = nullptr;
  if (FAILED(CoGetMalloc(1, &allocator))) return false;
  // DidAlloc answers 1 for its own memory, 0 for foreign memory and -1 if it cannot tell; only 1
  // counts.
  const bool ours = allocator->DidAlloc(answer) == 1;
  allocator->Release();
  return ours;
}

}  // namespace

void checkExports(Checks& checks) {
  checks.section("exports of docfill_native.dll");
  HMODULE library = LoadLibraryW(L"docfill_native.dll");
  if (!CHECK(checks, library != nullptr)) return;
  const char* requestNames[] = {"wordScanDocuments", "wordReadDoc", "wordFillHighlights",
                                "wordReplaceSections"};
  RequestExport requestExports[4] = {};
  for (int i = 0; i < 4; ++i) {
    requestExports[i] = exportOf<RequestExport>(library, requestNames[i]);
    if (!CHECK_CASE(checks, requestExports[i] != nullptr, requestNames[i])) return;
  }
  auto list = exportOf<ListExport>(library, "wordListOpenDocs");
  auto release = exportOf<FreeExport>(library, "wordFreeString");
  if (!CHECK(checks, list && release)) return;

  // Copies the answer before handing it back to the library, since the text is gone after the
  // release. A null answer fails the check and reads as an empty string.
  auto answerOf = [&](char* answer) {
    CHECK(checks, answer != nullptr && isTaskMemory(answer));
    std::string text = answer ? answer : "";
    release(answer);
    return text;
  };

  // Counted before the first request, as the baseline for both comparisons below.
  const int threadsBefore = threadsOfThisProcess();
  const std::string oversized(kLimit + 1, ' ');
  for (int i = 0; i < 4; ++i) {
    CHECK_CASE(checks, answerOf(requestExports[i](nullptr)) == kInvalidParam, requestNames[i]);
    CHECK_CASE(checks, answerOf(requestExports[i](oversized.c_str())) == kInvalidParam,
               requestNames[i]);
  }
  // Requests refused for being null or one byte over the limit must not have started a thread.
  CHECK(checks, threadsOfThisProcess() == threadsBefore);

  // Requests of the largest size get past the parameter check and reach the search, which answers
  // that there is no word processor. This holds only while none runs on the machine.
  for (int i = 0; i < 4; ++i) {
    CHECK_CASE(checks, answerOf(requestExports[i](test::largestRequests()[i].c_str())) == kNoWord,
               requestNames[i]);
  }
  CHECK(checks, answerOf(list()) == kNoWord);
  // All five accepted calls together have added one thread: they share a single worker.
  CHECK(checks, threadsOfThisProcess() == threadsBefore + 1);
  // Releasing null must do nothing.
  release(nullptr);
  // Once its worker runs the library stays loaded: unloading must neither hang nor unmap it.
  CHECK(checks, FreeLibrary(library));
  CHECK(checks, answerOf(list()) == kNoWord);
}

}  // namespace docfill::wintest
