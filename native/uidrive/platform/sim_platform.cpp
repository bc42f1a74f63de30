/*
 * Answers the platform interface's calls from a simulated desktop, so the library above it runs
 * unchanged where there is no Win32. Windows, elements, the clipboard, memory and the clock live
 * in the desktop; the objects handed out here carry just a handle or an id, which later calls look
 * up again. A window or element that is gone therefore shows as none, 0 or false at the next query
 * rather than as a stale copy. Waits, sleeps and tick counts go by the desktop's clock, and a
 * thread started here adopts that clock before its body runs.
 */
#include "native/uidrive/platform/sim_platform.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

namespace uidrive {

namespace {

// Owns one automation handle and gives it back on destruction. The apartments are held by
// reference, so the desktop must outlive this object.
class SimUiAutomation final : public UiAutomation {
public:
  SimUiAutomation(desktop_sim::ComApartments& com, std::uint64_t handle)
      : com_(com), handle_(handle) {}
  ~SimUiAutomation() override { com_.releaseAutomation(handle_); }

private:
  desktop_sim::ComApartments& com_;
  std::uint64_t handle_;
};

// The owner's side of a started thread. The thread reports its end through the shared state, so
// the owner can ask about it without joining.
class SimThread final : public PlatformThread {
public:
  // Held by both the thread and its SimThread: a detached thread still sets `ended` after the
  // SimThread is gone.
  struct State {
    std::mutex mutex;
    bool ended = false;
  };

  SimThread(desktop_sim::Clock& clock, std::shared_ptr<State> state, std::thread thread)
      : clock_(clock), state_(std::move(state)), thread_(std::move(thread)) {}
  // A std::thread destroyed while joinable terminates the process, so it is either joined or
  // detached. Joining only once `ended` is set keeps the wait to the thread's last steps; a body
  // still running is left to itself.
  ~SimThread() override {
    if (ended())
      thread_.join();
    else
      thread_.detach();
  }

  // The limit is counted on the desktop's clock, and nothing is joined, so the wait may be
  // repeated after a time-out.
  bool waitForEnd(int ms) override {
    return clock_.waitFor(ms, [this] { return ended(); });
  }

private:
  // The flag is written by the thread and read by the owner, hence the lock.
  bool ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
  }

  desktop_sim::Clock& clock_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// A thread of the library runs the library's code: from its first start on, unloading must
// not unmap it (the host is meant to clean up first, which ends the thread).
void keepLibraryLoaded() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The address of a function in this library leads dladdr to the library's own path.
    // RTLD_NOLOAD then makes dlopen find the copy already mapped instead of loading one.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&keepLibraryLoaded), &info) && info.dli_fname) {
      // The handle is kept on purpose: with RTLD_NODELETE it is the pin.
      dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
  });
}

// A block here is the simulated memory's handle carried in a pointer type, not an address: its
// bytes are reached only through lockBlock.
std::uint64_t blockHandle(MemoryBlock block) {
  return reinterpret_cast<std::uintptr_t>(block);
}

class SimElement final : public UiElement {
public:
  explicit SimElement(desktop_sim::ElementId id) : id(id) {}
  const desktop_sim::ElementId id;
};

// The cast is unchecked: the element must come from refOf, as those of this platform do.
desktop_sim::ElementId idOf(const UiElement& element) {
  return static_cast<const SimElement&>(element).id;
}

// Id 0 means no element and becomes null, so a lookup's answer can be wrapped without a test of
// its own.
ElementRef refOf(desktop_sim::ElementId id) {
  return id ? std::make_unique<SimElement>(id) : nullptr;
}

// A condition left unset passes, one that is set must match exactly; with none set, every element
// meets it.
bool meets(const desktop_sim::ElementSpec& spec, const ElementCondition& condition) {
  return (!condition.controlType || spec.controlType == *condition.controlType) &&
         (!condition.className || spec.className == *condition.className) &&
         (!condition.automationId || spec.automationId == *condition.automationId);
}

}  // namespace

