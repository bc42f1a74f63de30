// The Windows test program: run under Wine by the test command. It opens uidrive_native.dll by
// file name, binds its exports by name as the application does, and drives what Wine offers:
// windows and edit controls, key state, SendInput, the clipboard with "HTML Format" and files.
// UI Automation does not exist under Wine: the target exports run against one of our own.
#include "tests/uidrive/windows/exports.h"

#include <cstdio>

namespace uidrive::wintest {
void checkLog(const Exports& exports, Checks& checks);
void checkClipboard(const Exports& exports, Checks& checks);
void checkInput(const Exports& exports, Checks& checks);
void checkLifecycle(const Exports& exports, Checks& checks);
void checkTargets(const Exports& exports, Checks& checks);
void checkVerifiedPaste(const Exports& exports, Checks& checks);
}  // namespace uidrive::wintest

int main() {
  using namespace uidrive::wintest;
  Checks checks;
  HMODULE library = LoadLibraryW(L"uidrive_native.dll");
  if (!library) {
    std::printf("FAILED: uidrive_native.dll could not be loaded (error %lu)\n", GetLastError());
    return 1;
  }
  Exports exports;
  if (bindExports(library, exports, checks)) {
    checkLog(exports, checks);
    checkClipboard(exports, checks);
    checkInput(exports, checks);
    checkTargets(exports, checks);
    checkVerifiedPaste(exports, checks);
    checkLifecycle(exports, checks);
  }
  FreeLibrary(library);
  std::printf("%d checks, %d failed\n", checks.count(), checks.failures());
  return checks.failures() == 0 ? 0 : 1;
}
