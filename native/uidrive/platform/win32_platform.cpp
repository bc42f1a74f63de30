// The platform on Windows: user32, kernel32, the shell's known folders, COM and UI Automation.
#include "native/uidrive/platform/platform.h"
#include "native/uidrive/platform/uia_interfaces.h"

#include <windows.h>

#include <knownfolders.h>
#include <share.h>
#include <shlobj.h>

#include <cwchar>
#include <utility>
#include <vector>

namespace uidrive {

namespace {

// The library carries window handles as integers. A null HWND and handle 0 turn into each other,
// so an answer of "no window" needs no special case.
HWND hwndOf(WindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowHandle handleOf(HWND window) {
  return reinterpret_cast<std::uintptr_t>(window);
}

// One COM reference, released once when the holder goes.
template <typename Interface>
class ComRef {
public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (pointer_) pointer_->Release();
  }

  Interface* get() const { return pointer_; }
  // For the out parameter of a COM call. The call overwrites the pointer without releasing it, so
  // the holder has to be empty at that moment.
  Interface** receive() { return &pointer_; }
  // Hands the reference on; the holder no longer releases it.
  Interface* take() { return std::exchange(pointer_, nullptr); }
  // Takes over the new pointer's reference without adding one, so the caller has to own the
  // reference it passes, as take() ensures.
  void reset(Interface* pointer) {
    if (pointer_) pointer_->Release();
    pointer_ = pointer;
  }

private:
  Interface* pointer_ = nullptr;
};

// The platform's handle on one COM object (the automation object, an element): one reference,
// released with the handle.
template <typename Handle, typename Interface>
class ComHandle final : public Handle {
public:
  // Adopts the caller's reference and adds none. The object must not be null, as the destructor
  // releases it unchecked; elementOf and createUiAutomation test for that before they build a
  // handle.
  explicit ComHandle(Interface* object) : object_(object) {}
  ~ComHandle() override { object_->Release(); }

  Interface* get() const { return object_; }

private:
  Interface* object_;
};
using ComUiAutomation = ComHandle<UiAutomation, uia::IUIAutomation>;
using ComElement = ComHandle<UiElement, uia::IUIAutomationElement>;

// The cast is unchecked: an automation object or element made by another Platform implementation
// must not be passed to this one.
uia::IUIAutomation* comOf(UiAutomation& automation) {
  return static_cast<ComUiAutomation&>(automation).get();
}

uia::IUIAutomationElement* comOf(const UiElement& element) {
  return static_cast<const ComElement&>(element).get();
}

// The element a call answered, when it succeeded and gave one; takes over its reference.
ElementRef elementOf(HRESULT result, ComRef<uia::IUIAutomationElement>& element) {
  // A search without a match and the parent of the tree's root succeed with a null pointer, so
  // both tests are needed. The holder comes by reference and is read only in here, after the COM
  // call in the first argument has filled it.
  if (FAILED(result) || !element.get()) return nullptr;
  return std::make_unique<ComElement>(element.take());
}

// UI Automation's property id of the control type (the texts' ids are TextProperty's).
constexpr uia::PropertyId kControlTypeProperty = 30003;

// A property condition on a 32-bit integer or a string; the VARIANT built for it is freed
// after the call (the condition keeps a copy of its own).
bool propertyCondition(uia::IUIAutomation* automation, uia::PropertyId property, int value,
                       ComRef<uia::IUIAutomationCondition>& condition) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return SUCCEEDED(automation->CreatePropertyCondition(property, variant, condition.receive())) &&
         condition.get();
}

bool propertyCondition(uia::IUIAutomation* automation, uia::PropertyId property,
                       const std::u16string& value,
                       ComRef<uia::IUIAutomationCondition>& condition) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_BSTR;
  variant.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()),
                                      static_cast<UINT>(value.size()));
  if (!variant.bstrVal) return false;
  const bool made =
      SUCCEEDED(automation->CreatePropertyCondition(property, variant, condition.receive())) &&
      condition.get();
  VariantClear(&variant);
  return made;
}

