/*
 * Holds the state of a simulated desktop and lets callers both act on it as programs and steer it
 * from outside, for instance by refusing the foreground or scripting keys. Public methods lock
 * mutex_ and then use helpers such as find, raiseLocked and chordTaken, which expect it held.
 * windows_ is kept in z-order, front first, while foreground_ is a separate handle that is 0 when
 * no window has it; changes to one don't always touch the other. Getters return copies, so results
 * stay usable after the lock ends.
 */
#include "native/desktop_sim/desktop_sim.h"

#include <algorithm>

namespace desktop_sim {

namespace {

constexpr Handle kFirstHandle = 0x10010;
// Windows hands out window handles in steps of a few units; so does the simulation, so that a
// handle mistaken for an index shows.
constexpr Handle kHandleStep = 0x12;

}  // namespace

Desktop::Desktop() {
  reset();
}

void Desktop::reset() {
  std::lock_guard lock(mutex_);
  // Handles start over, so one kept from before a reset can name a new window afterwards.
  nextHandle_ = kFirstHandle;
  windows_.clear();
  foreground_ = 0;
  refuseForeground_ = false;
  processImages_.clear();
  targetTexts_.clear();
  keys_.clear();
  keyScript_.clear();
  ticks_ = 0;
  // Ids begin at 1 because registerHotkey answers 0 for a taken chord.
  nextHotkeyId_ = 1;
  hotkeys_.clear();
  occupiedHotkeys_.clear();
  input_.clear();
  screenWidth_ = 1920;
  screenHeight_ = 1080;
  refuseOverlays_ = false;
  overlays_.clear();
  sounds_.clear();
  // Runs under the lock taken above and clears the rest: elements, input, clock, COM, clipboard
  // and memory.
  resetElementsAndInput();
}

// The pointer leads into windows_, so don't keep it across adding, closing or raising a window:
// the slot may then hold another one.
Window* Desktop::find(Handle window) {
  const auto found = std::find_if(windows_.begin(), windows_.end(),
                                  [window](const Window& w) { return w.handle == window; });
  return found == windows_.end() ? nullptr : &*found;
}

const Window* Desktop::find(Handle window) const {
  // The cast is sound because the other overload changes nothing; the result is const again.
  return const_cast<Desktop*>(this)->find(window);
}

void Desktop::raiseLocked(Handle window) {
  const auto found = std::find_if(windows_.begin(), windows_.end(),
                                  [window](const Window& w) { return w.handle == window; });
  // Moves one window to the front and keeps the order of the rest: raising C in [A, B, C] gives
  // [C, A, B]. An unknown handle changes nothing.
  if (found != windows_.end()) std::rotate(windows_.begin(), found, found + 1);
}

Handle Desktop::addWindow(WindowSpec spec) {
  std::lock_guard lock(mutex_);
  const Handle handle = nextHandle_;
  // Gives 0x10010, 0x10022, 0x10034 and so on; overlays draw from the same counter, so the two
  // kinds never share a handle.
  nextHandle_ += kHandleStep;
  const bool visible = spec.visible;
  // A hidden window also goes on top of the z-order, but only a visible one takes the foreground.
  windows_.insert(windows_.begin(), Window{handle, std::move(spec)});
  if (visible) foreground_ = handle;
  return handle;
}

void Desktop::closeWindow(Handle window) {
  std::lock_guard lock(mutex_);
  std::erase_if(windows_, [window](const Window& w) { return w.handle == window; });
  std::erase_if(targetTexts_, [window](const auto& entry) { return entry.first.first == window; });
  // The foreground stays empty after this; the next window in z-order is not activated.
  if (foreground_ == window) foreground_ = 0;
  eraseElementsOf(window);
}

void Desktop::setTitle(Handle window, std::u16string title) {
  std::lock_guard lock(mutex_);
  if (Window* w = find(window)) w->spec.title = std::move(title);
}

void Desktop::setVisible(Handle window, bool visible) {
  std::lock_guard lock(mutex_);
  if (Window* w = find(window)) w->spec.visible = visible;
  if (!visible && foreground_ == window) foreground_ = 0;
}

void Desktop::setIconic(Handle window, bool iconic) {
  std::lock_guard lock(mutex_);
  // Changes the flag alone; unlike show with kMinimise, it leaves the foreground as it is.
  if (Window* w = find(window)) w->spec.iconic = iconic;
}

void Desktop::raise(Handle window) {
  std::lock_guard lock(mutex_);
  // Changes the z-order only, not the foreground.
  raiseLocked(window);
}

std::vector<Handle> Desktop::windowsInZOrder() const {
  std::lock_guard lock(mutex_);
  std::vector<Handle> handles;
  for (const Window& w : windows_) handles.push_back(w.handle);
  return handles;
}

std::optional<Window> Desktop::window(Handle window) const {
  std::lock_guard lock(mutex_);
  const Window* w = find(window);
  return w ? std::optional<Window>(*w) : std::nullopt;
}

bool Desktop::show(Handle window, int command) {
  std::lock_guard lock(mutex_);
  Window* w = find(window);
  if (!w) return false;
  // Read before the switch changes it: the answer is the former visibility, as with ShowWindow,
  // and not whether the command worked. An unknown window also gives false.
  const bool wasVisible = w->spec.visible;
  // No command here gives a window the foreground; hiding and minimising take it away.
  switch (command) {
    case kHide:
      w->spec.visible = false;
      if (foreground_ == window) foreground_ = 0;
      break;
    case kShowNormal:
    case kRestore:
      w->spec.visible = true;
      w->spec.iconic = false;
      w->spec.maximised = false;
      break;
    case kMaximise:
      w->spec.visible = true;
      w->spec.iconic = false;
      w->spec.maximised = true;
      break;
    case kMinimise:
      // A minimised window stays visible in its flags, so hit testing has to check iconic
      // separately.
      w->spec.iconic = true;
      if (foreground_ == window) foreground_ = 0;
      break;
    case kShowNoActivate:
      // An iconic window stays iconic with this command, unlike with kShowNormal and kRestore.
      w->spec.visible = true;
      break;
    default:
      break;
  }
  return wasVisible;
}

bool Desktop::setForeground(Handle window) {
  std::lock_guard lock(mutex_);
  const Window* w = find(window);
  // The refusal is absolute here; setForegroundFrom is the variant that lets attached threads
  // through.
  if (!w || !w->spec.visible || refuseForeground_) return false;
  foreground_ = window;
  raiseLocked(window);
  return true;
}

Handle Desktop::foreground() const {
  std::lock_guard lock(mutex_);
  return foreground_;
}

void Desktop::refuseForeground(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseForeground_ = refuse;
}

void Desktop::setProcessImage(std::uint32_t processId, std::u16string imagePath) {
  std::lock_guard lock(mutex_);
  processImages_[processId] = std::move(imagePath);
}

std::optional<std::u16string> Desktop::processImage(std::uint32_t processId) const {
  std::lock_guard lock(mutex_);
  const auto found = processImages_.find(processId);
  return found == processImages_.end() ? std::nullopt : std::optional(found->second);
}

void Desktop::setTargetText(Handle window, std::u16string target,
                            std::optional<std::u16string> text) {
  std::lock_guard lock(mutex_);
  // The window isn't checked, so text can be stored for a handle that doesn't exist; targetText
  // answers only for existing windows. An empty optional removes the entry.
  auto key = std::make_pair(window, std::move(target));
  if (text)
    targetTexts_[std::move(key)] = std::move(*text);
  else
    targetTexts_.erase(key);
}

std::optional<std::u16string> Desktop::targetText(Handle window,
                                                  const std::u16string& target) const {
  std::lock_guard lock(mutex_);
  if (!find(window)) return std::nullopt;
  const auto found = targetTexts_.find(std::make_pair(window, target));
  return found == targetTexts_.end() ? std::nullopt : std::optional(found->second);
}

void Desktop::setKeyDown(int virtualKey, bool down) {
  std::lock_guard lock(mutex_);
  keys_[virtualKey] = down;
}

bool Desktop::isKeyDown(int virtualKey) const {
  std::lock_guard lock(mutex_);
  const auto found = keys_.find(virtualKey);
  return found != keys_.end() && found->second;
}

void Desktop::scheduleKey(std::uint64_t atTick, int virtualKey, bool down) {
  std::lock_guard lock(mutex_);
  // A tick already past is accepted and takes effect on the next tick().
  keyScript_.push_back({atTick, virtualKey, down});
}

void Desktop::tick() {
  std::lock_guard lock(mutex_);
  ++ticks_;
  // In the order scripted, so that a press and a release on one tick leave the key up.
  for (const KeyChange& change : keyScript_)
    if (change.atTick <= ticks_) keys_[change.virtualKey] = change.down;
  // Uses the same condition as the loop above, so each change is applied exactly once and those
  // for later ticks remain.
  std::erase_if(keyScript_, [this](const KeyChange& change) { return change.atTick <= ticks_; });
}

std::uint64_t Desktop::ticks() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}

