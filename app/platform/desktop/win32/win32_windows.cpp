// Top-level windows through user32 and the owning process's image through kernel32.
#include "app/platform/desktop/win32/win32_api.h"

#include <vector>

namespace tirva::win32 {

namespace {

// The limited query right is enough for the image path and is granted for more processes.
constexpr DWORD kProcessQueryAccess = PROCESS_QUERY_LIMITED_INFORMATION;
// In characters, with the terminating zero: a path of up to 259 fits. A longer one makes the query
// fail, and processImagePath answers an empty text.
constexpr DWORD kPathCapacity = 260;
constexpr int kClassNameCapacity = 256;

// TRUE keeps the enumeration going. The pointer to the caller's local vector stays valid because
// EnumWindows returns after the last callback.
BOOL CALLBACK collectWindow(HWND window, LPARAM collected) {
  reinterpret_cast<std::vector<NativeWindowHandle>*>(collected)->push_back(fromHwnd(window));
  return TRUE;
}

class Win32Windows final : public NativeWindows {
public:
  std::vector<NativeWindowHandle> topLevelWindows() override {
    std::vector<NativeWindowHandle> windows;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
  }

  bool isWindow(NativeWindowHandle window) override { return IsWindow(toHwnd(window)) != 0; }
  bool isVisible(NativeWindowHandle window) override {
    return IsWindowVisible(toHwnd(window)) != 0;
  }
  bool isIconic(NativeWindowHandle window) override { return IsIconic(toHwnd(window)) != 0; }

  // The first length is just an estimate that sizes the buffer, with one more for the zero; the
  // title may change before it is read. The copied count decides: an estimate of 10 with 7 copied
  // gives 7 characters.
  std::u16string title(NativeWindowHandle window) override {
    const int length = GetWindowTextLengthW(toHwnd(window));
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(toHwnd(window), buffer.data(), length + 1);
    return fromWide(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
  }

  std::u16string className(NativeWindowHandle window) override {
    wchar_t buffer[kClassNameCapacity + 1] = {};
    const int copied = GetClassNameW(toHwnd(window), buffer, kClassNameCapacity + 1);
    return fromWide(buffer, copied > 0 ? static_cast<std::size_t>(copied) : 0);
  }

  // Starts at 0, which is what the caller gets when the lookup fills nothing in.
  std::uint32_t processId(NativeWindowHandle window) override {
    DWORD processId = 0;
    GetWindowThreadProcessId(toHwnd(window), &processId);
    return processId;
  }

  std::u16string processImagePath(std::uint32_t processId) override {
    HANDLE process = OpenProcess(kProcessQueryAccess, FALSE, processId);
    if (!process) return {};
    wchar_t buffer[kPathCapacity] = {};
    // Goes in as the buffer's capacity and comes back as the characters written, without the
    // terminating zero.
    DWORD length = kPathCapacity;
    const bool read = QueryFullProcessImageNameW(process, 0, buffer, &length) != 0;
    CloseHandle(process);
    return read && length > 0 ? fromWide(buffer, length) : std::u16string();
  }

  // ShowWindow returns whether the window was visible before, not whether it succeeded, so there
  // is no result to pass on.
  void show(NativeWindowHandle window, NativeShowCommand command) override {
    ShowWindow(toHwnd(window), static_cast<int>(command));
  }

  // Windows may refuse to hand over the foreground; false reports that.
  bool setForeground(NativeWindowHandle window) override {
    return SetForegroundWindow(toHwnd(window)) != 0;
  }
};

}  // namespace

std::unique_ptr<NativeWindows> createWindows() {
  return std::make_unique<Win32Windows>();
}

}  // namespace tirva::win32