ComStart SimPlatform::initializeCom() {
  switch (desktop_.com().initialize(desktop_sim::Apartment::singleThreaded)) {
    case desktop_sim::ComStart::started:
      return ComStart::started;
    case desktop_sim::ComStart::alreadyStarted:
      return ComStart::alreadyStarted;
    case desktop_sim::ComStart::otherApartment:
      return ComStart::otherApartment;
    case desktop_sim::ComStart::failed:
      break;
  }
  // Reached for `failed`, and for a value outside the enumeration.
  return ComStart::failed;
}

void SimPlatform::uninitializeCom() {
  desktop_.com().uninitialize();
}

std::unique_ptr<UiAutomation> SimPlatform::createUiAutomation() {
  const std::uint64_t handle = desktop_.com().createAutomation();
  if (!handle) return nullptr;
  return std::make_unique<SimUiAutomation>(desktop_.com(), handle);
}

bool SimPlatform::isWindow(WindowHandle window) {
  return desktop_.window(window).has_value();
}

bool SimPlatform::isIconic(WindowHandle window) {
  const auto found = desktop_.window(window);
  return found && found->spec.iconic;
}

void SimPlatform::showWindow(WindowHandle window, ShowCommand command) {
  // The number can be passed on as it is because ShowCommand carries Windows' own values.
  desktop_.show(window, static_cast<int>(command));
}

bool SimPlatform::setForegroundWindow(WindowHandle window) {
  return desktop_.setForegroundFrom(desktop_sim::currentThreadId(), window);
}

WindowHandle SimPlatform::foregroundWindow() {
  return desktop_.foreground();
}

ThreadId SimPlatform::windowThread(WindowHandle window) {
  const auto found = desktop_.window(window);
  return found ? found->spec.threadId : 0;
}

ThreadId SimPlatform::currentThread() {
  return desktop_sim::currentThreadId();
}

bool SimPlatform::attachThreadInput(ThreadId thread, ThreadId to, bool attach) {
  return desktop_.attachThreadInput(thread, to, attach);
}

void SimPlatform::setFocus(WindowHandle window) {
  // A control with its own window has one number for both its window handle and its element id, so
  // the handle serves as the id here.
  desktop_.focusElement(window);
}

void SimPlatform::setActiveWindow(WindowHandle) {
  // The simulation has no activation apart from the foreground, which a thread of another
  // program's window cannot take this way either.
}

ElementRef SimPlatform::elementFromHandle(UiAutomation&, WindowHandle window) {
  if (const auto root = desktop_.rootElement(window)) return refOf(root);
  // A child window control's element.
  const auto control = desktop_.element(window);
  // Without the ownWindow test, the id of a windowless element would pass for a window handle.
  return control && control->spec.ownWindow ? refOf(window) : nullptr;
}

ElementRef SimPlatform::elementFromPoint(UiAutomation&, ScreenPoint point) {
  return refOf(desktop_.elementAt(point.x, point.y));
}

ElementRef SimPlatform::parentElement(UiAutomation&, const UiElement& element) {
  const auto found = desktop_.element(idOf(element));
  return found ? refOf(found->parent) : nullptr;
}

// Walks depth first, each element before those below it, and leaves out the parent itself. For a
// parent with children A (holding A1) and B, `descendants` visits A, A1, B and `children` visits
// A, B. findFirst relies on this order.
std::vector<desktop_sim::ElementId> SimPlatform::matching(desktop_sim::ElementId parent,
                                                          TreeScope scope,
                                                          const ElementCondition& condition) const {
  std::vector<desktop_sim::ElementId> found;
  const auto node = desktop_.element(parent);
  if (!node) return found;
  for (const desktop_sim::ElementId child : node->children) {
    const auto element = desktop_.element(child);
    if (!element) continue;
    if (meets(element->spec, condition)) found.push_back(child);
    // Goes below a child whether or not the child itself met the condition.
    if (scope == TreeScope::descendants) {
      const auto below = matching(child, scope, condition);
      found.insert(found.end(), below.begin(), below.end());
    }
  }
  return found;
}