// The condition's properties joined by "and", the true condition when it sets none; false
// when a condition cannot be made.
bool searchCondition(uia::IUIAutomation* automation, const ElementCondition& wanted,
                     ComRef<uia::IUIAutomationCondition>& joined) {
  // Adds one property to the conjunction; the type of the value picks the integer or the string
  // propertyCondition. With control type, class name and automation id all set, joined goes from A
  // to (A and B) to ((A and B) and C).
  const auto add = [&](uia::PropertyId property, const auto& value) {
    ComRef<uia::IUIAutomationCondition> next;
    if (!propertyCondition(automation, property, value, next)) return false;
    if (!joined.get()) {
      joined.reset(next.take());
      return true;
    }
    ComRef<uia::IUIAutomationCondition> both;
    if (FAILED(automation->CreateAndCondition(joined.get(), next.get(), both.receive())) ||
        !both.get())
      return false;
    joined.reset(both.take());
    return true;
  };
  // The tests ask whether a value is set, not what it is: a control type of 0 or an empty class
  // name still becomes a condition.
  if (wanted.controlType && !add(kControlTypeProperty, *wanted.controlType)) return false;
  if (wanted.className &&
      !add(static_cast<uia::PropertyId>(TextProperty::className), *wanted.className))
    return false;
  if (wanted.automationId &&
      !add(static_cast<uia::PropertyId>(TextProperty::automationId), *wanted.automationId))
    return false;
  if (joined.get()) return true;
  return SUCCEEDED(automation->CreateTrueCondition(joined.receive())) && joined.get();
}

// Carries the body and the module reference into the new thread. startThread owns it until
// CreateThread succeeds; from then on runThread does and deletes it.
struct ThreadStart {
  std::function<void()> body;
  HMODULE module = nullptr;
};

// The thread holds a reference on the library while it runs its code, so that the host's
// FreeLibrary cannot unmap it underneath; it drops the reference as it exits.
DWORD WINAPI runThread(void* parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  const HMODULE module = start->module;
  start->body();
  // Has to come before the last line, which never returns: the body's captures are destroyed while
  // the library's code is still mapped. That line releases and exits in one system call, as a
  // plain return after FreeLibrary could land in unmapped code.
  delete start;
  FreeLibraryAndExitThread(module, 0);
}

// The press that a window pick waits for, noted by the low-level mouse hook on the thread that
// installed it (the hook runs inside that thread's message loop).
thread_local std::optional<ScreenPoint> pickedPoint;

LRESULT CALLBACK pickMouseHook(int code, WPARAM message, LPARAM data) {
  // A negative code has to be passed on untouched. Only the first press is taken; later presses,
  // moves and the release of the button go on through the hook chain.
  if (code >= 0 && message == WM_LBUTTONDOWN && !pickedPoint) {
    const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    pickedPoint = ScreenPoint{event->pt.x, event->pt.y};
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // wakes the waiting loop
    return 1;  // the press does not reach the window underneath
  }
  return CallNextHookEx(nullptr, code, message, data);
}

class Win32Thread final : public PlatformThread {
public:
  explicit Win32Thread(HANDLE thread) : thread_(thread) {}
  ~Win32Thread() override { CloseHandle(thread_); }

  bool waitForEnd(int ms) override {
    // A negative wait becomes a mere poll; passed on as it is, -1 would turn into 0xFFFFFFFF,
    // which is INFINITE. A timeout gives false and the wait can be repeated.
    return WaitForSingleObject(thread_, static_cast<DWORD>(ms < 0 ? 0 : ms)) == WAIT_OBJECT_0;
  }

private:
  HANDLE thread_;
};

