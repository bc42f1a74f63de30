// Key state and system-wide hotkeys. Hotkey messages go to a message-only window of this
// thread; the UI thread's message loop (Qt's, in the application) dispatches them to it.
#include "app/platform/desktop/win32/win32_api.h"

#include <map>

namespace tirva::win32 {

namespace {

constexpr wchar_t kHotkeyWindowClass[] = L"TirvaHotkeyWindow";
// Hotkey ids of an application lie between 0x0001 and 0xBFFF.
constexpr int kLastHotkeyId = 0xBFFF;
// MOD_NOREPEAT: a held chord reports one press, not the keyboard's repeats.
constexpr UINT kNoRepeat = 0x4000;

class Win32Keys;

LRESULT CALLBACK hotkeyWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class Win32Keys final : public NativeKeys {
public:
  ~Win32Keys() override {
    for (const auto& [id, pressed] : hotkeys_) UnregisterHotKey(window_, id);
    if (window_) DestroyWindow(window_);
  }

  bool isKeyDown(int virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

  int registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed) override {
    if (!ensureWindow() || nextId_ > kLastHotkeyId) return 0;
    const int id = nextId_;
    if (!RegisterHotKey(window_, id, modifiers | kNoRepeat, static_cast<UINT>(virtualKey)))
      return 0;
    ++nextId_;
    hotkeys_[id] = std::move(pressed);
    return id;
  }

  bool unregisterHotkey(int id) override {
    if (hotkeys_.erase(id) == 0) return false;
    return UnregisterHotKey(window_, id) != 0;
  }

  // SendInput only queues the keys; when the receiving program reads them is its own affair.
  std::optional<int> keyInputSettleMs() override { return std::nullopt; }

  void pressed(int id) {
    const auto found = hotkeys_.find(id);
    if (found == hotkeys_.end()) return;
    std::function<void()> callback = found->second;  // the callback may unregister itself
    callback();
  }

private:
  bool ensureWindow() {
    if (window_) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = hotkeyWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHotkeyWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when the class exists
    window_ = CreateWindowExW(0, kHotkeyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              instance, nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
  }

  HWND window_ = nullptr;
  int nextId_ = 1;
  std::map<int, std::function<void()>> hotkeys_;
};

LRESULT CALLBACK hotkeyWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    auto* keys = reinterpret_cast<Win32Keys*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (keys) keys->pressed(static_cast<int>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<NativeKeys> createKeys() {
  return std::make_unique<Win32Keys>();
}

}  // namespace tirva::win32