ElementRef SimPlatform::findFirst(UiAutomation&, const UiElement& element, TreeScope scope,
                                  const ElementCondition& condition) {
  const auto found = matching(idOf(element), scope, condition);
  return found.empty() ? nullptr : refOf(found.front());
}

std::optional<std::vector<ElementRef>> SimPlatform::findAll(UiAutomation&, const UiElement& element,
                                                            TreeScope scope,
                                                            const ElementCondition& condition) {
  // `matching` gives an empty list both for a missing element and for no match; this test keeps
  // the failed call (none) apart from the empty result.
  if (!desktop_.element(idOf(element))) return std::nullopt;
  std::vector<ElementRef> elements;
  for (const auto id : matching(idOf(element), scope, condition)) elements.push_back(refOf(id));
  return elements;
}

bool SimPlatform::sameElement(UiAutomation&, const UiElement& first, const UiElement& second) {
  // Each lookup makes a new SimElement, so identity is the id, not the object's address.
  return idOf(first) == idOf(second);
}

std::optional<int> SimPlatform::controlType(const UiElement& element) {
  const auto found = desktop_.element(idOf(element));
  if (!found) return std::nullopt;
  return found->spec.controlType;
}

std::optional<std::u16string> SimPlatform::textProperty(const UiElement& element,
                                                        TextProperty property) {
  const auto found = desktop_.element(idOf(element));
  if (!found) return std::nullopt;
  const desktop_sim::ElementSpec& spec = found->spec;
  // The legacy name and value answer as their plain counterparts. The spec is looked up at each
  // call, which lets pasteToTargetWithVerifyEx watch a value change through one reference.
  switch (property) {
    case TextProperty::name:
    case TextProperty::legacyName:
      return spec.name;
    case TextProperty::automationId:
      return spec.automationId;
    case TextProperty::className:
      return spec.className;
    case TextProperty::value:
    case TextProperty::legacyValue:
      return spec.value;
    case TextProperty::legacyDescription:
      break;
  }
  return std::nullopt;
}

WindowHandle SimPlatform::nativeWindow(const UiElement& element) {
  const auto found = desktop_.element(idOf(element));
  if (!found) return 0;
  // The condition is the whole "or": element 3 of window 3 answers 3, while element 7 of window 3
  // answers 7 with its own window and 0 without.
  return found->id == found->window || found->spec.ownWindow ? found->id : 0;
}

std::optional<ScreenRect> SimPlatform::boundingRectangle(const UiElement& element) {
  const auto found = desktop_.element(idOf(element));
  if (!found) return std::nullopt;
  const desktop_sim::Rect& bounds = found->spec.bounds;
  return ScreenRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
}

