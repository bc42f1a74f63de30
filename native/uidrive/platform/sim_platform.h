#pragma once

#include "native/desktop_sim/desktop_sim.h"
#include "native/uidrive/platform/platform.h"

namespace uidrive {

// The platform over the simulated desktop: its windows, keys, input, clipboard with global
// memory, COM apartments and clock. Time is the desktop's clock, so a virtual clock makes
// every wait of the library a step of a test. The local application-data folder is the
// variable "LOCALAPPDATA", as on Windows; without it there is none. Elements are the desktop's
// element ids: an element's native window is its own id for a root or a child window control,
// 0 for a windowless one; its clickable point is the centre of a non-empty bounds.
class SimPlatform final : public Platform {
public:
  explicit SimPlatform(desktop_sim::Desktop& desktop) : desktop_(desktop) {}

  ComStart initializeCom() override;
  void uninitializeCom() override;
  std::unique_ptr<UiAutomation> createUiAutomation() override;

  bool isWindow(WindowHandle window) override;
  bool isIconic(WindowHandle window) override;
  void showWindow(WindowHandle window, ShowCommand command) override;
  bool setForegroundWindow(WindowHandle window) override;
  WindowHandle foregroundWindow() override;
  ThreadId windowThread(WindowHandle window) override;
  ThreadId currentThread() override;
  bool attachThreadInput(ThreadId thread, ThreadId to, bool attach) override;
  void setFocus(WindowHandle window) override;
  void setActiveWindow(WindowHandle window) override;

  ElementRef elementFromHandle(UiAutomation& automation, WindowHandle window) override;
  ElementRef elementFromPoint(UiAutomation& automation, ScreenPoint point) override;
  ElementRef parentElement(UiAutomation& automation, const UiElement& element) override;
  ElementRef findFirst(UiAutomation& automation, const UiElement& element, TreeScope scope,
                       const ElementCondition& condition) override;
  std::optional<std::vector<ElementRef>> findAll(UiAutomation& automation, const UiElement& element,
                                                 TreeScope scope,
                                                 const ElementCondition& condition) override;
  bool sameElement(UiAutomation& automation, const UiElement& first,
                   const UiElement& second) override;
  std::optional<int> controlType(const UiElement& element) override;
  std::optional<std::u16string> textProperty(const UiElement& element,
                                             TextProperty property) override;
  WindowHandle nativeWindow(const UiElement& element) override;
  std::optional<ScreenRect> boundingRectangle(const UiElement& element) override;
  std::optional<ScreenPoint> clickablePoint(const UiElement& element) override;

  WindowHandle windowFromPoint(ScreenPoint point) override;
  WindowHandle parentWindow(WindowHandle window) override;
  WindowHandle rootWindow(WindowHandle window) override;
  bool hasWindowRect(WindowHandle window) override;
  long sendTextMessage(WindowHandle control, bool replaceAll, const std::u16string& text) override;
  std::u16string windowText(WindowHandle window) override;
  std::uint32_t windowProcessId(WindowHandle window) override;
  std::optional<std::u16string> processImagePath(std::uint32_t processId) override;

  std::optional<ScreenPoint> cursorPos() override;
  void setCursorPos(ScreenPoint point) override;
  void mouseEventClick() override;
  std::size_t sendMouseInput(std::span<const MouseButton> buttons) override;
  std::optional<ScreenPoint> waitForLeftButtonPress() override;

  bool isKeyDown(int virtualKey) override;
  std::size_t sendInput(std::span<const KeyEvent> events) override;
  std::int16_t keyScan(char16_t character) override;

  MemoryBlock allocateBlock(std::size_t bytes) override;
  void* lockBlock(MemoryBlock block) override;
  void unlockBlock(MemoryBlock block) override;
  void freeBlock(MemoryBlock block) override;
  bool openClipboard() override;
  void closeClipboard() override;
  bool emptyClipboard() override;
  unsigned registerClipboardFormat(const std::u16string& name) override;
  bool setClipboardData(unsigned format, MemoryBlock block) override;
  std::optional<std::u16string> clipboardUnicodeText() override;

  void sleep(int ms) override;
  std::uint32_t tickCount() override;
  CalendarTime localTime() override;
  std::unique_ptr<PlatformThread> startThread(std::function<void()> body) override;

  std::optional<std::filesystem::path> localAppDataFolder() override;
  std::FILE* openForAppend(const std::filesystem::path& path) override;

private:
  std::vector<desktop_sim::ElementId> matching(desktop_sim::ElementId parent, TreeScope scope,
                                               const ElementCondition& condition) const;

  desktop_sim::Desktop& desktop_;
};

}  // namespace uidrive
