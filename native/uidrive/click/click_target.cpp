/*
 * Clicks a recorded UI element with the left mouse button, or checks that it can be found, and
 * remembers its screen point for later clicks. A click first asks the coordinate cache; a usable
 * point spares the search, otherwise the way leads through search, point, store, focus and click.
 * Verification skips the lookup but writes the same cache, so verifying a target beforehand can
 * give the next click its short path. Both start the automation session themselves before they
 * search.
 */
#include "native/uidrive/click/click_target.h"

#include "native/uidrive/frame/window_focus.h"
#include "native/uidrive/log/log_lines.h"
#include "native/uidrive/targets/element_lookup.h"
#include "native/uidrive/targets/target_fields.h"
#include "native/uidrive/targets/target_finder.h"

#include <array>

namespace uidrive {

namespace {

// A cached point is used only while the window still exists and nothing of another window
// lies over it; otherwise the click would land elsewhere.
bool pointStillInWindow(Platform& platform, ScreenPoint point, WindowHandle window) {
  // The window must still have a rectangle before the hit test is worth making; the hit test then
  // asks which window lies on top at the point.
  return platform.hasWindowRect(window) &&
         belongsToWindow(platform, platform.windowFromPoint(point), window);
}

std::optional<ScreenPoint> clickPointOf(Platform& platform, const UiElement& element) {
  // The element's own clickable point wins over the centre of its bounds. For edges at 100 and 201
  // the centre is 150, since the half is cut off.
  if (const auto point = platform.clickablePoint(element)) return point;
  const auto bounds = platform.boundingRectangle(element);
  if (!bounds) return std::nullopt;
  return ScreenPoint{(bounds->left + bounds->right) / 2, (bounds->top + bounds->bottom) / 2};
}

}  // namespace

int clickTarget(Library& library, const TargetInfo* target, WindowHandle window) {
  constexpr const char* kFunction = "clickTarget";
  ActionLog& log = library.log();
  Platform& platform = library.platform();
  // Comes before the parameter checks, so even a null target answers -4 while the run is
  // cancelled.
  if (library.monitor().cancelled()) return kUidriveCancelled;
  if (!target) return log.error(kUidriveInvalidParameter, kFunction, "Invalid target parameter");
  if (const int started = library.session().initialize(); started != 0) return started;
  window = library.windowOr(window);
  if (!window) return log.error(kUidriveInvalidParameter, kFunction, "No target window specified");
  if (!platform.isWindow(window))
    return log.error(kUidriveNotFound, kFunction, "Target window not found");

  const std::string key = CoordinateCache::key(window, automationIdOf(*target));
  CoordinateCache& cache = library.cache();
  // Without an AutomationId the key is empty, and the target is searched for at each click.
  if (const ScreenPoint* cached = key.empty() ? nullptr : cache.find(key);
      cached && pointStillInWindow(platform, *cached, window)) {
    // No focus step is needed on this path: the window was just found on top at the point.
    platform.setCursorPos(*cached);
    platform.mouseEventClick();
    cache.countHit();
    if (log.isOpen())
      log.line(u"[" + secondsStamp(platform.localTime()) +
               u"] [CACHE HIT] Clicked using cached coordinates");
    return kUidriveSuccess;
  }

  // Counted before the search, so a click whose target is not found is a miss too, as is one whose
  // cached point was no longer usable.
  cache.countMiss();
  const ElementRef element = findTargetElement(library, target, window);
  if (!element) return log.error(kUidriveNotFound, kFunction, "Target element not found");
  const std::optional<ScreenPoint> point = clickPointOf(platform, *element);
  if (!point) return log.error(kUidriveFailure, kFunction, "Failed to get clickable point");
  // Replaces an unusable entry under the same key. The point stays cached even when the input
  // below fails.
  if (!key.empty()) cache.store(key, *point);

  // A failed focus is in its own error line; the click still goes ahead.
  ensureWindowFocus(platform, log, window);
  platform.setCursorPos(*point);
  constexpr std::array kClick{MouseButton::leftDown, MouseButton::leftUp};
  return platform.sendMouseInput(kClick) < kClick.size() ? kUidriveFailure : kUidriveSuccess;
}

int verifyTarget(Library& library, const TargetInfo* target, WindowHandle window) {
  constexpr const char* kFunction = "verifyTarget";
  ActionLog& log = library.log();
  log.datedDebug(u"[verifyTarget] Called");
  if (!target || !window) {
    log.datedDebug(u"[verifyTarget] ERROR: Invalid parameters");
    return log.error(kUidriveInvalidParameter, kFunction, "Invalid parameters");
  }
  if (const int started = library.session().initialize(); started != 0) {
    log.datedDebug(u"[verifyTarget] ERROR: Failed to initialize automation");
    return started;
  }
  const ElementRef element = findTargetElement(library, target, window);
  if (!element) {
    log.datedDebug(u"[verifyTarget] Target element not found");
    return log.error(kUidriveNotFound, kFunction, "Target element not found");
  }
  log.datedDebug(u"[verifyTarget] SUCCESS: Target element found and verified");
  const std::string key = CoordinateCache::key(window, automationIdOf(*target));
  // Without bounds or a key only the caching is left out; the element was found, so the answer
  // remains success.
  if (const auto bounds = library.platform().boundingRectangle(*element); bounds && !key.empty()) {
    library.cache().store(key, {bounds->left + (bounds->right - bounds->left) / 2,
                                bounds->top + (bounds->bottom - bounds->top) / 2});
    log.datedDebug(u"[CACHE] Stored coordinates for target");
  }
  return kUidriveSuccess;
}

}  // namespace uidrive