std::optional<ScreenPoint> SimPlatform::clickablePoint(const UiElement& element) {
  const auto found = desktop_.element(idOf(element));
  if (!found) return std::nullopt;
  const desktop_sim::Rect& bounds = found->spec.bounds;
  // An element without area has no point to click.
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return std::nullopt;
  // The centre, rounded by integer division: left 10 and right 15 give x 12.
  return ScreenPoint{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

WindowHandle SimPlatform::windowFromPoint(ScreenPoint point) {
  return desktop_.windowAt(point.x, point.y);
}

WindowHandle SimPlatform::parentWindow(WindowHandle window) {
  return desktop_.parentWindow(window);
}

WindowHandle SimPlatform::rootWindow(WindowHandle window) {
  return desktop_.rootWindowOf(window);
}

bool SimPlatform::hasWindowRect(WindowHandle window) {
  // Having a root window stands in for GetWindowRect succeeding.
  return desktop_.rootWindowOf(window) != 0;
}

long SimPlatform::sendTextMessage(WindowHandle control, bool replaceAll,
                                  const std::u16string& text) {
  return desktop_.sendTextMessage(control, replaceAll, text);
}

std::u16string SimPlatform::windowText(WindowHandle window) {
  const std::optional<desktop_sim::Window> found = desktop_.window(window);
  return found ? found->spec.title : std::u16string();
}

std::uint32_t SimPlatform::windowProcessId(WindowHandle window) {
  const std::optional<desktop_sim::Window> found = desktop_.window(window);
  return found ? found->spec.processId : 0;
}

std::optional<std::u16string> SimPlatform::processImagePath(std::uint32_t processId) {
  return desktop_.processImage(processId);
}

std::optional<ScreenPoint> SimPlatform::cursorPos() {
  const auto [x, y] = desktop_.cursorPos();
  return ScreenPoint{x, y};
}

void SimPlatform::setCursorPos(ScreenPoint point) {
  desktop_.setCursorPos(point.x, point.y);
}

void SimPlatform::mouseEventClick() {
  desktop_.sendMouseInput(desktop_sim::MouseButtonEvent::leftDown);
  desktop_.sendMouseInput(desktop_sim::MouseButtonEvent::leftUp);
}

std::size_t SimPlatform::sendMouseInput(std::span<const MouseButton> buttons) {
  std::size_t inserted = 0;
  for (const MouseButton button : buttons) {
    // Adds up the desktop's answers, so a sum below the number of buttons tells the caller that
    // some were not inserted.
    inserted += desktop_.sendMouseInput(button == MouseButton::leftDown
                                            ? desktop_sim::MouseButtonEvent::leftDown
                                            : desktop_sim::MouseButtonEvent::leftUp);
  }
  return inserted;
}

std::optional<ScreenPoint> SimPlatform::waitForLeftButtonPress() {
  // The simulated user presses by putting the left button's key state down; one who never
  // does ends the wait after a minute of the desktop's time.
  constexpr int kLeftButton = 0x01;
  constexpr std::int64_t kPatienceMs = 60'000;
  // The condition is the button's state, not its change: a button already held down counts as the
  // press.
  if (!desktop_.clock().waitFor(kPatienceMs, [this] { return desktop_.isKeyDown(kLeftButton); }))
    return std::nullopt;
  // Read after the wait, so it is the cursor's position once the press was seen.
  return cursorPos();
}

bool SimPlatform::isKeyDown(int virtualKey) {
  return desktop_.isKeyDown(virtualKey);
}

std::size_t SimPlatform::sendInput(std::span<const KeyEvent> events) {
  std::vector<desktop_sim::KeyInput> input;
  // The fields are filled by position, and KeyInput takes isUnicode before keyUp, the reverse of
  // KeyEvent. Both are bool, so a swap would compile unnoticed.
  for (const KeyEvent& event : events)
    input.push_back({event.virtualKey, event.unicode, event.isUnicode, event.keyUp});
  return desktop_.sendKeyInput(input);
}

std::int16_t SimPlatform::keyScan(char16_t character) {
  return desktop_.keyScan(character);
}

MemoryBlock SimPlatform::allocateBlock(std::size_t bytes) {
  return reinterpret_cast<MemoryBlock>(desktop_.memory().allocate(bytes));
}

void* SimPlatform::lockBlock(MemoryBlock block) {
  return desktop_.memory().lock(blockHandle(block));
}

void SimPlatform::unlockBlock(MemoryBlock block) {
  desktop_.memory().unlock(blockHandle(block));
}

void SimPlatform::freeBlock(MemoryBlock block) {
  desktop_.memory().free(blockHandle(block));
}

bool SimPlatform::openClipboard() {
  return desktop_.clipboard().open();
}

void SimPlatform::closeClipboard() {
  desktop_.clipboard().close();
}

bool SimPlatform::emptyClipboard() {
  return desktop_.clipboard().empty();
}

unsigned SimPlatform::registerClipboardFormat(const std::u16string& name) {
  return desktop_.clipboard().registerFormat(name);
}

bool SimPlatform::setClipboardData(unsigned format, MemoryBlock block) {
  // Ownership passes with success only; after a failure the block is still the caller's to free.
  return desktop_.clipboard().setData(format, blockHandle(block));
}

std::optional<std::u16string> SimPlatform::clipboardUnicodeText() {
  const std::uint64_t block = desktop_.clipboard().data(desktop_sim::kUnicodeTextFormat);
  if (!block) return std::nullopt;
  const auto bytes = desktop_.memory().bytes(block);
  if (!bytes) return std::nullopt;
  // Whole UTF-16 units only: 7 bytes make 3 units and the odd byte is dropped.
  std::u16string text(bytes->size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * sizeof(char16_t));
  // Cuts at the first zero: the units a, b, 0, x give "ab". A block without a zero is kept whole,
  // as c_str supplies the terminator that ends the count.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

void SimPlatform::sleep(int ms) {
  desktop_.clock().sleepFor(ms);
}

std::uint32_t SimPlatform::tickCount() {
  // Keeps the low 32 bits, so the count wraps as GetTickCount does. Unsigned differences survive
  // that: from 4294967290 to 5 is 11 ms.
  return static_cast<std::uint32_t>(desktop_.clock().nowMs());
}

CalendarTime SimPlatform::localTime() {
  const std::int64_t wallMs = desktop_.clock().wallTimeMs();
  // Whole seconds go to the calendar and the remainder becomes the milliseconds: 1500 gives second
  // 1 and 500 ms.
  const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
  std::tm local{};
  // localtime_r fills the caller's structure; localtime's shared buffer could be overwritten by
  // another thread.
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(wallMs % 1000)};
}

// The body must not throw: an exception leaving a thread's function ends the process. The desktop
// must outlive the thread, which holds its clock by reference.
std::unique_ptr<PlatformThread> SimPlatform::startThread(std::function<void()> body) {
  // Before the thread exists, so that its code is pinned by the time it runs.
  keepLibraryLoaded();
  auto state = std::make_shared<SimThread::State>();
  // Obtained on the calling thread, then moved into the new one, which adopts it ahead of the
  // body.
  desktop_sim::Clock::Follower follower = desktop_.clock().follower();
  desktop_sim::Clock& clock = desktop_.clock();
  try {
    std::thread thread(
        [state, body = std::move(body), follower = std::move(follower), &clock]() mutable {
          follower.adopt();
          body();
          {
            // The inner block frees the mutex before the clock is notified, so a woken waiter can
            // read the flag without being held up.
            std::lock_guard lock(state->mutex);
            state->ended = true;
          }
          // Must follow the setting of `ended`: a waiter that checked earlier would find the
          // thread still running.
          clock.notify();
        });
    return std::make_unique<SimThread>(clock, std::move(state), std::move(thread));
  } catch (const std::system_error&) {
    // std::thread reports a failed start by throwing; the interface promises null instead.
    return nullptr;
  }
}

std::optional<std::filesystem::path> SimPlatform::localAppDataFolder() {
  const char* folder = std::getenv("LOCALAPPDATA");
  // An empty variable counts as unset; it would otherwise make an empty path, and files would land
  // relative to the working directory.
  if (!folder || !*folder) return std::nullopt;
  return std::filesystem::path(folder);
}

std::FILE* SimPlatform::openForAppend(const std::filesystem::path& path) {
  // Append mode writes at the file's current end, after whatever other handles have added. Null
  // when the file cannot be opened.
  return std::fopen(path.c_str(), "ab");
}

Platform& processPlatform() {
  // Created once, on first use, and never deleted: a detached thread may still be running while
  // the process's static objects are destroyed.
  static SimPlatform* const platform = new SimPlatform(desktop_sim::shared());
  return *platform;
}

}  // namespace uidrive
