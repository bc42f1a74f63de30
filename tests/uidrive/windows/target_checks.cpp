// Targets through the library's exports on Windows, against a UI Automation of our own over
// real windows (Wine has none): a capture at a point, the text found again along the tree
// path, a verification at the point that only the named window passes; and, where UI
// Automation cannot be made, answers of "not found" instead of a crash.
#include "tests/uidrive/windows/exports.h"
#include "tests/uidrive/windows/fake_automation.h"

#include <objbase.h>

namespace uidrive::wintest {

namespace {

constexpr int kWindowType = 50032;
constexpr int kEditType = 50004;

std::uintptr_t handleOf(HWND window) {
  return reinterpret_cast<std::uintptr_t>(window);
}

// The practice window and its edit as UI Automation would show them.
std::vector<FakeNode> practiceTree(HWND window, HWND edit) {
  return {
      {u"", u"Praxis", u"PraxisFenster", std::nullopt, kWindowType, RECT{0, 0, 400, 200},
       handleOf(window), true, -1},
      {u"befundFeld", u"Befund", u"Edit", u"Befund links", kEditType, RECT{10, 10, 210, 40},
       handleOf(edit), true, 0},
  };
}

std::u16string textOf(const Exports& exports, const TargetInfo& target, HWND window) {
  char16_t* text = exports.getTargetText(&target, window);
  if (!text) return u"(none)";
  std::u16string copy(text);
  exports.freeTextResult(text);
  return copy;
}

void checkWithoutAutomation(const Exports& exports, Checks& checks, HWND window, HWND edit) {
  FakeAutomationRegistration refusing(practiceTree(window, edit), FactoryMode::refuse);
  if (!CHECK(checks, refusing.registered())) return;
  TargetInfo target{};
  CHECK(checks, exports.captureTargetAtPoint(&target, 20, 20) == -3);
  target.identificationMethod = -1;
  target.x = 20;
  target.y = 20;
  CHECK(checks, exports.verifyTarget(&target, window) == -3);
  CHECK(checks, textOf(exports, target, window) == u"(none)");
  exports.cleanupAutomation();
}

void checkWithAutomation(const Exports& exports, Checks& checks, HWND window, HWND edit,
                         HWND foreign) {
  FakeAutomationRegistration fake(practiceTree(window, edit), FactoryMode::automation);
  if (!CHECK(checks, fake.registered())) return;
  CHECK(checks, exports.initializeAutomation() == 0);

  TargetInfo target{};
  CHECK(checks, exports.captureTargetAtPoint(&target, 20, 20) == 0);
  CHECK(checks, std::u16string(target.automationId) == u"befundFeld");
  CHECK(checks, target.hwnd == handleOf(edit));
  CHECK(checks, target.identificationMethod == -1);
  CHECK(checks, target.pathLength == 2);
  CHECK(checks, target.controlType[0] == kWindowType && target.controlType[1] == kEditType);
  CHECK(checks, std::u16string(target.className[0]) == u"PraxisFenster");
  CHECK(checks, target.childIndex[1] == 1);

  target.identificationMethod = 3;
  CHECK(checks, textOf(exports, target, window) == u"Befund links");
  // A run that Escape cancelled is over once its monitor stopped: the walk finds the field.
  exports.startCancelMonitor();
  pressEscape(true);
  CHECK(checks, cancelledWithin(exports, 1000));
  pressEscape(false);
  pumpMessages(20);
  exports.stopCancelMonitor();
  CHECK(checks, textOf(exports, target, window) == u"Befund links");
  target.identificationMethod = -1;  // the point only
  CHECK(checks, exports.verifyTarget(&target, window) == 0);
  CHECK(checks, exports.verifyTarget(&target, foreign) == -1);
  exports.cleanupAutomation();
  CHECK(checks, fake.live() == 0);  // the library released all it was given
  CHECK(checks, !fake.overReleased());
}

}  // namespace

void checkTargets(const Exports& exports, Checks& checks) {
  checks.section("targets through UI Automation of our own");
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND window = CreateWindowExW(0, L"STATIC", L"Praxis", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 200, nullptr, nullptr, instance, nullptr);
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 30, window,
                              nullptr, instance, nullptr);
  HWND foreign = CreateWindowExW(0, L"STATIC", L"Andere", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, instance, nullptr);
  // The class objects belong to this thread's apartment, which the library then shares.
  if (CHECK(checks, window && edit && foreign &&
                        SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))) {
    checkWithoutAutomation(exports, checks, window, edit);
    checkWithAutomation(exports, checks, window, edit, foreign);
    CoUninitialize();
  }
  DestroyWindow(foreign);
  DestroyWindow(window);
  pumpMessages(20);
}

}  // namespace uidrive::wintest
