// Keyboard input on Windows: typed texts, chords and a paste reach the focused edit control of
// the foreground window; the key state follows the injected keys.
#include "tests/uidrive/windows/exports.h"

namespace uidrive::wintest {

namespace {

std::wstring textOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

HWND createEdit(HWND parent, int y) {
  return CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, y, 200, 24,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void checkCancelMonitor(const Exports& exports, Checks& checks) {
  exports.startCancelMonitor();
  CHECK(checks, !cancelledWithin(exports, 100));
  pressEscape(true);
  pumpMessages(20);
  CHECK(checks, (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0);
  CHECK(checks, cancelledWithin(exports, 1000));
  pressEscape(false);
  pumpMessages(20);
  exports.stopCancelMonitor();
  CHECK(checks, exports.isCancelled());  // survives the stop and the cleanup
  exports.cleanupAutomation();
  CHECK(checks, exports.isCancelled());
  exports.startCancelMonitor();
  CHECK(checks, !exports.isCancelled());  // cleared by the next start
  exports.stopCancelMonitor();
}

}  // namespace

void checkInput(const Exports& exports, Checks& checks) {
  checks.section("keyboard input into edit controls, key state and the cancel monitor");
  HWND window = CreateWindowExW(0, L"STATIC", L"Praxis", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND first = createEdit(window, 10);
  HWND second = createEdit(window, 50);
  if (!CHECK(checks, window && first && second)) return;
  CHECK(checks, exports.ensureWindowFocus(window) == 0);
  SetFocus(second);
  pumpMessages(20);

  // "a", "B" with Shift, "1", and "ä", which the layout has no key for, as a Unicode event.
  CHECK(checks, exports.sendKeySequence(u"aB1\u00e4", 0) == 0);
  pumpMessages(50);
  CHECK(checks, textOf(second) == L"aB1\u00e4");
  CHECK(checks, textOf(first).empty());

  CHECK(checks, exports.setClipboardText(u"xyz") == 0);
  CHECK(checks, exports.sendCtrlV() == 0);
  CHECK(checks, exports.sendShiftInsert() == 0);
  pumpMessages(50);
  CHECK(checks, textOf(second) == L"aB1\u00e4xyzxyz");
  CHECK(checks, exports.sendKeySequence(u"", 0) == -2);
  CHECK(checks, (GetAsyncKeyState(VK_CONTROL) & 0x8000) == 0);  // every chord let go

  checkCancelMonitor(exports, checks);
  DestroyWindow(window);
  CHECK(checks, exports.ensureWindowFocus(window) == -1);
  CHECK(checks, exports.ensureWindowFocus(nullptr) == -2);
  pumpMessages(20);
}

}  // namespace uidrive::wintest