// Holds no data of its own, so one instance can serve several threads. Some calls still depend on
// the calling thread, such as COM's apartment, the input focus and the message loop of a window
// pick.
class Win32Platform final : public Platform {
public:
  ComStart initializeCom() override {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_OK and S_FALSE both count as an initialization that uninitializeCom has to balance on the
    // same thread. RPC_E_CHANGED_MODE means that the thread is already in another kind of
    // apartment; nothing was counted, so it must not be balanced.
    if (result == S_OK) return ComStart::started;
    if (result == S_FALSE) return ComStart::alreadyStarted;
    if (result == RPC_E_CHANGED_MODE) return ComStart::otherApartment;
    return ComStart::failed;
  }
  // The automation object and the elements have to be gone before the last balancing call, since
  // their destructors still call into COM.
  void uninitializeCom() override { CoUninitialize(); }
  std::unique_ptr<UiAutomation> createUiAutomation() override {
    void* automation = nullptr;
    if (FAILED(CoCreateInstance(uia::kUiAutomationClass, nullptr, CLSCTX_INPROC_SERVER,
                                uia::kUiAutomationInterface, &automation)) ||
        !automation)
      return nullptr;
    return std::make_unique<ComUiAutomation>(static_cast<uia::IUIAutomation*>(automation));
  }

  bool isWindow(WindowHandle window) override { return IsWindow(hwndOf(window)); }
  bool isIconic(WindowHandle window) override { return IsIconic(hwndOf(window)); }
  void showWindow(WindowHandle window, ShowCommand command) override {
    ShowWindow(hwndOf(window), static_cast<int>(command));
  }
  bool setForegroundWindow(WindowHandle window) override {
    return SetForegroundWindow(hwndOf(window));
  }
  WindowHandle foregroundWindow() override {
    return reinterpret_cast<std::uintptr_t>(GetForegroundWindow());
  }
  ThreadId windowThread(WindowHandle window) override {
    return GetWindowThreadProcessId(hwndOf(window), nullptr);
  }
  ThreadId currentThread() override { return GetCurrentThreadId(); }
  bool attachThreadInput(ThreadId thread, ThreadId to, bool attach) override {
    return AttachThreadInput(thread, to, attach);
  }
  // This and SetActiveWindow act only on windows of the calling thread's input queue, so for
  // another thread's window attachThreadInput has to be in force.
  void setFocus(WindowHandle window) override { SetFocus(hwndOf(window)); }
  void setActiveWindow(WindowHandle window) override { SetActiveWindow(hwndOf(window)); }