bool Desktop::chordTaken(int virtualKey, unsigned modifiers) const {
  // Modifiers must match exactly: a chord with one more modifier is a different chord.
  const auto same = [&](int key, unsigned mods) { return key == virtualKey && mods == modifiers; };
  for (const auto& [key, mods] : occupiedHotkeys_)
    if (same(key, mods)) return true;
  for (const auto& [id, hotkey] : hotkeys_)
    if (same(hotkey.virtualKey, hotkey.modifiers)) return true;
  return false;
}

int Desktop::registerHotkey(int virtualKey, unsigned modifiers, std::function<void()> pressed) {
  std::lock_guard lock(mutex_);
  if (chordTaken(virtualKey, modifiers)) return 0;
  // Ids aren't reused until reset, so an old id can't unregister somebody else's hotkey.
  const int id = nextHotkeyId_++;
  hotkeys_[id] = Hotkey{virtualKey, modifiers, std::move(pressed)};
  return id;
}

bool Desktop::unregisterHotkey(int id) {
  std::lock_guard lock(mutex_);
  return hotkeys_.erase(id) > 0;
}

void Desktop::occupyHotkey(int virtualKey, unsigned modifiers) {
  std::lock_guard lock(mutex_);
  // Makes later registrations of the chord fail but leaves an existing one working. pressHotkey
  // doesn't look at this list, so an occupied chord calls nothing.
  occupiedHotkeys_.emplace_back(virtualKey, modifiers);
}

