/*
 * Implements the native desktop interfaces on top of one desktop_sim::Desktop.
 * createSimulatedNativeDesktop gives all five adapters the same reference, so what is changed
 * through one, or directly on the simulation, is there for the others. The adapters keep no state
 * besides that reference, and the simulation must outlive them. Outside Windows,
 * createPlatformNativeDesktop binds them to the shared simulation.
 */
#include "app/platform/desktop/simulated_native_desktop.h"

#include "native/desktop_sim/desktop_sim.h"

namespace tirva {

namespace {

// The getters look the window up anew on each call and keep no copy. A handle whose window is gone
// therefore answers false, 0 or an empty text, and callers need no isWindow check first.
class SimulatedWindows final : public NativeWindows {
public:
  explicit SimulatedWindows(desktop_sim::Desktop& desktop) : desktop_(desktop) {}

  std::vector<NativeWindowHandle> topLevelWindows() override { return desktop_.windowsInZOrder(); }
  bool isWindow(NativeWindowHandle window) override { return desktop_.window(window).has_value(); }
  bool isVisible(NativeWindowHandle window) override {
    const auto w = desktop_.window(window);
    return w && w->spec.visible;
  }
  bool isIconic(NativeWindowHandle window) override {
    const auto w = desktop_.window(window);
    return w && w->spec.iconic;
  }
  std::u16string title(NativeWindowHandle window) override {
    const auto w = desktop_.window(window);
    return w ? w->spec.title : std::u16string();
  }
  std::u16string className(NativeWindowHandle window) override {
    const auto w = desktop_.window(window);
    // Keeps the interface's limit of 256 characters; substr stops at the end, so a shorter name
    // comes back whole.
    return w ? w->spec.className.substr(0, 256) : std::u16string();
  }
  std::uint32_t processId(NativeWindowHandle window) override {
    const auto w = desktop_.window(window);
    return w ? w->spec.processId : 0;
  }
  std::u16string processImagePath(std::uint32_t processId) override {
    return desktop_.processImage(processId).value_or(std::u16string());
  }
  void show(NativeWindowHandle window, NativeShowCommand command) override {
    // The enum carries the numbers of the ShowWindow commands, so the cast is the whole
    // translation: restore arrives as 9. A new command needs its Windows value too.
    desktop_.show(window, static_cast<int>(command));
  }
  bool setForeground(NativeWindowHandle window) override { return desktop_.setForeground(window); }

private:
  desktop_sim::Desktop& desktop_;
};

class SimulatedKeys final : public NativeKeys {
public:
  explicit SimulatedKeys(desktop_sim::Desktop& desktop) : desktop_(desktop) {}

  bool isKeyDown(int virtualKey) override { return desktop_.isKeyDown(virtualKey); }
  int registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed) override {
    // The callback is moved into the simulation, which also hands out the id; unregisterHotkey
    // needs an id from this same desktop.
    return desktop_.registerHotkey(virtualKey, modifiers, std::move(pressed));
  }
  bool unregisterHotkey(int id) override { return desktop_.unregisterHotkey(id); }
  // The simulation handles keys at once unless a test delays them; it knows by how much.
  std::optional<int> keyInputSettleMs() override {
    // Always holds a value, so callers never meet the "cannot tell" case of the interface here.
    return static_cast<int>(desktop_.keyDeliveryDelayMs());
  }

private:
  desktop_sim::Desktop& desktop_;
};

class SimulatedOverlays final : public NativeOverlays {
public:
  explicit SimulatedOverlays(desktop_sim::Desktop& desktop) : desktop_(desktop) {}

  int screenWidth() override { return desktop_.screenWidth(); }
  NativeOverlayCreation create(NativeOverlayKind kind, int x, int y, int width,
                               int height) override {
    const bool banner = kind == NativeOverlayKind::banner;
    const desktop_sim::Handle overlay = desktop_.createOverlay(banner, x, y, width, height);
    // A zero handle is turned into the interface's form of a failed creation: no window, together
    // with an error code.
    if (!overlay) return {0, kCreationRefused, false};
    // The short circuit keeps banners from being clipped. For a round overlay, `circular` tells
    // whether the simulation accepted the circle.
    return {overlay, 0, !banner && desktop_.makeOverlayCircular(overlay)};
  }
  void paint(NativeWindowHandle overlay, NativeOverlayKind kind, std::uint32_t dotColour,
             const std::u16string& text) override {
    // Only the value that belongs to the kind is passed on: a round overlay drops `text`, a banner
    // drops `dotColour` and sends 0.
    desktop_.paintOverlay(overlay, kind == NativeOverlayKind::round ? dotColour : 0,
                          kind == NativeOverlayKind::banner ? text : std::u16string());
  }
  void destroy(NativeWindowHandle overlay) override { desktop_.destroyOverlay(overlay); }

private:
  // Windows' ERROR_NOT_ENOUGH_MEMORY, the error a refused window creation reports.
  static constexpr unsigned long kCreationRefused = 8;
  desktop_sim::Desktop& desktop_;
};

class SimulatedSounds final : public NativeSounds {
public:
  explicit SimulatedSounds(desktop_sim::Desktop& desktop) : desktop_(desktop) {}

  bool beep(unsigned frequency, unsigned durationMs) override {
    return desktop_.beep(frequency, durationMs);
  }
  bool playFile(const std::u16string& path) override { return desktop_.playSound(path); }

private:
  desktop_sim::Desktop& desktop_;
};

class SimulatedClipboard final : public NativeClipboard {
public:
  explicit SimulatedClipboard(desktop_sim::Desktop& desktop) : desktop_(desktop) {}

  // Hands the optional on unchanged, so a clipboard without text stays distinct from one with an
  // empty text.
  std::optional<std::u16string> text() override { return desktop_.clipboardText(); }

private:
  desktop_sim::Desktop& desktop_;
};

}  // namespace

// The initializers go by position and must follow the member order of NativeDesktop. The pointer
// types differ, so a swapped pair does not compile.
NativeDesktop createSimulatedNativeDesktop(desktop_sim::Desktop& desktop) {
  return {std::make_unique<SimulatedWindows>(desktop), std::make_unique<SimulatedKeys>(desktop),
          std::make_unique<SimulatedOverlays>(desktop), std::make_unique<SimulatedSounds>(desktop),
          std::make_unique<SimulatedClipboard>(desktop)};
}

#if !defined(_WIN32)
// Left out on Windows, where the same function stands for the Win32 desktop and a second
// definition would clash.
NativeDesktop createPlatformNativeDesktop() {
  return createSimulatedNativeDesktop(desktop_sim::shared());
}
#endif

}  // namespace tirva
