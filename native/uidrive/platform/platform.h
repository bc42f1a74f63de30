#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the library asks of the operating system: one call per member, mirroring the system
// call it stands for and deciding nothing. Everything the library decides (focus rules, the
// cancel monitor, chords, clipboard formats, log lines) is written once above this interface;
// below it are Win32 with UI Automation (Windows) and the desktop simulation (elsewhere).
namespace uidrive {

using WindowHandle = std::uint64_t;
using ThreadId = std::uint32_t;
// A block of movable global memory; null for none.
using MemoryBlock = void*;

// CoInitializeEx's answers: S_OK, S_FALSE, RPC_E_CHANGED_MODE, any other failure.
enum class ComStart { started, alreadyStarted, otherApartment, failed };

// The ShowWindow commands the library uses, valued as Windows values them.
enum class ShowCommand { show = 5, restore = 9 };

// One keyboard input record of SendInput: a virtual key (scan code 0) or, with `unicode`, a
// UTF-16 code unit (KEYEVENTF_UNICODE); going down, or up with `keyUp`.
struct KeyEvent {
  std::uint16_t virtualKey = 0;
  char16_t unicode = 0;
  bool keyUp = false;
  bool isUnicode = false;

  bool operator==(const KeyEvent&) const = default;
};

// A local or UTC date and time, split as SYSTEMTIME splits it.
struct CalendarTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The UI Automation object (IUIAutomation). Released with the object.
class UiAutomation {
public:
  virtual ~UiAutomation() = default;
};

// One reference on a UI Automation element (IUIAutomationElement), released with the object.
class UiElement {
public:
  virtual ~UiElement() = default;
};
using ElementRef = std::unique_ptr<UiElement>;

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The property conditions of a search, joined by "and"; with none set, the true condition.
struct ElementCondition {
  std::optional<int> controlType{};
  std::optional<std::u16string> className{};
  std::optional<std::u16string> automationId{};
};

enum class TreeScope { children = 2, descendants = 4 };

// UI Automation's property ids of the texts the library reads.
enum class TextProperty {
  name = 30005,
  automationId = 30011,
  className = 30012,
  value = 30045,
  legacyName = 30092,
  legacyValue = 30093,
  legacyDescription = 30094
};

// The left button, as SendInput sends it at the cursor (MOUSEEVENTF_ABSOLUTE with LEFTDOWN or
// LEFTUP, no move).
enum class MouseButton { leftDown, leftUp };

// A thread of the library's own. Destroying the object closes the handle without waiting.
class PlatformThread {
public:
  virtual ~PlatformThread() = default;
  // Waits at most `ms` for the thread to end; answers whether it did.
  virtual bool waitForEnd(int ms) = 0;
};

class Platform {
public:
  virtual ~Platform() = default;

  // COM on the calling thread (apartment-threaded) and the UI Automation object.
  virtual ComStart initializeCom() = 0;
  virtual void uninitializeCom() = 0;
  // Null when it cannot be created.
  virtual std::unique_ptr<UiAutomation> createUiAutomation() = 0;

  // Windows.
  virtual bool isWindow(WindowHandle window) = 0;
  virtual bool isIconic(WindowHandle window) = 0;
  virtual void showWindow(WindowHandle window, ShowCommand command) = 0;
  virtual bool setForegroundWindow(WindowHandle window) = 0;
  virtual WindowHandle foregroundWindow() = 0;
  virtual ThreadId windowThread(WindowHandle window) = 0;
  virtual ThreadId currentThread() = 0;
  virtual bool attachThreadInput(ThreadId thread, ThreadId to, bool attach) = 0;
  virtual void setFocus(WindowHandle window) = 0;
  virtual void setActiveWindow(WindowHandle window) = 0;

  // UI Automation elements (the control view). Each call that answers an element hands out one
  // reference; none when the call fails or finds nothing.
  virtual ElementRef elementFromHandle(UiAutomation& automation, WindowHandle window) = 0;
  virtual ElementRef elementFromPoint(UiAutomation& automation, ScreenPoint point) = 0;
  // The control-view walker's parent; none above the desktop.
  virtual ElementRef parentElement(UiAutomation& automation, const UiElement& element) = 0;
  virtual ElementRef findFirst(UiAutomation& automation, const UiElement& element, TreeScope scope,
                               const ElementCondition& condition) = 0;
  // In the order UI Automation gives them; none when the call fails.
  virtual std::optional<std::vector<ElementRef>> findAll(UiAutomation& automation,
                                                         const UiElement& element, TreeScope scope,
                                                         const ElementCondition& condition) = 0;
  virtual bool sameElement(UiAutomation& automation, const UiElement& first,
                           const UiElement& second) = 0;
  virtual std::optional<int> controlType(const UiElement& element) = 0;
  // None when the property is not a string (unsupported, or the read failed).
  virtual std::optional<std::u16string> textProperty(const UiElement& element,
                                                     TextProperty property) = 0;
  // 0 for a windowless element or a failed read.
  virtual WindowHandle nativeWindow(const UiElement& element) = 0;
  virtual std::optional<ScreenRect> boundingRectangle(const UiElement& element) = 0;
  virtual std::optional<ScreenPoint> clickablePoint(const UiElement& element) = 0;

