/*
 * Records where an element sits in the control-view tree, so that it can be found again later, and
 * checks such a record before it is walked. buildTreePath climbs from the element through its
 * parents, asks childIndex for the position at each level, then turns the list around and stores
 * it outermost first. The path lives in parallel arrays of TargetInfo: slot i of controlType,
 * className and childIndex describes one level, and pathLength tells how many slots count.
 * validateTreePath works on the record alone, while the other two give up without the UI
 * Automation object.
 */
#include "native/uidrive/targets/tree_path.h"

#include "native/uidrive/log/log_lines.h"
#include "native/uidrive/targets/target_fields.h"

#include <algorithm>
#include <vector>

namespace uidrive {

namespace {

// One step of the path while it is being built. An index of 0 means that the position is not
// known; known positions start at 1.
struct Level {
  int controlType = 0;
  std::u16string className{};
  int index = 0;
};

// Writes all kTargetPathLevels slots and not just the used ones, so nothing of a longer earlier
// path stays behind in the record. The list must not hold more than kTargetPathLevels levels,
// because its size goes into pathLength unchecked.
void storePath(const std::vector<Level>& levels, TargetInfo& target) {
  target.pathLength = static_cast<std::int32_t>(levels.size());
  for (int i = 0; i < kTargetPathLevels; ++i) {
    const bool used = i < static_cast<int>(levels.size());
    target.controlType[i] = used ? levels[i].controlType : 0;
    setFieldText(target.className[i], used ? levels[i].className : std::u16string());
    target.childIndex[i] = used ? levels[i].index : 0;
  }
}

std::u16string classNameForLog(const std::u16string& className) {
  return className.empty() ? u"(null)" : className;
}

}  // namespace

// Lists the parent's children of the same type and class and looks for the element among them:
// when three buttons match and the element is the second, the result is 2. Positions start at 1 so
// that 0 stays free for the cases without an answer.
int childIndex(Library& library, const UiElement& element, int controlType,
               const std::u16string& className) {
  ActionLog& log = library.log();
  Platform& platform = library.platform();
  UiAutomation* automation = library.session().automation();
  if (!automation) {
    log.datedDebug(u"[GetChildIndex] ERROR: Invalid parameters");
    return 0;
  }
  log.datedDebug(
      formatted("[GetChildIndex] Finding index for control type: %d, className: ", controlType) +
      classNameForLog(className));
  const ElementRef parent = platform.parentElement(*automation, element);
  if (!parent) {
    log.datedDebug(u"[GetChildIndex] No parent element found, returning index 0");
    return 0;
  }
  ElementCondition condition{.controlType = controlType};
  if (className.empty())
    log.datedDebug(u"[GetChildIndex] Empty/null className, using controlType-only condition");
  else
    condition.className = className;
  const auto siblings = platform.findAll(*automation, *parent, TreeScope::children, condition);
  // Null means that the search itself failed. An empty list passes this check and ends in the
  // not-found result below.
  if (!siblings) {
    log.datedDebug(
        u"[GetChildIndex] ERROR: Failed to find children with matching control type and class "
        u"name");
    return 0;
  }
  log.datedDebug(formatted("[GetChildIndex] Found %zu siblings with controlType=%d and className=",
                           siblings->size(), controlType) +
                 classNameForLog(className));
  for (std::size_t i = 0; i < siblings->size(); ++i) {
    // Two references to one element need not be the same object, so the platform compares the
    // elements and not the pointers.
    if (platform.sameElement(*automation, *(*siblings)[i], element)) {
      log.datedDebug(formatted("[GetChildIndex] Found target at index: %zu", i + 1));
      return static_cast<int>(i + 1);
    }
  }
  log.datedDebug(u"[GetChildIndex] Target not found among siblings, returning 0");
  return 0;
}

// For a button in a pane in a window the climb collects button, pane, window and desktop. Turned
// around and without the desktop, that is stored as window, pane, button with pathLength 3. Called
// on the desktop itself, it leaves no level and the result is false.
bool buildTreePath(Library& library, const UiElement& element, TargetInfo& target) {
  ActionLog& log = library.log();
  Platform& platform = library.platform();
  // Cleared before the first way out, so a failed build leaves pathLength 0, which
  // validateTreePath refuses, and not the path of an earlier target.
  storePath({}, target);
  UiAutomation* automation = library.session().automation();
  if (!automation) {
    log.datedDebug(u"[BuildTreePath] FAILED: Unable to get tree walker");
    return false;
  }
  // Innermost first while walking up; the element itself is the first level.
  std::vector<Level> levels;
  ElementRef current;
  const UiElement* at = &element;
  // Stops at the root or at the level limit. Since the climb starts at the element, a deeper one
  // loses its outermost ancestors and keeps the nearest.
  while (at && levels.size() < static_cast<std::size_t>(kTargetPathLevels)) {
    Level level{.controlType = platform.controlType(*at).value_or(0)};
    const std::u16string className =
        platform.textProperty(*at, TextProperty::className).value_or(u"");
    // Leaves one unit of the field for the terminator; validateTreePath refuses a name that fills
    // the field.
    level.className = className.substr(0, kTargetClassNameUnits - 1);
    level.index = childIndex(library, *at, level.controlType, level.className);
    levels.push_back(std::move(level));
    // `current` owns the ancestor that `at` points to. The assignment releases the previous one,
    // so `at` must be set again before its next use.
    current = platform.parentElement(*automation, *at);
    at = current.get();
  }
  std::reverse(levels.begin(), levels.end());
  // The list is outermost first by now, so a desktop level can only be in front. A path cut short
  // by the level limit begins at some ancestor further in, and then nothing is dropped.
  const bool desktopRemoved = !levels.empty() && levels.front().className == kDesktopClassName;
  if (desktopRemoved) {
    levels.erase(levels.begin());
    log.datedDebug(u"[BuildTreePath] Removed Desktop level from path");
    if (levels.empty())
      log.datedDebug(u"[BuildTreePath] WARNING: Path length is 0 after Desktop removal");
    else if (levels.front().controlType != kWindowControlType)
      log.datedDebug(
          formatted("[BuildTreePath] WARNING: First level after Desktop removal is not a window "
                    "(controlType=%d)",
                    levels.front().controlType));
  }
  storePath(levels, target);
  log.datedDebug(formatted("[BuildTreePath] SUCCESS: Built tree path with %zu levels%s",
                           levels.size(), desktopRemoved ? " (Desktop level removed)" : ""));
  return !levels.empty();
}

bool validateTreePath(Library& library, const TargetInfo* target) {
  ActionLog& log = library.log();
  const std::uint32_t start = library.platform().tickCount();
  if (!target) {
    log.datedDebug(u"[ValidateTreePathData] ERROR: target is null");
    return false;
  }
  // Must come before the loop: pathLength bounds the index into the fixed arrays, and a record
  // from a caller can hold any number there.
  if (target->pathLength < 1 || target->pathLength > kTargetPathLevels) {
    log.datedDebug(
        formatted("[ValidateTreePathData] ERROR: pathLength out of range: %d (valid range: 1-20)",
                  target->pathLength));
    return false;
  }
  for (int i = 0; i < target->pathLength; ++i) {
    // Zero passes, because buildTreePath stores 0 for a control type it could not read. The same
    // holds for a child index of 0.
    if (target->controlType[i] < 0) {
      log.datedDebug(formatted(
          "[ValidateTreePathData] ERROR: Invalid control type at level %d: %d (must be >= 0)",
          i + 1, target->controlType[i]));
      return false;
    }
    if (fieldText(target->className[i]).size() >= kTargetClassNameUnits) {
      log.datedDebug(
          formatted("[ValidateTreePathData] ERROR: Class name too long at level %d (must be < 64 "
                    "characters)",
                    i + 1));
      return false;
    }
    if (target->childIndex[i] < 0) {
      log.datedDebug(formatted(
          "[ValidateTreePathData] ERROR: Invalid child index at level %d: %d (must be >= 0)", i + 1,
          target->childIndex[i]));
      return false;
    }
  }
  log.datedDebug(formatted("[ValidateTreePathData] SUCCESS: All %d levels validated in %ums",
                           target->pathLength, library.platform().tickCount() - start));
  return true;
}

}  // namespace uidrive
