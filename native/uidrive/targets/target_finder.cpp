/*
 * Finds a recorded element again inside a given window. findTargetElement chooses the ways by the
 * record's method number: AutomationId for methods 0 and 2, tree path for method 3, and the
 * recorded point as the last resort. The first two search below the window's root element, while
 * the point can hit any window and is therefore checked for ownership afterwards. A cancelled tree
 * path walk ends the whole search without trying the point.
 */
#include "native/uidrive/targets/target_finder.h"

#include "native/uidrive/log/log_lines.h"
#include "native/uidrive/targets/element_lookup.h"
#include "native/uidrive/targets/target_fields.h"
#include "native/uidrive/targets/tree_path.h"

namespace uidrive {

namespace {

// These numbers are stored in the record's identificationMethod, so 2 and 3 must stay equal to the
// constants in capture.cpp.
constexpr int kAutomationIdMethod = 0;
constexpr int kCoordinatesMethod = 2;
constexpr int kTreePathMethod = 3;

// The child a level names among the children that met its condition. Without a class name an
// index is a plain position in that list. With one, every child counts towards the index and
// the child at that position must carry the class name (index 0: the first that does).
ElementRef chooseChild(Library& library, std::vector<ElementRef>& children, int level,
                       const std::u16string& className, int index, std::uint32_t start) {
  Platform& platform = library.platform();
  // Logs the reason and returns null, so a caller can write "return failed(...)". Levels are
  // counted from 1 in this message: level 0 of the path is written as 1.
  const auto failed = [&](const std::u16string& why) -> ElementRef {
    library.log().datedDebug(
        formatted("[FindElementByTreePath] Tree path FAILED at level %d: ", level + 1) + why +
        formatted(", time: %ums", platform.tickCount() - start));
    return nullptr;
  };
  // Indexes count from 1: with 5 children, index 3 takes children[2] and index 6 fails.
  if (className.empty() && index >= 1) {
    if (index > static_cast<int>(children.size()))
      return failed(formatted("index %d exceeds child count %zu", index, children.size()));
    return std::move(children[index - 1]);
  }
  // Reached with a class name or with index 0. For class name "Edit" and index 3, the third child
  // is taken if its class is "Edit"; otherwise the search fails, even if the second child has that
  // class. Index 0 without a class name takes the first child.
  for (std::size_t k = 1; k <= children.size(); ++k) {
    ElementRef& child = children[k - 1];
    // A class name that cannot be read compares unequal, so that child is passed over. The check
    // matters when the level has no control type, because the list was then not filtered by class.
    const bool matches =
        className.empty() || platform.textProperty(*child, TextProperty::className) == className;
    if (matches && (index == 0 || static_cast<int>(k) == index)) return std::move(child);
  }
  return failed(formatted("no element found with index %d", index));
}

// Starts automation itself through elementAtPoint if needed, unlike the other two searches, which
// return null without it.
ElementRef findByCoordinates(Library& library, const TargetInfo& target, WindowHandle window) {
  ActionLog& log = library.log();
  const ScreenPoint point{target.x, target.y};
  log.datedDebug(u"[FindTargetElement] Trying Method 2: Coordinates (fallback)");
  ElementRef element = elementAtPoint(library, point);
  if (!element) {
    log.datedDebug(u"[FindTargetElement] Method 2 failed");
    return nullptr;
  }
  // Another window may now cover the recorded point, so the element counts only if its window is
  // the target window or leads up to it. An element with no window at all is refused too.
  const WindowHandle owner = windowOfElementAt(library, *element, point);
  if (belongsToWindow(library.platform(), owner, window)) {
    log.datedDebug(u"[FindTargetElement] SUCCESS with Method 2: Coordinates (verified window)");
    return element;
  }
  log.datedDebug(u"[FindTargetElement] Method 2: Element not in target window, releasing");
  log.datedDebug(u"[FindTargetElement] Method 2 failed");
  return nullptr;
}

}  // namespace

ElementRef findByAutomationId(Library& library, WindowHandle window, const TargetInfo& target) {
  Platform& platform = library.platform();
  UiAutomation* automation = library.session().automation();
  const std::uint32_t start = platform.tickCount();
  library.log().datedDebug(u"[FindElementByAutomationId] Starting AutomationId search");
  const std::u16string automationId = automationIdOf(target);
  // An empty AutomationId must not reach the search, as it identifies no particular element.
  if (!automation || !window || automationId.empty()) return nullptr;
  const ElementRef root = platform.elementFromHandle(*automation, window);
  if (!root) return nullptr;
  const ElementCondition condition{.automationId = automationId};
  // Direct children are searched first, which avoids walking the whole subtree when one matches
  // and prefers it to a deeper element with the same id. The window's root element itself is in
  // neither scope.
  ElementRef found = platform.findFirst(*automation, *root, TreeScope::children, condition);
  if (!found) found = platform.findFirst(*automation, *root, TreeScope::descendants, condition);
  library.log().datedDebug(
      formatted("AutomationId search completed in %ums", platform.tickCount() - start));
  return found;
}

// Walks down one recorded level at a time, each found child becoming the parent for the next
// search. cancelled is only ever set to true here, so the caller must pass it in as false; it
// separates a stop by the user from a path that no longer fits.
ElementRef findByTreePath(Library& library, WindowHandle window, const TargetInfo* target,
                          bool& cancelled) {
  ActionLog& log = library.log();
  Platform& platform = library.platform();
  UiAutomation* automation = library.session().automation();
  const std::uint32_t start = platform.tickCount();
  log.datedDebug(
      formatted("[FindElementByTreePath] Starting tree path navigation - pathLength: %d, "
                "window: 0x%llx",
                target ? target->pathLength : -1, static_cast<unsigned long long>(window)));
  if (!automation) {
    log.datedDebug(u"[FindElementByTreePath] ERROR: g_pAutomation is null");
    return nullptr;
  }
  if (!window) {
    log.datedDebug(u"[FindElementByTreePath] ERROR: window handle is null");
    return nullptr;
  }
  if (!target) {
    log.datedDebug(u"[FindElementByTreePath] ERROR: target is null");
    return nullptr;
  }
  // Comes before the first read of the level arrays, which the code below indexes up to
  // pathLength.
  if (!validateTreePath(library, target)) {
    log.datedDebug(u"[FindElementByTreePath] ERROR: ValidateTreePathData failed");
    return nullptr;
  }
  ElementRef current = platform.elementFromHandle(*automation, window);
  if (!current) {
    log.datedDebug(u"[FindElementByTreePath] ERROR: Failed to get root element");
    return nullptr;
  }
  // A path may begin with the window itself, which is already the starting element and would not
  // be found among its own children. With 4 levels and a matching level 0, the walk starts at
  // level 1 and reports 3 levels. If the class differs or cannot be read, level 0 is searched for
  // like the others.
  int first = 0;
  if (target->controlType[0] == kWindowControlType) {
    const auto rootClass = platform.textProperty(*current, TextProperty::className);
    if (rootClass && *rootClass == fieldText(target->className[0])) {
      first = 1;
      log.datedDebug(u"[FindElementByTreePath] Skipping root window level - className matches: " +
                     *rootClass);
    }
  }
  for (int level = first; level < target->pathLength; ++level) {
    // Polled once per level, before the search, so a cancellation takes effect when the current
    // level is done.
    if (library.monitor().cancelled()) {
      cancelled = true;
      return nullptr;
    }
    const int controlType = target->controlType[level];
    const std::u16string className = fieldText(target->className[level]);
    // Without a control type the condition stays empty and returns all children; a recorded class
    // name is then checked in chooseChild. With both set, the index counts only children that
    // match both.
    ElementCondition condition;
    if (controlType != 0) {
      condition.controlType = controlType;
      if (!className.empty()) condition.className = className;
    }
    auto children = platform.findAll(*automation, *current, TreeScope::children, condition);
    if (!children || children->empty()) {
      log.datedDebug(formatted("[FindElementByTreePath] ERROR: Level %d - No children found "
                               "matching combined condition: ControlType=%d AND ClassName=",
                               level, controlType) +
                     className);
      return nullptr;
    }
    ElementRef child =
        chooseChild(library, *children, level, className, target->childIndex[level], start);
    if (!child) return nullptr;
    // The moved reference keeps the chosen child alive after the list of its siblings is destroyed
    // at the end of this round.
    current = std::move(child);
  }
  log.datedDebug(formatted("[FindElementByTreePath] Tree path SUCCESS (levels: %d, time: %ums)",
                           target->pathLength - first, platform.tickCount() - start));
  return current;
}

ElementRef findTargetElement(Library& library, const TargetInfo* target, WindowHandle window) {
  ActionLog& log = library.log();
  if (!target || !window) {
    log.datedDebug(u"[FindTargetElement] ERROR: Invalid parameters");
    return nullptr;
  }
  const int method = target->identificationMethod;
  log.datedDebug(formatted("[FindTargetElement] Starting with identification method: %d", method));
  // Method 2 also tries a stored AutomationId before the point, since an id still works after the
  // element has moved. Method 3 does not use the id, even as a fallback.
  if ((method == kAutomationIdMethod || method == kCoordinatesMethod) &&
      !automationIdOf(*target).empty()) {
    log.datedDebug(u"[FindTargetElement] Trying Method 0: AutomationId");
    if (ElementRef found = findByAutomationId(library, window, *target)) {
      log.datedDebug(u"[FindTargetElement] SUCCESS with Method 0: AutomationId");
      return found;
    }
    log.datedDebug(u"[FindTargetElement] Method 0 failed, continuing...");
  }
  if (method == kTreePathMethod && target->pathLength >= 1) {
    log.datedDebug(u"[FindTargetElement] Trying Method 3: Tree Path");
    // Must start as false, because findByTreePath leaves it untouched on ordinary failures.
    bool cancelled = false;
    if (ElementRef found = findByTreePath(library, window, target, cancelled)) {
      log.datedDebug(u"[FindTargetElement] SUCCESS with Method 3: Tree Path");
      return found;
    }
    // The user stopped the run: no element, not even whatever now lies at the point.
    if (cancelled) {
      log.datedDebug(u"[FindTargetElement] Tree path walk cancelled by Escape");
      return nullptr;
    }
    log.datedDebug(u"[FindTargetElement] Method 3 failed, falling back to coordinates...");
  }
  // (0, 0) counts as "no point recorded", while a point on one screen edge such as (0, 5) is still
  // tried. Every method number gets here once its own search has failed or was skipped.
  if (target->x != 0 || target->y != 0) {
    if (ElementRef found = findByCoordinates(library, *target, window)) return found;
  }
  log.datedDebug(u"[FindTargetElement] FAILED: All identification methods failed");
  return nullptr;
}

}  // namespace uidrive