bool Desktop::pressHotkey(int virtualKey, unsigned modifiers) {
  // The callback is copied under the lock and called after it ends. It can therefore call back
  // into the desktop, and even unregister its own hotkey, while the copy keeps it alive.
  std::function<void()> pressed;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, hotkey] : hotkeys_)
      if (hotkey.virtualKey == virtualKey && hotkey.modifiers == modifiers)
        pressed = hotkey.pressed;
  }
  if (!pressed) return false;
  pressed();
  return true;
}

std::size_t Desktop::registeredHotkeyCount() const {
  std::lock_guard lock(mutex_);
  return hotkeys_.size();
}

void Desktop::setClipboard(std::u16string text, std::optional<std::string> html) {
  // The clipboard has a mutex of its own, so mutex_ isn't needed. keyDownLocked takes the
  // clipboard's while holding mutex_; keep to that order.
  clipboard_.replace(std::move(text), std::move(html));
}

std::optional<std::u16string> Desktop::clipboardText() const {
  return clipboard_.text();
}

std::optional<std::string> Desktop::clipboardHtml() const {
  return clipboard_.html();
}

bool Desktop::sendKeys(std::u16string keys) {
  std::lock_guard lock(mutex_);
  if (!foreground_) return false;
  // Only records the keys against the foreground window: nothing is typed into an element and no
  // key state changes, unlike with sendKeyInput.
  input_.push_back({foreground_, std::move(keys)});
  return true;
}

std::vector<InputEvent> Desktop::input() const {
  std::lock_guard lock(mutex_);
  return input_;
}

void Desktop::setScreenSize(int width, int height) {
  std::lock_guard lock(mutex_);
  // The desktop element's bounds are built from this size on each query, so they follow at once.
  screenWidth_ = width;
  screenHeight_ = height;
}

int Desktop::screenWidth() const {
  std::lock_guard lock(mutex_);
  return screenWidth_;
}

int Desktop::screenHeight() const {
  std::lock_guard lock(mutex_);
  return screenHeight_;
}

Handle Desktop::createOverlay(bool banner, int x, int y, int width, int height) {
  std::lock_guard lock(mutex_);
  if (refuseOverlays_) return 0;
  Overlay overlay;
  overlay.handle = nextHandle_;
  nextHandle_ += kHandleStep;
  overlay.banner = banner;
  overlay.x = x;
  overlay.y = y;
  overlay.width = width;
  overlay.height = height;
  // Overlays are kept apart from windows_, so find, the z-order and hit testing don't see them.
  overlays_.push_back(overlay);
  return overlay.handle;
}

void Desktop::refuseOverlayCreation(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseOverlays_ = refuse;
}

bool Desktop::makeOverlayCircular(Handle overlay) {
  std::lock_guard lock(mutex_);
  for (Overlay& o : overlays_)
    if (o.handle == overlay) return o.circular = true;
  return false;
}

bool Desktop::paintOverlay(Handle overlay, std::uint32_t dotColour, std::u16string bannerText) {
  std::lock_guard lock(mutex_);
  for (Overlay& o : overlays_) {
    if (o.handle != overlay) continue;
    o.dotColour = dotColour;
    // Moving inside the loop is fine, as the method returns right after the first match.
    o.bannerText = std::move(bannerText);
    ++o.paints;
    return true;
  }
  return false;
}

bool Desktop::destroyOverlay(Handle overlay) {
  std::lock_guard lock(mutex_);
  // Destroying the same overlay again gives false.
  return std::erase_if(overlays_, [overlay](const Overlay& o) { return o.handle == overlay; }) > 0;
}

std::vector<Overlay> Desktop::overlays() const {
  std::lock_guard lock(mutex_);
  return overlays_;
}

bool Desktop::beep(unsigned frequency, unsigned durationMs) {
  std::lock_guard lock(mutex_);
  // Nothing is played: sounds are only listed in the order asked for, and the call always
  // succeeds.
  sounds_.push_back({Sound::Kind::beep, frequency, durationMs, {}});
  return true;
}

bool Desktop::playSound(std::u16string path) {
  std::lock_guard lock(mutex_);
  sounds_.push_back({Sound::Kind::file, 0, 0, std::move(path)});
  return true;
}

std::vector<Sound> Desktop::sounds() const {
  std::lock_guard lock(mutex_);
  return sounds_;
}

Desktop& shared() {
  // Created on the first call, which C++ makes safe across threads. All callers share it, so its
  // state lasts until someone calls reset().
  static Desktop desktop;
  return desktop;
}

}  // namespace desktop_sim
