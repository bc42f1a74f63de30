// The desktop's UI element trees, the keyboard focus and the threads' input attachment.
#include "native/desktop_sim/desktop_sim.h"

#include <algorithm>

namespace desktop_sim {

namespace {

// Lies below the first window handle, 0x10010, so it can't be mistaken for a root element.
constexpr ElementId kDesktopElement = 1;
// Elements below the root elements get ids far above every window handle, which are the root
// elements' ids.
constexpr ElementId kFirstElement = ElementId{1} << 32;

}  // namespace

// Called by Desktop::reset, which already holds mutex_.
void Desktop::resetElementsAndInput() {
  windowBounds_.clear();
  rootChildren_.clear();
  elements_.clear();
  nextElement_ = kFirstElement;
  windowFocus_.clear();
  attachedThreads_.clear();
  refuseAttachment_ = false;
  threadAttachments_ = 0;
  cursorX_ = 0;
  cursorY_ = 0;
  inputLog_.clear();
  // An empty optional means no limit on input calls, as takeInputCall reads it.
  inputCallsLeft_.reset();
  keyDeliveryDelayMs_ = 0;
  layout_ = &KeyboardLayout::unitedStates();
  clock_.reset();
  com_.reset();
  clipboard_.reset();
  memory_.reset();
}

void Desktop::eraseElementsOf(Handle window) {
  windowBounds_.erase(window);
  rootChildren_.erase(window);
  windowFocus_.erase(window);
  // Each stored element carries its top-level window, so the whole tree goes in one pass without
  // walking the children.
  std::erase_if(elements_, [window](const auto& entry) { return entry.second.window == window; });
}

ElementId Desktop::desktopElement() const {
  return kDesktopElement;
}

ElementId Desktop::rootElement(Handle window) const {
  std::lock_guard lock(mutex_);
  return find(window) ? window : 0;
}

void Desktop::setWindowBounds(Handle window, Rect bounds) {
  std::lock_guard lock(mutex_);
  if (find(window)) windowBounds_[window] = bounds;
}

std::vector<ElementId>* Desktop::childrenLocked(ElementId element) {
  // A window has no StoredElement; its child list lives in rootChildren_ and is created empty on
  // first use.
  if (find(element)) return &rootChildren_[element];
  const auto found = elements_.find(element);
  return found == elements_.end() ? nullptr : &found->second.children;
}

Handle Desktop::windowOfLocked(ElementId element) const {
  if (find(element)) return element;
  const auto found = elements_.find(element);
  return found == elements_.end() ? 0 : found->second.window;
}

ElementId Desktop::addElement(ElementId parent, ElementSpec spec) {
  std::lock_guard lock(mutex_);
  std::vector<ElementId>* siblings = childrenLocked(parent);
  // The desktop element is neither a window nor a stored element, so adding directly below it
  // fails as well.
  if (!siblings) return 0;
  const ElementId id = nextElement_++;
  siblings->push_back(id);
  // The window is taken over from the parent, so an element at any depth names its top-level
  // window directly.
  elements_[id] = StoredElement{windowOfLocked(parent), parent, {}, std::move(spec)};
  return id;
}

bool Desktop::removeElement(ElementId element) {
  std::lock_guard lock(mutex_);
  // Only stored elements can be removed here; root elements go with closeWindow.
  const auto found = elements_.find(element);
  if (found == elements_.end()) return false;
  // The parent must forget the id, because deepestAt looks children up with at(), which throws for
  // a missing one.
  if (std::vector<ElementId>* siblings = childrenLocked(found->second.parent))
    std::erase(*siblings, element);
  std::vector<ElementId> doomed{element};
  // Walks the subtree with a growing list: for 5 with children 6 and 7, and 8 below 7, it goes
  // {5}, {5, 6, 7}, {5, 6, 7, 8}. The index stays valid when the list reallocates, and a node's
  // children are copied out before the node is erased. Windows whose focus was in the subtree fall
  // back to their root element in focusedLocked.
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    const auto node = elements_.find(doomed[i]);
    doomed.insert(doomed.end(), node->second.children.begin(), node->second.children.end());
    std::erase_if(windowFocus_, [&](const auto& entry) { return entry.second == doomed[i]; });
    elements_.erase(node);
  }
  return true;
}

