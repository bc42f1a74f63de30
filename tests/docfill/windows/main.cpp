// The Windows test program: run under Wine by the test command. It loads docfill_native.dll
// by file name, drives the library's dispatch adapter and its jobs against dispatch objects of
// our own that answer like the word processor, and checks the platform's text functions
// against the cases the Linux tests use.
#include "tests/docfill/windows/checks.h"

#include <objbase.h>

#include <cstdio>

namespace docfill::wintest {
void checkExports(Checks& checks);
void checkDispatchAdapter(Checks& checks);
void checkTextFunctions(Checks& checks);
void checkJobs(Checks& checks);
void checkDesktop(Checks& checks);
}  // namespace docfill::wintest

int main() {
  using namespace docfill::wintest;
  Checks checks;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::printf("FAILED: COM could not be initialised\n");
    return 1;
  }
  checkExports(checks);
  checkDispatchAdapter(checks);
  checkTextFunctions(checks);
  checkJobs(checks);
  checkDesktop(checks);
  CoUninitialize();
  std::printf("%d checks, %d failed\n", checks.count(), checks.failures());
  return checks.failures() == 0 ? 0 : 1;
}