  // UI Automation's element calls over the interfaces of uia_interfaces.h. Each element
  // answered is one reference of its own, released with its ComElement; everything else taken
  // on the way (walker, conditions, array, BSTR and VARIANT values) is freed before returning.
  // Without UI Automation (CoCreateInstance failed) there is no automation object to call.
  ElementRef elementFromHandle(UiAutomation& automation, WindowHandle window) override {
    ComRef<uia::IUIAutomationElement> element;
    return elementOf(comOf(automation)->ElementFromHandle(hwndOf(window), element.receive()),
                     element);
  }
  ElementRef elementFromPoint(UiAutomation& automation, ScreenPoint point) override {
    ComRef<uia::IUIAutomationElement> element;
    return elementOf(
        comOf(automation)->ElementFromPoint(POINT{point.x, point.y}, element.receive()), element);
  }
  ElementRef parentElement(UiAutomation& automation, const UiElement& element) override {
    ComRef<uia::IUIAutomationTreeWalker> walker;
    if (FAILED(comOf(automation)->get_ControlViewWalker(walker.receive())) || !walker.get())
      return nullptr;
    ComRef<uia::IUIAutomationElement> parent;
    return elementOf(walker.get()->GetParentElement(comOf(element), parent.receive()), parent);
  }
  ElementRef findFirst(UiAutomation& automation, const UiElement& element, TreeScope scope,
                       const ElementCondition& condition) override {
    ComRef<uia::IUIAutomationCondition> search;
    if (!searchCondition(comOf(automation), condition, search)) return nullptr;
    ComRef<uia::IUIAutomationElement> found;
    return elementOf(comOf(element)->FindFirst(static_cast<uia::TreeScopeValue>(scope),
                                               search.get(), found.receive()),
                     found);
  }
  std::optional<std::vector<ElementRef>> findAll(UiAutomation& automation, const UiElement& element,
                                                 TreeScope scope,
                                                 const ElementCondition& condition) override {
    ComRef<uia::IUIAutomationCondition> search;
    if (!searchCondition(comOf(automation), condition, search)) return std::nullopt;
    ComRef<uia::IUIAutomationElementArray> array;
    int length = 0;
    // Failure gives nullopt, while an array of length 0 gives an empty list, so callers can tell
    // the two apart.
    if (FAILED(comOf(element)->FindAll(static_cast<uia::TreeScopeValue>(scope), search.get(),
                                       array.receive())) ||
        !array.get() || FAILED(array.get()->get_Length(&length)))
      return std::nullopt;
    std::vector<ElementRef> elements;
    // An entry that cannot be fetched is passed over, as the searches count only those that can.
    for (int i = 0; i < length; ++i) {
      ComRef<uia::IUIAutomationElement> entry;
      if (ElementRef fetched = elementOf(array.get()->GetElement(i, entry.receive()), entry))
        elements.push_back(std::move(fetched));
    }
    return elements;
  }
  bool sameElement(UiAutomation& automation, const UiElement& first,
                   const UiElement& second) override {
    BOOL same = FALSE;
    return SUCCEEDED(comOf(automation)->CompareElements(comOf(first), comOf(second), &same)) &&
           same;
  }
  std::optional<int> controlType(const UiElement& element) override {
    uia::ControlTypeId type = 0;
    if (FAILED(comOf(element)->get_CurrentControlType(&type))) return std::nullopt;
    return type;
  }
  std::optional<std::u16string> textProperty(const UiElement& element,
                                             TextProperty property) override {
    VARIANT value;
    VariantInit(&value);
    std::optional<std::u16string> text;
    if (SUCCEEDED(comOf(element)->GetCurrentPropertyValue(static_cast<uia::PropertyId>(property),
                                                          &value)) &&
        value.vt == VT_BSTR) {
      // A null BSTR is by convention an empty string, so it yields empty text and not nullopt.
      const auto* characters = reinterpret_cast<const char16_t*>(value.bstrVal);
      text =
          characters ? std::u16string(characters, SysStringLen(value.bstrVal)) : std::u16string();
    }
    VariantClear(&value);
    return text;
  }
  WindowHandle nativeWindow(const UiElement& element) override {
    uia::NativeHandle window = nullptr;
    if (FAILED(comOf(element)->get_CurrentNativeWindowHandle(&window))) return 0;
    return reinterpret_cast<std::uintptr_t>(window);
  }
  std::optional<ScreenRect> boundingRectangle(const UiElement& element) override {
    RECT bounds{};
    if (FAILED(comOf(element)->get_CurrentBoundingRectangle(&bounds))) return std::nullopt;
    return ScreenRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
  }
  std::optional<ScreenPoint> clickablePoint(const UiElement& element) override {
    POINT point{};
    BOOL got = FALSE;
    if (FAILED(comOf(element)->GetClickablePoint(&point, &got)) || !got) return std::nullopt;
    return ScreenPoint{point.x, point.y};
  }

  WindowHandle windowFromPoint(ScreenPoint point) override {
    return handleOf(WindowFromPoint(POINT{point.x, point.y}));
  }
  WindowHandle parentWindow(WindowHandle window) override {
    return handleOf(GetParent(hwndOf(window)));
  }
  WindowHandle rootWindow(WindowHandle window) override {
    return handleOf(GetAncestor(hwndOf(window), GA_ROOT));
  }
  bool hasWindowRect(WindowHandle window) override {
    RECT rect{};
    return GetWindowRect(hwndOf(window), &rect);
  }
  long sendTextMessage(WindowHandle control, bool replaceAll, const std::u16string& text) override {
    // SendMessageW returns only once the control has dealt with the message, so the text outlives
    // its use; a control that hangs holds up the caller.
    const auto textArgument = reinterpret_cast<LPARAM>(text.c_str());
    // WM_SETTEXT replaces the whole content; EM_REPLACESEL replaces the selection, or inserts at
    // the caret when nothing is selected, and its 1 makes the change undoable.
    return static_cast<long>(replaceAll
                                 ? SendMessageW(hwndOf(control), WM_SETTEXT, 0, textArgument)
                                 : SendMessageW(hwndOf(control), EM_REPLACESEL, 1, textArgument));
  }

