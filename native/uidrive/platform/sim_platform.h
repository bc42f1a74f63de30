#pragma once

#include "native/desktop_sim/desktop_sim.h"
#include "native/uidrive/platform/platform.h"

namespace uidrive {

// The platform over the simulated desktop: its windows, keys, input, clipboard with global
// memory, COM apartments and clock. Time is the desktop's clock, so a virtual clock makes
// every wait of the library a step of a test. The local application-data folder is the
// variable "LOCALAPPDATA", as on Windows; without it there is none.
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
  CalendarTime localTime() override;
  std::unique_ptr<PlatformThread> startThread(std::function<void()> body) override;

  std::optional<std::filesystem::path> localAppDataFolder() override;
  std::FILE* openForAppend(const std::filesystem::path& path) override;

private:
  desktop_sim::Desktop& desktop_;
};

}  // namespace uidrive