std::optional<Element> Desktop::element(ElementId element) const {
  std::lock_guard lock(mutex_);
  return elementLocked(element);
}

// Builds the desktop and window elements on the fly from windows_, windowBounds_ and
// rootChildren_; only deeper elements are stored as such. Needs mutex_ held.
std::optional<Element> Desktop::elementLocked(ElementId element) const {
  if (element == kDesktopElement) {
    Element desktop{kDesktopElement,
                    0,
                    0,
                    {},
                    {kPaneControlType,
                     kDesktopClassName,
                     {},
                     u"Desktop",
                     std::nullopt,
                     {0, 0, screenWidth_, screenHeight_}}};
    for (const Window& w : windows_) desktop.children.push_back(w.handle);
    return desktop;
  }
  if (const Window* w = find(element)) {
    const auto bounds = windowBounds_.find(element);
    const auto children = rootChildren_.find(element);
    return Element{element,
                   element,
                   kDesktopElement,
                   children == rootChildren_.end() ? std::vector<ElementId>{} : children->second,
                   {kWindowControlType,
                    w->spec.className,
                    {},
                    w->spec.title,
                    std::nullopt,
                    bounds == windowBounds_.end() ? Rect{} : bounds->second}};
  }
  const auto found = elements_.find(element);
  if (found == elements_.end()) return std::nullopt;
  const StoredElement& stored = found->second;
  return Element{element, stored.window, stored.parent, stored.children, stored.spec};
}

bool Desktop::setElementValue(ElementId element, std::u16string value) {
  std::lock_guard lock(mutex_);
  const auto found = elements_.find(element);
  if (found == elements_.end()) return false;
  // Goes past readOnly and maxLength, which bind typed text only. An element without a value
  // becomes editable through this, since having a value is the test for that.
  found->second.spec.value = std::move(value);
  return true;
}

// The element must exist, as the lookup is dereferenced unchecked. Its own bounds are not tested;
// the caller has done that.
ElementId Desktop::deepestAt(ElementId element, int x, int y) const {
  const std::optional<Element> node = elementLocked(element);
  // Later children lie above earlier ones.
  for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
    // Commits to the topmost child that contains the point and doesn't come back to try its
    // siblings. A grandchild reaching outside its parent's bounds is therefore not found there.
    if (elements_.at(*child).spec.bounds.contains(x, y)) return deepestAt(*child, x, y);
  }
  return element;
}

ElementId Desktop::elementAtLocked(int x, int y) const {
  // windows_ runs from top to bottom, so the first hit is the window in front. Windows whose
  // bounds were never set can't be hit.
  for (const Window& w : windows_) {
    if (!w.spec.visible || w.spec.iconic) continue;
    const auto bounds = windowBounds_.find(w.handle);
    if (bounds != windowBounds_.end() && bounds->second.contains(x, y))
      return deepestAt(w.handle, x, y);
  }
  return kDesktopElement;
}

ElementId Desktop::elementAt(int x, int y) const {
  std::lock_guard lock(mutex_);
  return elementAtLocked(x, y);
}

Handle Desktop::windowAt(int x, int y) const {
  std::lock_guard lock(mutex_);
  ElementId element = elementAtLocked(x, y);
  // Climbs from the deepest element to the nearest one with a window of its own. The climb ends at
  // a window handle, which is not in elements_, and the top-level window is the answer then; over
  // the bare desktop it is 0.
  for (auto found = elements_.find(element); found != elements_.end();
       found = elements_.find(found->second.parent)) {
    if (found->second.spec.ownWindow) return found->first;
  }
  return windowOfLocked(element);
}

