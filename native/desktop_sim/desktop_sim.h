#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A scriptable in-memory desktop that stands in for the Windows desktop on other systems:
// top-level windows, the texts of UI elements inside them, key state, global hotkeys, the
// clipboard, synthetic input, overlay windows and sounds. Tests script it; the application's
// platform layer and the UI automation library read and drive it. Texts are UTF-16, as on
// Windows. Every member is safe to call from any thread (the UI automation library polls keys
// from a thread of its own); callbacks run outside the lock.
namespace desktop_sim {

using Handle = std::uint64_t;

// The hotkey modifier flags, valued as Windows values them.
enum Modifier : unsigned { kAlt = 0x1, kControl = 0x2, kShift = 0x4, kWin = 0x8 };

// The ShowWindow commands the simulation understands; any other leaves the window as it is.
enum ShowCommand : int {
  kHide = 0,
  kShowNormal = 1,
  kMaximise = 3,
  kMinimise = 6,
  kShowNoActivate = 8,
  kRestore = 9
};

struct WindowSpec {
  std::u16string title{};
  std::u16string className{};
  std::uint32_t processId = 0;
  bool visible = true;
  bool iconic = false;
  bool maximised = false;
};

struct Window {
  Handle handle = 0;
  WindowSpec spec;
};

struct InputEvent {
  Handle window = 0;    // the foreground window when the input was sent
  std::u16string keys;  // e.g. u"ctrl+v"
};

struct Sound {
  enum class Kind { beep, file } kind = Kind::beep;
  unsigned frequency = 0;
  unsigned durationMs = 0;
  std::u16string path;
};

struct Overlay {
  Handle handle = 0;
  bool banner = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool circular = false;
  std::uint32_t dotColour = 0;  // 0x00BBGGRR
  std::u16string bannerText;
  int paints = 0;
};

class Desktop {
public:
  Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Back to an empty desktop: no windows, processes, texts, keys, hotkeys, input or sounds.
  void reset();

  // Windows. A new window opens on top of the z-order and takes the foreground when visible.
  Handle addWindow(WindowSpec spec);
  void closeWindow(Handle window);
  void setTitle(Handle window, std::u16string title);
  void setVisible(Handle window, bool visible);
  void setIconic(Handle window, bool iconic);
  // Puts the window on top of the z-order.
  void raise(Handle window);
  // Topmost first.
  std::vector<Handle> windowsInZOrder() const;
  std::optional<Window> window(Handle window) const;
  // ShowWindow: answers whether the window was visible before, as Windows does.
  bool show(Handle window, int command);
  // SetForegroundWindow: fails for unknown or hidden windows and while refused.
  bool setForeground(Handle window);
  Handle foreground() const;
  // Makes every foreground request fail, as Windows does when another program holds the focus.
  void refuseForeground(bool refuse);

  // Processes: the full image path of a process id. A process without one cannot be opened.
  void setProcessImage(std::uint32_t processId, std::u16string imagePath);
  std::optional<std::u16string> processImage(std::uint32_t processId) const;

  // The text of a UI element (a recorded target, named by its automation id) in a window;
  // none removes it.
  void setTargetText(Handle window, std::u16string target, std::optional<std::u16string> text);
  std::optional<std::u16string> targetText(Handle window, const std::u16string& target) const;

  // Key state by Windows virtual-key code. Scripted changes take effect on the tick they name.
  void setKeyDown(int virtualKey, bool down);
  bool isKeyDown(int virtualKey) const;
  void scheduleKey(std::uint64_t atTick, int virtualKey, bool down);
  // Advances the key script by one tick and applies the changes due by then.
  void tick();
  std::uint64_t ticks() const;

  // Global hotkeys: answers an id above 0, or 0 when the chord is taken.
  int registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed);
  bool unregisterHotkey(int id);
  // Another program holds the chord: registering it fails.
  void occupyHotkey(int virtualKey, unsigned modifiers);
  // The user presses the chord: answers whether a registered hotkey took it.
  bool pressHotkey(int virtualKey, unsigned modifiers);
  std::size_t registeredHotkeyCount() const;

  // The clipboard's Unicode text and "HTML Format" fragment.
  void setClipboard(std::u16string text, std::optional<std::string> html = std::nullopt);
  std::optional<std::u16string> clipboardText() const;
  std::optional<std::string> clipboardHtml() const;

  // Synthetic input: delivered to the foreground window; fails when there is none.
  bool sendKeys(std::u16string keys);
  std::vector<InputEvent> input() const;

  // Overlay windows and the screen they sit on.
  void setScreenSize(int width, int height);
  int screenWidth() const;
  int screenHeight() const;
  // Fails (answers 0) while creation is refused.
  Handle createOverlay(bool banner, int x, int y, int width, int height);
  void refuseOverlayCreation(bool refuse);
  bool makeOverlayCircular(Handle overlay);
  bool paintOverlay(Handle overlay, std::uint32_t dotColour, std::u16string bannerText);
  bool destroyOverlay(Handle overlay);
  std::vector<Overlay> overlays() const;

  // Sounds played, in order.
  bool beep(unsigned frequency, unsigned durationMs);
  bool playSound(std::u16string path);
  std::vector<Sound> sounds() const;

private:
  struct Hotkey {
    int virtualKey;
    unsigned modifiers;
    std::function<void()> pressed;
  };
  struct KeyChange {
    std::uint64_t atTick;
    int virtualKey;
    bool down;
  };

  Window* find(Handle window);
  const Window* find(Handle window) const;
  void raiseLocked(Handle window);
  bool chordTaken(int virtualKey, unsigned modifiers) const;

  mutable std::mutex mutex_;
  Handle nextHandle_ = 0;
  std::vector<Window> windows_;  // topmost first
  Handle foreground_ = 0;
  bool refuseForeground_ = false;
  std::map<std::uint32_t, std::u16string> processImages_;
  std::map<std::pair<Handle, std::u16string>, std::u16string> targetTexts_;
  std::map<int, bool> keys_;
  std::vector<KeyChange> keyScript_;
  std::uint64_t ticks_ = 0;
  int nextHotkeyId_ = 1;
  std::map<int, Hotkey> hotkeys_;
  std::vector<std::pair<int, unsigned>> occupiedHotkeys_;
  std::optional<std::u16string> clipboardText_;
  std::optional<std::string> clipboardHtml_;
  std::vector<InputEvent> input_;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  bool refuseOverlays_ = false;
  std::vector<Overlay> overlays_;
  std::vector<Sound> sounds_;
};

// The one desktop of this process.
Desktop& shared();

}  // namespace desktop_sim