  std::u16string windowText(WindowHandle window) override {
    const int length = GetWindowTextLengthW(hwndOf(window));
    if (length <= 0) return {};
    // Leaves room for the terminating zero, which GetWindowTextW counts in its limit but not in
    // its result: for "Save" the length is 4, the buffer 5 and copied 4. The text can change
    // between the two calls, so copied and not length decides what is returned.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(hwndOf(window), buffer.data(), length + 1);
    return std::u16string(buffer.begin(), buffer.begin() + (copied > 0 ? copied : 0));
  }
  std::uint32_t windowProcessId(WindowHandle window) override {
    DWORD processId = 0;
    GetWindowThreadProcessId(hwndOf(window), &processId);
    return processId;
  }
  std::optional<std::u16string> processImagePath(std::uint32_t processId) override {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    wchar_t buffer[MAX_PATH] = {};
    // On the way in this is the room in the buffer, on the way out the characters written, without
    // the zero. A path that does not fit makes the call fail and gives nullopt.
    DWORD length = MAX_PATH;
    const bool read = QueryFullProcessImageNameW(process, 0, buffer, &length) && length > 0;
    CloseHandle(process);
    if (!read) return std::nullopt;
    return std::u16string(buffer, buffer + length);
  }

  std::optional<ScreenPoint> cursorPos() override {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return ScreenPoint{point.x, point.y};
  }
  void setCursorPos(ScreenPoint point) override { SetCursorPos(point.x, point.y); }
  void mouseEventClick() override {
    mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  }
  std::size_t sendMouseInput(std::span<const MouseButton> buttons) override {
    std::vector<INPUT> inputs(buttons.size());
    POINT cursor{};
    GetCursorPos(&cursor);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      inputs[i].type = INPUT_MOUSE;
      inputs[i].mi.dx = cursor.x;
      inputs[i].mi.dy = cursor.y;
      inputs[i].mi.dwFlags =
          MOUSEEVENTF_ABSOLUTE |
          (buttons[i] == MouseButton::leftDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    }
    // The batch goes in as one run that other input cannot interleave. The result is the number of
    // events accepted, which can be smaller than asked, down to 0 when input is blocked.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  std::optional<ScreenPoint> waitForLeftButtonPress() override {
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    // A press left from an earlier pick on this thread would end the loop at once.
    pickedPoint.reset();
    const HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, pickMouseHook, GetModuleHandleW(nullptr), 0);
    if (!hook) {
      SetCursor(previous);
      return std::nullopt;
    }
    MSG message{};
    BOOL got = 0;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the wait without a point.
    // There is no timeout.
    while (!pickedPoint && (got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    SetCursor(previous);
    // The quit request belongs to the thread's own loop: handed back, not swallowed.
    if (got == 0 && !pickedPoint) PostQuitMessage(static_cast<int>(message.wParam));
    return pickedPoint;
  }

  // The top bit says that the key is down now; the lowest bit, whether it was pressed since an
  // earlier query, is masked out.
  bool isKeyDown(int virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
  std::size_t sendInput(std::span<const KeyEvent> events) override {
    std::vector<INPUT> inputs(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      inputs[i].type = INPUT_KEYBOARD;
      // A Unicode event carries its UTF-16 unit in wScan with wVk at 0: for U+00E9 wScan is 0xE9
      // and the flags are KEYEVENTF_UNICODE, with KEYEVENTF_KEYUP added for the release. A
      // character outside the basic plane takes two units, with events for each.
      inputs[i].ki.wVk = events[i].isUnicode ? 0 : events[i].virtualKey;
      inputs[i].ki.wScan = events[i].isUnicode ? events[i].unicode : 0;
      inputs[i].ki.dwFlags =
          (events[i].keyUp ? KEYEVENTF_KEYUP : 0) | (events[i].isUnicode ? KEYEVENTF_UNICODE : 0);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }
  std::int16_t keyScan(char16_t character) override {
    // The low byte is the key, the high byte the shift state, and -1 means that the layout has no
    // key for the character: on a US layout 'A' gives 0x0141, key 0x41 with Shift.
    return VkKeyScanW(static_cast<wchar_t>(character));
  }

  MemoryBlock allocateBlock(std::size_t bytes) override {
    return GlobalAlloc(GMEM_MOVEABLE, bytes);
  }
  void* lockBlock(MemoryBlock block) override { return GlobalLock(block); }
  void unlockBlock(MemoryBlock block) override { GlobalUnlock(block); }
  void freeBlock(MemoryBlock block) override { GlobalFree(block); }
  // Fails while another window has the clipboard open. Each success has to be matched by
  // closeClipboard, or other programs stay locked out.
  bool openClipboard() override { return OpenClipboard(nullptr); }
  void closeClipboard() override { CloseClipboard(); }
  bool emptyClipboard() override { return EmptyClipboard(); }
  unsigned registerClipboardFormat(const std::u16string& name) override {
    return RegisterClipboardFormatW(reinterpret_cast<const wchar_t*>(name.c_str()));
  }
  bool setClipboardData(unsigned format, MemoryBlock block) override {
    // On success the block belongs to the system and must not be freed; on failure it is still the
    // caller's.
    return SetClipboardData(format, block) != nullptr;
  }
  std::optional<std::u16string> clipboardUnicodeText() override {
    // The clipboard has to be open. The handle remains the clipboard's, so it is unlocked below
    // but not freed.
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text) return std::nullopt;
    // Never beyond the block, whether or not its text ends with a zero.
    const std::size_t length = wcsnlen(text, GlobalSize(data) / sizeof(wchar_t));
    std::u16string copy(reinterpret_cast<const char16_t*>(text), length);
    GlobalUnlock(data);
    return copy;
  }

  void sleep(int ms) override { Sleep(static_cast<DWORD>(ms < 0 ? 0 : ms)); }
  // Wraps to 0 after about 49.7 days, so compare by unsigned difference: from 0xFFFFFFF0 to 0x10
  // is 0x20, or 32 ms.
  std::uint32_t tickCount() override { return GetTickCount(); }
  CalendarTime localTime() override {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return {time.wYear,   time.wMonth,  time.wDay,         time.wHour,
            time.wMinute, time.wSecond, time.wMilliseconds};
  }
  std::unique_ptr<PlatformThread> startThread(std::function<void()> body) override {
    auto* start = new ThreadStart{std::move(body), nullptr};
    // Looks up the module by an address inside it, so it works whatever file the code is linked
    // into, and adds the reference that runThread gives back.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&runThread), &start->module)) {
      delete start;
      return nullptr;
    }
    HANDLE thread = CreateThread(nullptr, 0, runThread, start, 0, nullptr);
    // No thread exists to clean up, so both the module reference and start are given back here.
    // After a success start must not be touched, as the thread may already have deleted it.
    if (!thread) {
      FreeLibrary(start->module);
      delete start;
      return nullptr;
    }
    return std::make_unique<Win32Thread>(thread);
  }

  std::optional<std::filesystem::path> localAppDataFolder() override {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(result) && folder) path = std::filesystem::path(folder);
    CoTaskMemFree(folder);
    return path;
  }
  std::FILE* openForAppend(const std::filesystem::path& path) override {
    // Creates a missing file, writes bytes untranslated and lets others open it at the same time;
    // null when it cannot be opened.
    return _wfsopen(path.c_str(), L"ab", _SH_DENYNO);
  }
};

}  // namespace

Platform& processPlatform() {
  // Created on first use, which the language makes thread-safe, and never deleted, so threads
  // still running at process exit do not meet a destroyed platform.
  static Platform* const platform = new Win32Platform();
  return *platform;
}

}  // namespace uidrive
