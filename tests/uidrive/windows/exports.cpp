/*
 * Looks up the library's functions by name, fills the table of pointers the checks call through,
 * and gives those checks timed waiting, key input and file access. bindExports has to run before
 * cancelledWithin or any other call through the table. Waiting goes through pumpMessages, so the
 * calling thread's messages are still served while a check waits.
 */
#include "tests/uidrive/windows/exports.h"

#include "tests/uidrive/export_names.h"

#include <fstream>
#include <iterator>

namespace uidrive::wintest {

namespace {

template <typename Function>
void bind(HMODULE library, const char* name, Function& function) {
  // A name the library lacks leaves a null pointer here.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

bool bindExports(HMODULE library, Exports& exports, Checks& checks) {
  checks.section("exports of uidrive_native.dll");
  // The &= below does not short-circuit, so one run reports every missing name. Binding goes on
  // regardless, and after a false result some pointers may be null.
  bool all = true;
  for (const char* name : test::kExportNames)
    all &= CHECK_CASE(checks, GetProcAddress(library, name) != nullptr, name);
  bind(library, "initializeAutomation", exports.initializeAutomation);
  bind(library, "cleanupAutomation", exports.cleanupAutomation);
  bind(library, "delay", exports.delay);
  bind(library, "ensureWindowFocus", exports.ensureWindowFocus);
  bind(library, "startCancelMonitor", exports.startCancelMonitor);
  bind(library, "stopCancelMonitor", exports.stopCancelMonitor);
  bind(library, "isCancelled", exports.isCancelled);
  bind(library, "initializeLog", exports.initializeLog);
  bind(library, "logAction", exports.logAction);
  bind(library, "logActionWithTimestamp", exports.logActionWithTimestamp);
  bind(library, "sendKeySequence", exports.sendKeySequence);

  bind(library, "sendCtrlV", exports.sendCtrlV);
  bind(library, "sendShiftInsert", exports.sendShiftInsert);
  bind(library, "setClipboardText", exports.setClipboardText);
  bind(library, "setClipboardTextAndHtml", exports.setClipboardTextAndHtml);
  bind(library, "captureTargetAtPoint", exports.captureTargetAtPoint);
  bind(library, "verifyTarget", exports.verifyTarget);
  bind(library, "getTargetText", exports.getTargetText);
  bind(library, "freeTextResult", exports.freeTextResult);
  bind(library, "pasteToTargetWithVerifyEx", exports.pasteToTargetWithVerifyEx);
  return all;
}

void pumpMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  while (GetTickCount() - start < ms) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
}

void pressEscape(bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_ESCAPE;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof(INPUT));
}

bool cancelledWithin(const Exports& exports, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!exports.isCancelled() && GetTickCount() - start < ms) pumpMessages(5);
  // Read once more, so that a cancel arriving during the last pump still counts.
  return exports.isCancelled();
}

std::wstring freshTempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends its result with a backslash, so the folder name follows directly. If the
  // folder is there from an earlier run, CreateDirectoryW fails without harm.
  std::wstring path = std::wstring(folder) + L"uidrive-wine-test";
  CreateDirectoryW(path.c_str(), nullptr);
  path += L"\\";
  path += name;
  DeleteFileW(path.c_str());
  return path;
}

std::string fileBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace uidrive::wintest
