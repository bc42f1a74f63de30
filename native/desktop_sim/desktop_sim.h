#pragma once

#include "native/desktop_sim/clipboard.h"
#include "native/desktop_sim/com_apartments.h"
#include "native/desktop_sim/elements.h"
#include "native/desktop_sim/global_memory.h"
#include "native/desktop_sim/keyboard_layout.h"
#include "native/desktop_sim/sim_clock.h"
#include "native/desktop_sim/sim_input.h"
#include "native/desktop_sim/sim_threads.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A scriptable in-memory desktop that stands in for the Windows desktop on other systems:
// top-level windows, the texts of UI elements inside them, key state, global hotkeys, the
// clipboard, synthetic input, overlay windows and sounds; for the UI automation library also
// element trees per window with the keyboard focus, keyboard and mouse input with an input log,
// the clipboard's formats in global memory, COM apartments per thread and a clock that tests
// can make virtual. Tests script it; the application's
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
  // The thread that owns the window (currentThreadId() of the caller's thread, or any other
  // number for another program's thread).
  std::uint32_t threadId = 0;
  // The window that owns this one (a popup's owner); 0 for none.
  Handle owner = 0;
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

  // The clipboard's Unicode text and "HTML Format" fragment; setting replaces the whole
  // content, also while a program holds the clipboard open.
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

  // UI element trees (UI Automation's view). The desktop element (class "#32769", the screen)
  // has the top-level windows' root elements as children, topmost first. A window's root
  // element has the window's handle as its id, control type Window, the window's class and
  // title, and the window's bounds; tests add elements below it.
  ElementId desktopElement() const;
  // 0 for an unknown window.
  ElementId rootElement(Handle window) const;
  void setWindowBounds(Handle window, Rect bounds);
  // Adds a child at the end of the parent's children; 0 when the parent is unknown or the
  // desktop.
  ElementId addElement(ElementId parent, ElementSpec spec);
  bool removeElement(ElementId element);
  std::optional<Element> element(ElementId element) const;
  bool setElementValue(ElementId element, std::u16string value);
  // The deepest element under the point in the topmost visible window that holds it; the
  // desktop element when no window does.
  ElementId elementAt(int x, int y) const;

  // Native windows (WindowFromPoint, GetParent, GetAncestor): the child window control under
  // the point in the topmost visible window that holds it, else that window, else 0; the
  // parent of a child window control (its nearest ancestor with a window) or the owner of a
  // top-level window; the top-level window of a handle (0 when unknown).
  Handle windowAt(int x, int y) const;
  Handle parentWindow(Handle window) const;
  Handle rootWindowOf(Handle window) const;
  // WM_SETTEXT (`replaceAll`) or EM_REPLACESEL to a child window control with a value: answers
  // 1 for a text set, 0 for an insertion and for anything refused (a read-only control keeps
  // its text).
  long sendTextMessage(Handle control, bool replaceAll, const std::u16string& text);

  // Keyboard focus: each window keeps the element that has its focus (its root element until
  // one is focused); keys reach the focus of the foreground window.
  bool focusElement(ElementId element);
  ElementId focusedElement() const;

  // AttachThreadInput between two threads; attaching a thread to itself fails.
  bool attachThreadInput(std::uint32_t thread, std::uint32_t to, bool attach);
  void refuseThreadAttachment(bool refuse);
  // How often a thread attached its input to another.
  std::size_t threadAttachments() const;
  // SetForegroundWindow called on a thread: while the foreground is refused it still succeeds
  // for the foreground window's thread and a thread attached to it.
  bool setForegroundFrom(std::uint32_t thread, Handle window);

  // Synthetic input (SendInput). Keys change the key state and reach the focused element of
  // the foreground window: typed characters follow the keyboard layout (United States unless
  // set), Ctrl+A selects all, Ctrl+C copies, Ctrl+V and Shift+Insert paste. A mouse button
  // goes down at the cursor: the window there comes to the foreground and the element there
  // takes the focus. Each call answers the number of events taken: all, or none while refused.
  std::size_t sendKeyInput(const std::vector<KeyInput>& events);
  // In virtual time, keys and mouse buttons taken by sendKeyInput and sendMouseInput are handled
  // only `ms` later (0: at once) and in the order sent, as in a program that handles its input
  // queue late: keys reach the focus of then, what a paste inserts is read then, and a button
  // goes down where the cursor was when it was sent.
  void setKeyDeliveryDelay(std::int64_t ms);
  std::int64_t keyDeliveryDelayMs() const;
  std::size_t sendMouseInput(MouseButtonEvent event);
  void setCursorPos(int x, int y);
  std::pair<int, int> cursorPos() const;
  std::vector<InputRecord> inputLog() const;
  // The next `calls` input calls are taken, every later one is refused, until reset.
  void refuseInputAfter(std::size_t calls);
  void setKeyboardLayout(const KeyboardLayout& layout);
  std::int16_t keyScan(char16_t character) const;

  // The desktop's time, COM, clipboard formats and global memory.
  Clock& clock() { return clock_; }
  ComApartments& com() { return com_; }
  Clipboard& clipboard() { return clipboard_; }
  GlobalMemory& memory() { return memory_; }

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

  struct StoredElement {
    Handle window = 0;
    ElementId parent = 0;
    std::vector<ElementId> children;
    ElementSpec spec;
    bool allSelected = false;
  };

  Window* find(Handle window);
  const Window* find(Handle window) const;
  void raiseLocked(Handle window);
  bool chordTaken(int virtualKey, unsigned modifiers) const;

  void resetElementsAndInput();
  void eraseElementsOf(Handle window);
  std::optional<Element> elementLocked(ElementId element) const;
  std::vector<ElementId>* childrenLocked(ElementId element);
  Handle windowOfLocked(ElementId element) const;
  ElementId deepestAt(ElementId element, int x, int y) const;
  ElementId elementAtLocked(int x, int y) const;
  ElementId focusedLocked() const;
  bool attachedLocked(std::uint32_t thread, std::uint32_t to) const;
  bool takeInputCall();
  // One input call of `events` events: refused, handled at once, or after the delivery delay.
  std::size_t takeInput(std::size_t events, std::function<void()> deliverLocked);
  void deliverKeysLocked(const std::vector<KeyInput>& events);
  void deliverMouseLocked(MouseButtonEvent event, int x, int y);
  void keyDownLocked(std::uint16_t virtualKey);
  void typeLocked(ElementId element, const std::u16string& text);
  // The text an edit takes in place of its selection (all of it with `replaceAll`), as its
  // limit and line-break form allow.
  static void takeText(StoredElement& edit, bool replaceAll, const std::u16string& text);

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
  std::vector<InputEvent> input_;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  bool refuseOverlays_ = false;
  std::vector<Overlay> overlays_;
  std::vector<Sound> sounds_;

  std::map<Handle, Rect> windowBounds_;
  std::map<Handle, std::vector<ElementId>> rootChildren_;
  std::map<ElementId, StoredElement> elements_;
  ElementId nextElement_ = 0;
  std::map<Handle, ElementId> windowFocus_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> attachedThreads_;
  bool refuseAttachment_ = false;
  std::size_t threadAttachments_ = 0;
  int cursorX_ = 0;
  int cursorY_ = 0;
  std::vector<InputRecord> inputLog_;
  std::optional<std::size_t> inputCallsLeft_;
  std::int64_t keyDeliveryDelayMs_ = 0;
  const KeyboardLayout* layout_ = &KeyboardLayout::unitedStates();

  Clock clock_;
  ComApartments com_;
  GlobalMemory memory_;
  Clipboard clipboard_{memory_};
};

// The one desktop of this process.
Desktop& shared();

}  // namespace desktop_sim
