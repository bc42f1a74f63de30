#pragma once

// The desktop as the operating system offers it, in plain C++ without Qt so that the Windows
// implementation compiles with a cross compiler: top-level windows, key state, global hotkeys,
// overlay windows and sounds. Texts are UTF-16 as on Windows. `Desktop` (desktop.h) is what
// the application uses: it turns these values into Qt's.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tirva {

// A top-level window's handle as an integer; 0 is no window.
using NativeWindowHandle = std::uint64_t;

// The ShowWindow commands the application uses.
enum class NativeShowCommand : int { maximize = 3, showNoActivate = 8, restore = 9 };

class NativeWindows {
public:
  virtual ~NativeWindows() = default;
  // The top-level windows, topmost first.
  virtual std::vector<NativeWindowHandle> topLevelWindows() = 0;
  virtual bool isWindow(NativeWindowHandle window) = 0;
  virtual bool isVisible(NativeWindowHandle window) = 0;
  virtual bool isIconic(NativeWindowHandle window) = 0;
  virtual std::u16string title(NativeWindowHandle window) = 0;
  // At most 256 characters.
  virtual std::u16string className(NativeWindowHandle window) = 0;
  virtual std::uint32_t processId(NativeWindowHandle window) = 0;
  // The full image path of the process; empty when it cannot be opened or read.
  virtual std::u16string processImagePath(std::uint32_t processId) = 0;
  virtual void show(NativeWindowHandle window, NativeShowCommand command) = 0;
  virtual bool setForeground(NativeWindowHandle window) = 0;
};

// The hotkey modifier flags, valued as Windows values them.
enum NativeModifier : unsigned { kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8 };

class NativeKeys {
public:
  virtual ~NativeKeys() = default;
  // Whether the key (a Windows virtual-key code) is held down right now.
  virtual bool isKeyDown(int virtualKey) = 0;
  // A system-wide hotkey; `pressed` runs on the UI thread. Answers an id above 0, or 0 when
  // the chord cannot be registered (another program holds it).
  virtual int registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed) = 0;
  virtual bool unregisterHotkey(int id) = 0;
  // How long keys sent to another program may take until that program has handled them; none
  // when the system cannot tell (then nothing may count on their having arrived).
  virtual std::optional<int> keyInputSettleMs() = 0;
};

enum class NativeOverlayKind { round, banner };

struct NativeOverlayCreation {
  NativeWindowHandle window = 0;  // 0 when creation failed
  unsigned long errorCode = 0;    // the system's error code of a failed creation
  bool circular = false;          // a round overlay got its circular region
};

// Small always-on-top windows that never take the focus and let clicks pass through.
class NativeOverlays {
public:
  virtual ~NativeOverlays() = default;
  virtual int screenWidth() = 0;
  // A round window is clipped to a circle of its width.
  virtual NativeOverlayCreation create(NativeOverlayKind kind, int x, int y, int width,
                                       int height) = 0;
  // Round: rings and a centre dot of `dotColour` (0x00BBGGRR). Banner: `text` on orange.
  virtual void paint(NativeWindowHandle overlay, NativeOverlayKind kind, std::uint32_t dotColour,
                     const std::u16string& text) = 0;
  virtual void destroy(NativeWindowHandle overlay) = 0;
};

class NativeSounds {
public:
  virtual ~NativeSounds() = default;
  virtual bool beep(unsigned frequency, unsigned durationMs) = 0;
  // Plays a sound file without waiting for its end.
  virtual bool playFile(const std::u16string& path) = 0;
};

// Read only: an automation run writes the clipboard through the UI automation library and puts
// back what the doctor had there.
class NativeClipboard {
public:
  virtual ~NativeClipboard() = default;
  // The Unicode text; none when the clipboard holds no text or another program keeps it open.
  virtual std::optional<std::u16string> text() = 0;
};

struct NativeDesktop {
  std::unique_ptr<NativeWindows> windows;
  std::unique_ptr<NativeKeys> keys;
  std::unique_ptr<NativeOverlays> overlays;
  std::unique_ptr<NativeSounds> sounds;
  std::unique_ptr<NativeClipboard> clipboard;
};

// Windows: the Win32 desktop. Elsewhere: the process's desktop simulation.
NativeDesktop createPlatformNativeDesktop();

}  // namespace tirva
