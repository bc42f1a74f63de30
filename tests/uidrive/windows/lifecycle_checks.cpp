// Initialisation and cleanup on Windows: COM is balanced whatever apartment the host set up,
// and the library's own COM start is undone by the cleanup. Whether UI Automation can be made
// depends on the system (Wine has none to speak of), so only what holds either way is checked.
#include "tests/uidrive/windows/exports.h"

#include <objbase.h>

#include <chrono>

namespace uidrive::wintest {

namespace {

// Whether the calling thread is free of COM: a fresh start answers S_OK (and is undone).
bool comIsFree() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(result)) CoUninitialize();
  return result == S_OK;
}

// Initialises twice and cleans up; answers whether both answered alike and, on a failure,
// whether it was the creation of UI Automation and not COM that failed.
bool initialiseTwice(const Exports& exports, const std::wstring& logPath) {
  exports.initializeLog(reinterpret_cast<const char16_t*>(logPath.c_str()));
  const int first = exports.initializeAutomation();
  const int second = exports.initializeAutomation();
  exports.cleanupAutomation();
  const std::string log = fileBytes(logPath);
  const bool comFailed = log.find("COM initialization failed") != std::string::npos;
  return first == second && (first == 0 || first == -3) && !comFailed;
}

}  // namespace

void checkLifecycle(const Exports& exports, Checks& checks) {
  checks.section("initialisation, cleanup and COM");
  CHECK(checks, comIsFree());
  CHECK(checks, initialiseTwice(exports, freshTempFile(L"own.log")));
  CHECK(checks, comIsFree());  // the library's own start was undone

  struct HostApartment {
    const char* name;
    DWORD model;
  };
  for (const HostApartment host : {HostApartment{"single-threaded host", COINIT_APARTMENTTHREADED},
                                   HostApartment{"multithreaded host", COINIT_MULTITHREADED}}) {
    if (!CHECK_CASE(checks, CoInitializeEx(nullptr, host.model) == S_OK, host.name)) continue;
    CHECK_CASE(checks, initialiseTwice(exports, freshTempFile(L"host.log")), host.name);
    // The host's COM is still there: its own start answers S_FALSE (the thread's model).
    const HRESULT again = CoInitializeEx(nullptr, host.model);
    CHECK_CASE(checks, again == S_FALSE, host.name);
    if (SUCCEEDED(again)) CoUninitialize();
    CoUninitialize();
    CHECK_CASE(checks, comIsFree(), host.name);
  }

  const auto start = std::chrono::steady_clock::now();
  exports.delay(0);  // a value below 1 sleeps 50 ms
  CHECK(checks, std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(45));
}

}  // namespace uidrive::wintest
