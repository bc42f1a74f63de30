/*
 * Answers what lies at a screen point and which native window an element belongs to. Many UI
 * Automation elements have no window handle of their own, so windowOfElementAt tries the element,
 * then the point, then the ancestors. belongsToWindow climbs from a handle towards a given window,
 * which lets the target search reject an element of another window. Both climbs are bounded, and a
 * handle of 0 means "no window" throughout.
 */
#include "native/uidrive/targets/element_lookup.h"

#include "native/uidrive/log/log_lines.h"

namespace uidrive {

namespace {

// Counts ancestors, not the element itself: depth 1 is the parent, and the twentieth ancestor is
// the last one examined.
constexpr int kNearestWindowLevels = 20;
// Bounds a chain of parents and owners that a broken system could make circular.
constexpr int kWindowChainLimit = 64;

// Pads to 16 digits without a prefix, so callers write the 0x themselves: 0x1A2B becomes
// 0000000000001A2B.
std::u16string handleText(WindowHandle handle) {
  return formatted("%016llX", static_cast<unsigned long long>(handle));
}

}  // namespace

// Both a failed start and an empty point return null; only the log tells them apart.
ElementRef elementAtPoint(Library& library, ScreenPoint point) {
  ActionLog& log = library.log();
  log.datedDebug(formatted("[GetElementAtPoint] Called with point (%d, %d)", point.x, point.y));
  // Starts automation on demand, so callers need not have done it; an existing object is reused
  // without calling initialize.
  if (!library.session().automation()) {
    log.datedDebug(u"[GetElementAtPoint] g_pAutomation is null, initializing...");
    if (library.session().initialize() != 0) {
      log.datedDebug(u"[GetElementAtPoint] ERROR: Failed to initialize automation");
      return nullptr;
    }
    log.datedDebug(u"[GetElementAtPoint] Automation initialized successfully");
  }
  Platform& platform = library.platform();
  ElementRef element = platform.elementFromPoint(*library.session().automation(), point);
  if (!element) {
    log.datedDebug(u"[GetElementAtPoint] ElementFromPoint returned null element");
    return nullptr;
  }
  // An element's name can carry a patient's name: only its length is written.
  if (const auto name = platform.textProperty(*element, TextProperty::name))
    log.datedDebug(
        formatted("[GetElementAtPoint] Found element with name of %zu characters", name->size()));
  else
    log.datedDebug(u"[GetElementAtPoint] Found element but couldn't get name");
  if (const auto type = platform.controlType(*element))
    log.datedDebug(formatted("[GetElementAtPoint] Element control type: 0x%x", *type));
  log.datedDebug(formatted("[GetElementAtPoint] Element HWND: %llu",
                           static_cast<unsigned long long>(platform.nativeWindow(*element))));
  log.datedDebug(u"[GetElementAtPoint] SUCCESS: Returning element");
  return element;
}

WindowHandle windowAtPoint(Library& library, ScreenPoint point) {
  const WindowHandle window = library.platform().windowFromPoint(point);
  library.log().debug(
      formatted("[GetWindowFromCoordinates] Point (%d, %d) -> HWND: 0x", point.x, point.y) +
      handleText(window));
  return window;
}

// The element's own handle needs no automation object, but the climb does; without one the result
// is 0.
WindowHandle nearestWindowHandle(Library& library, const UiElement& element) {
  ActionLog& log = library.log();
  Platform& platform = library.platform();
  if (const WindowHandle own = platform.nativeWindow(element)) {
    log.debug(u"[GetNearestWindowHandle] Element has HWND: 0x" + handleText(own));
    return own;
  }
  log.debug(u"[GetNearestWindowHandle] Element has no HWND, starting tree walk");
  UiAutomation* automation = library.session().automation();
  if (automation) {
    ElementRef current = platform.parentElement(*automation, element);
    for (int depth = 1; depth <= kNearestWindowLevels; ++depth) {
      if (!current) {
        log.debug(
            formatted("[GetNearestWindowHandle] Reached tree root or error at depth %d", depth));
        break;
      }
      if (const WindowHandle window = platform.nativeWindow(*current)) {
        log.debug(formatted("[GetNearestWindowHandle] Found HWND at depth %d: 0x", depth) +
                  handleText(window));
        return window;
      }
      // The parent is fetched from the old element before the assignment replaces it. A null
      // result is caught at the top of the next round.
      current = platform.parentElement(*automation, *current);
    }
  }
  log.debug(u"[GetNearestWindowHandle] No HWND found after walking up 20 levels");
  return 0;
}

// Compares before climbing, so a window belongs to itself. At most 64 handles are compared: the
// given one and 63 above it. A handle of 0 on either side gives false, because the loop stops at 0
// before comparing.
bool belongsToWindow(Platform& platform, WindowHandle handle, WindowHandle window) {
  for (int step = 0; handle && step < kWindowChainLimit; ++step) {
    if (handle == window) return true;
    handle = platform.parentWindow(handle);
  }
  return false;
}

// The ancestors come last because that walk can take up to 20 calls to UI Automation, while the
// other two steps take one lookup each.
WindowHandle windowOfElementAt(Library& library, const UiElement& element, ScreenPoint point) {
  if (const WindowHandle own = library.platform().nativeWindow(element)) return own;
  if (const WindowHandle atPoint = windowAtPoint(library, point)) return atPoint;
  return nearestWindowHandle(library, element);
}

}  // namespace uidrive