  // Native windows: WindowFromPoint, GetParent (a top-level window's owner), GetAncestor with
  // GA_ROOT, whether GetWindowRect succeeds, and the text messages WM_SETTEXT (`replaceAll`)
  // or EM_REPLACESEL with undo, answering what SendMessageW answers.
  virtual WindowHandle windowFromPoint(ScreenPoint point) = 0;
  virtual WindowHandle parentWindow(WindowHandle window) = 0;
  virtual WindowHandle rootWindow(WindowHandle window) = 0;
  virtual bool hasWindowRect(WindowHandle window) = 0;
  virtual long sendTextMessage(WindowHandle control, bool replaceAll,
                               const std::u16string& text) = 0;
  // GetWindowTextW (empty when the window has none), GetWindowThreadProcessId, and the image
  // path of a process opened with the limited query right only (none when it cannot be opened
  // or its path read).
  virtual std::u16string windowText(WindowHandle window) = 0;
  virtual std::uint32_t windowProcessId(WindowHandle window) = 0;
  virtual std::optional<std::u16string> processImagePath(std::uint32_t processId) = 0;

  // The mouse: the cursor position, SetCursorPos, one mouse_event with the left button down and
  // up, and SendInput of button events at the cursor (answers how many it inserted).
  virtual std::optional<ScreenPoint> cursorPos() = 0;
  virtual void setCursorPos(ScreenPoint point) = 0;
  virtual void mouseEventClick() = 0;
  virtual std::size_t sendMouseInput(std::span<const MouseButton> buttons) = 0;
  // The user's next left-button press anywhere on the screen, kept from the window under it
  // (a low-level mouse hook with the cross cursor shown, served by a message loop on the
  // calling thread); none when it cannot be watched or the loop was told to quit first.
  virtual std::optional<ScreenPoint> waitForLeftButtonPress() = 0;

  // Keyboard: the key state at this moment, SendInput (answers how many events it inserted),
  // and VkKeyScanW on the calling thread's layout (-1 when no key types the character).
  virtual bool isKeyDown(int virtualKey) = 0;
  virtual std::size_t sendInput(std::span<const KeyEvent> events) = 0;
  virtual std::int16_t keyScan(char16_t character) = 0;

  // Movable global memory and the clipboard.
  virtual MemoryBlock allocateBlock(std::size_t bytes) = 0;
  virtual void* lockBlock(MemoryBlock block) = 0;
  virtual void unlockBlock(MemoryBlock block) = 0;
  virtual void freeBlock(MemoryBlock block) = 0;
  virtual bool openClipboard() = 0;
  virtual void closeClipboard() = 0;
  virtual bool emptyClipboard() = 0;
  // 0 when the format cannot be registered.
  virtual unsigned registerClipboardFormat(const std::u16string& name) = 0;
  // On success the system owns the block.
  virtual bool setClipboardData(unsigned format, MemoryBlock block) = 0;
  // The open clipboard's Unicode text up to its terminating zero (GetClipboardData, lock,
  // copy, unlock); none when it holds none or it cannot be locked.
  virtual std::optional<std::u16string> clipboardUnicodeText() = 0;

  // Time and threads.
  virtual void sleep(int ms) = 0;
  // The millisecond tick count (GetTickCount), which wraps.
  virtual std::uint32_t tickCount() = 0;
  virtual CalendarTime localTime() = 0;
  // Null when the thread cannot be started.
  virtual std::unique_ptr<PlatformThread> startThread(std::function<void()> body) = 0;

  // Files: the user's local application-data folder, and a file opened for appending (binary,
  // created when missing) that other handles may read and write meanwhile.
  virtual std::optional<std::filesystem::path> localAppDataFolder() = 0;
  virtual std::FILE* openForAppend(const std::filesystem::path& path) = 0;
};

// The platform of this build, for the process's one library state.
Platform& processPlatform();

}  // namespace uidrive
