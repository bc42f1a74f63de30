// The verified paste on Windows, where SendInput only queues the keys, against a UI Automation of
// our own that reads the edit control's own text: a field that already shows the text (a
// resend) passes only once the thread that owns it has handled the keys.
#include "tests/uidrive/windows/exports.h"
#include "tests/uidrive/windows/fake_automation.h"

#include <objbase.h>

#include <thread>

namespace uidrive::wintest {

namespace {

constexpr int kWindowType = 50032;
constexpr int kEditType = 50004;
constexpr wchar_t kText[] = L"Befund links";

struct PracticeWindow {
  HWND window = nullptr;
  HWND edit = nullptr;
};

// A window with one edit control that shows `shown` and has the focus.
PracticeWindow openPracticeWindow(const wchar_t* shown) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  PracticeWindow practice;
  practice.window = CreateWindowExW(0, L"STATIC", L"Praxis", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    400, 200, nullptr, nullptr, instance, nullptr);
  practice.edit = CreateWindowExW(0, L"EDIT", shown, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10,
                                  300, 24, practice.window, nullptr, instance, nullptr);
  SetFocus(practice.edit);
  return practice;
}

// The practice window on a thread of its own that serves its messages, as the practice
// system's UI thread does while the library waits.
class ServedPracticeWindow {
public:
  explicit ServedPracticeWindow(const wchar_t* shown) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, shown, ready] {
      practice_ = openPracticeWindow(shown);
      threadId_ = GetCurrentThreadId();
      SetEvent(ready);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      DestroyWindow(practice_.window);
    });
    WaitForSingleObject(ready, 5000);
    CloseHandle(ready);
  }
  ~ServedPracticeWindow() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  ServedPracticeWindow(const ServedPracticeWindow&) = delete;
  ServedPracticeWindow& operator=(const ServedPracticeWindow&) = delete;

  const PracticeWindow& practice() const { return practice_; }

private:
  PracticeWindow practice_;
  DWORD threadId_ = 0;
  std::thread thread_;
};

std::uintptr_t handleOf(HWND window) {
  return reinterpret_cast<std::uintptr_t>(window);
}

// The window and its edit as UI Automation would show them, where they lie on the screen.
std::vector<FakeNode> practiceTree(const PracticeWindow& practice) {
  RECT window{};
  RECT edit{};
  GetWindowRect(practice.window, &window);
  GetWindowRect(practice.edit, &edit);
  return {{u"", u"Praxis", u"PraxisFenster", std::nullopt, kWindowType, window,
           handleOf(practice.window), true, -1},
          {u"befundFeld", u"Befund", u"Edit", std::nullopt, kEditType, edit,
           handleOf(practice.edit), true, 0, true}};
}

std::wstring shownIn(HWND edit) {
  wchar_t text[256] = {};
  GetWindowTextW(edit, text, 256);
  return text;
}

// Pastes the clipboard's text into the edit with verification: the library's answer.
int verifiedPaste(const Exports& exports, Checks& checks, const PracticeWindow& practice,
                  int timeoutMs) {
  FakeAutomationRegistration fake(practiceTree(practice), FactoryMode::automation);
  if (!CHECK(checks, fake.registered() && exports.initializeAutomation() == 0)) return 1;
  CHECK(checks, exports.setClipboardText(u"Befund links") == 0);
  TargetInfo target{};
  const std::u16string id = u"befundFeld";
  id.copy(target.automationId, id.size());
  const int code = exports.pasteToTargetWithVerifyEx(&target, practice.window, timeoutMs);
  exports.cleanupAutomation();
  CHECK(checks, fake.live() == 0);
  return code;
}

}  // namespace

void checkVerifiedPaste(const Exports& exports, Checks& checks) {
  checks.section("the verified paste, proven by the change its keys make");
  // The fake's class object belongs to this thread's apartment, which the library then shares.
  if (!CHECK(checks, SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))) return;
  const std::wstring twice = std::wstring(kText) + kText;

  // Nobody serves the window while the library waits: the keys stay queued, and the text the
  // field showed before is no proof.
  const PracticeWindow idle = openPracticeWindow(kText);
  if (CHECK(checks, idle.window && idle.edit)) {
    CHECK(checks, verifiedPaste(exports, checks, idle, 150) == -3);
    CHECK(checks, shownIn(idle.edit) == kText);
    pumpMessages(100);
    CHECK(checks, shownIn(idle.edit) == twice);  // the keys arrived after the answer
  }
  DestroyWindow(idle.window);

  // The practice system's thread handles the keys while the library waits.
  {
    const ServedPracticeWindow served(kText);
    if (CHECK(checks, served.practice().window && served.practice().edit)) {
      CHECK(checks, verifiedPaste(exports, checks, served.practice(), 3000) == 0);
      CHECK(checks, shownIn(served.practice().edit) == twice);  // arrived before the answer
    }
  }
  CoUninitialize();
  pumpMessages(20);
}

}  // namespace uidrive::wintest