Handle Desktop::parentWindow(Handle window) const {
  std::lock_guard lock(mutex_);
  // For a top-level window the parent is its owner, or 0 once the owner is closed.
  if (const Window* w = find(window)) return find(w->spec.owner) ? w->spec.owner : 0;
  const auto control = elements_.find(window);
  if (control == elements_.end() || !control->second.spec.ownWindow) return 0;
  // Starts at the control's parent, so that the control is not found as its own parent.
  for (auto found = elements_.find(control->second.parent); found != elements_.end();
       found = elements_.find(found->second.parent)) {
    if (found->second.spec.ownWindow) return found->first;
  }
  return control->second.window;
}

Handle Desktop::rootWindowOf(Handle window) const {
  std::lock_guard lock(mutex_);
  if (find(window)) return window;
  const auto control = elements_.find(window);
  // A stored element without a window of its own is no valid handle here and gives 0.
  return control != elements_.end() && control->second.spec.ownWindow ? control->second.window : 0;
}

// Reaches the control directly, whatever has the focus, and leaves no entry in the input log.
// Without replaceAll the answer is 0 on success and on failure alike.
long Desktop::sendTextMessage(Handle control, bool replaceAll, const std::u16string& text) {
  std::lock_guard lock(mutex_);
  const auto found = elements_.find(control);
  if (found == elements_.end() || !found->second.spec.ownWindow || !found->second.spec.value)
    return 0;
  if (found->second.spec.readOnly) return 0;
  // The caret of a control nobody typed into stands at the end of its text.
  takeText(found->second, replaceAll, text);
  return replaceAll ? 1 : 0;
}

bool Desktop::focusElement(ElementId element) {
  std::lock_guard lock(mutex_);
  const Handle window = windowOfLocked(element);
  if (!window) return false;
  // Focus is remembered per window and doesn't change the foreground: keys reach this element only
  // while its window is in front.
  windowFocus_[window] = element;
  return true;
}

ElementId Desktop::focusedLocked() const {
  if (!foreground_) return 0;
  const auto found = windowFocus_.find(foreground_);
  // A foreground window with no recorded focus has the focus itself, through its root element.
  return found == windowFocus_.end() ? foreground_ : found->second;
}

ElementId Desktop::focusedElement() const {
  std::lock_guard lock(mutex_);
  return focusedLocked();
}

bool Desktop::attachThreadInput(std::uint32_t thread, std::uint32_t to, bool attach) {
  std::lock_guard lock(mutex_);
  if (refuseAttachment_ || thread == to) return false;
  // Detaching needs the same order as attaching: (3, 7) is not undone by (7, 3), though
  // attachedLocked accepts either.
  if (!attach) return attachedThreads_.erase({thread, to}) > 0;
  // Counts successful attach calls and is not lowered by detaching.
  ++threadAttachments_;
  attachedThreads_.insert({thread, to});
  return true;
}

void Desktop::refuseThreadAttachment(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseAttachment_ = refuse;
}

std::size_t Desktop::threadAttachments() const {
  std::lock_guard lock(mutex_);
  return threadAttachments_;
}

bool Desktop::attachedLocked(std::uint32_t thread, std::uint32_t to) const {
  return thread == to || attachedThreads_.contains({thread, to}) ||
         attachedThreads_.contains({to, thread});
}

bool Desktop::setForegroundFrom(std::uint32_t thread, Handle window) {
  std::lock_guard lock(mutex_);
  const Window* w = find(window);
  if (!w || !w->spec.visible) return false;
  // While the foreground is refused, only a thread attached to the foreground window's thread, or
  // that thread itself, gets through. With no foreground window there is nothing to be attached
  // to, so the call fails.
  if (refuseForeground_) {
    const Window* current = find(foreground_);
    if (!current || !attachedLocked(thread, current->spec.threadId)) return false;
  }
  foreground_ = window;
  raiseLocked(window);
  return true;
}

}  // namespace desktop_sim
