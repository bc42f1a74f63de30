/*
 * Fills a TargetInfo record with several independent ways of finding one screen element again: its
 * tree path, AutomationId, point and native window. Both entry points clear the record, get the
 * element under a point and then add these parts; one reads the point from the cursor and reports
 * to standard output, the other is given it and writes to the action log. Automation has to be
 * started before an element is asked for. A missing AutomationId, window or tree path does not
 * fail a capture. The method number left in the record decides which ways findTargetElement tries.
 */
#include "native/uidrive/targets/capture.h"

#include "native/uidrive/log/log_lines.h"
#include "native/uidrive/targets/element_lookup.h"
#include "native/uidrive/targets/target_fields.h"
#include "native/uidrive/targets/tree_path.h"

#include <cstdio>
#include <cstring>

namespace uidrive {

namespace {

// Matches none of the numbers findTargetElement tests for (0, 2 and 3), so a record that keeps it
// is searched by its point alone.
constexpr int kUndecidedMethod = -1;
constexpr int kCoordinatesMethod = 2;
constexpr int kTreePathMethod = 3;

// Overload resolution prefers this non-template for a lone string, so a percent sign in such a
// line is printed as it stands. The flush lets a reader of a pipe see each line at once.
void progress(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The fields go straight to printf, so each must have the type its specifier expects; that is why
// window handles are cast to unsigned long long for %llX.
template <typename... Fields>
void progress(const char* format, Fields... fields) {
  std::printf(format, fields...);
  std::printf("\n");
  std::fflush(stdout);
}

// The method is set after the wipe because the 0 left by memset would select the AutomationId
// method.
void clear(TargetInfo& target) {
  std::memset(&target, 0, sizeof target);
  target.identificationMethod = kUndecidedMethod;
}

// A property that cannot be read becomes an empty field, which later code takes as "no
// AutomationId". A text too long for the field is cut by setFieldText.
void captureAutomationId(Platform& platform, const UiElement& element, TargetInfo& target) {
  setFieldText(target.automationId,
               platform.textProperty(element, TextProperty::automationId).value_or(u""));
}

}  // namespace

int captureTargetAtCursor(Library& library, TargetInfo* target) {
  Platform& platform = library.platform();
  progress("=== CAPTURE START ===");
  progress("targetWindow: 0x%016llX", static_cast<unsigned long long>(platform.foregroundWindow()));
  if (!target) {
    progress("ERROR: target is null");
    return kUidriveNotFound;
  }
  clear(*target);
  progress("Initialized target, identificationMethod = %d", target->identificationMethod);
  progress("GetElementAtCursor: Starting cursor detection");
  const std::optional<ScreenPoint> cursor = platform.cursorPos();
  if (!cursor) {
    progress("ERROR: GetCursorPos failed");
    progress("ERROR: GetElementAtCursor failed");
    return kUidriveNotFound;
  }
  progress("Cursor position: (%d, %d)", cursor->x, cursor->y);
  // Any non-zero result is a failed start, reported here as kUidriveNotFound; captureTargetAtPoint
  // passes the code itself on. The automation object is dereferenced below only after this check.
  if (const int started = library.session().initialize(); started != 0) {
    progress("ERROR: InitializeAutomation failed, result: %d", started);
    progress("ERROR: GetElementAtCursor failed");
    return kUidriveNotFound;
  }
  const ElementRef element = platform.elementFromPoint(*library.session().automation(), *cursor);
  if (!element) {
    progress("ERROR: ElementFromPoint returned null element");
    progress("ERROR: GetElementAtCursor failed");
    return kUidriveNotFound;
  }
  progress("GetElementAtCursor: Successfully found element");
  progress("GetElementAtCursor succeeded");
  const bool built = buildTreePath(library, *element, *target);
  progress("BuildTreePath result: %s, pathLength: %d", built ? "SUCCESS" : "FAILED",
           target->pathLength);
  // The path length decides, not the result of buildTreePath, which is only logged: a length of 4
  // gives method 3, a length of 0 gives method 2.
  target->identificationMethod = target->pathLength >= 1 ? kTreePathMethod : kCoordinatesMethod;
  progress(target->pathLength >= 1 ? "Using Method 3 (Tree Path)"
                                   : "Using Method 2 (Coordinates fallback)");
  progress("FINAL: identificationMethod = %d", target->identificationMethod);
  // If this reading fails, x and y keep the zeros from clear, and findTargetElement does not
  // search by a point of (0, 0).
  if (const std::optional<ScreenPoint> again = platform.cursorPos()) {
    target->x = again->x;
    target->y = again->y;
    progress("Captured coordinates: (%d, %d)", target->x, target->y);
  }
  captureAutomationId(platform, *element, *target);
  if (target->automationId[0]) progress("Captured AutomationId: [has_data]");
  // Has to follow the second cursor reading, since the stored point is used when the element has
  // no window of its own.
  target->hwnd = windowOfElementAt(library, *element, {target->x, target->y});
  if (target->hwnd)
    progress("Captured HWND: 0x%016llX", static_cast<unsigned long long>(target->hwnd));
  else
    progress("WARNING: No HWND captured for element (HWND=0)");
  progress("=== CAPTURE END ===");
  return kUidriveSuccess;
}

int captureTargetAtPoint(Library& library, TargetInfo* target, ScreenPoint point) {
  ActionLog& log = library.log();
  log.datedDebug(
      formatted("[captureTargetAtPoint] Called with coordinates (%d, %d)", point.x, point.y));
  if (!target) {
    log.datedDebug(u"[captureTargetAtPoint] ERROR: target parameter is null");
    return log.error(kUidriveInvalidParameter, "captureTargetAtPoint", "target parameter is null");
  }
  // Runs before the record is cleared, so a failed start leaves the caller's record as it was.
  if (const int started = library.session().initialize(); started != 0) {
    log.datedDebug(u"[captureTargetAtPoint] ERROR: Failed to initialize automation");
    return started;
  }
  // From here on the old content is gone: when no element is found, the record holds the point,
  // method -1 and zeros elsewhere.
  clear(*target);
  target->x = point.x;
  target->y = point.y;
  log.datedDebug(formatted("[captureTargetAtPoint] Set coordinates: (%d, %d)", point.x, point.y));
  const ElementRef element = elementAtPoint(library, point);
  if (!element) {
    log.datedDebug(u"[captureTargetAtPoint] ERROR: No element found at specified point");
    return log.error(kUidriveNotFound, "captureTargetAtPoint", "No element found at point");
  }
  log.datedDebug(u"[captureTargetAtPoint] Successfully found element at point");
  captureAutomationId(library.platform(), *element, *target);
  if (target->automationId[0])
    log.datedDebug(u"[captureTargetAtPoint] Captured AutomationId: '" + automationIdOf(*target) +
                   u"'");
  else
    log.datedDebug(u"[captureTargetAtPoint] No AutomationId available");
  // Uses the point passed in, the same one the element was looked up with, so both lookups concern
  // one place on the screen.
  target->hwnd = windowOfElementAt(library, *element, point);
  if (target->hwnd)
    log.datedDebug(formatted("[captureTargetAtPoint] Captured HWND: 0x%016llX",
                             static_cast<unsigned long long>(target->hwnd)));
  else
    log.datedDebug(u"[captureTargetAtPoint] WARNING: No HWND captured for element (HWND=0)");
  log.datedDebug(u"[captureTargetAtPoint] Building tree path...");
  if (buildTreePath(library, *element, *target))
    log.datedDebug(formatted("[captureTargetAtPoint] Successfully built tree path with %d levels",
                             target->pathLength));
  else
    log.datedDebug(u"[captureTargetAtPoint] WARNING: Tree path building resulted in 0 levels");
  // The caller has to store 0, 2 or 3 before a search can use the AutomationId or the tree path
  // gathered above.
  target->identificationMethod = kUndecidedMethod;
  log.datedDebug(
      u"[captureTargetAtPoint] Set identificationMethod to -1 (user selection required)");
  log.datedDebug(u"[captureTargetAtPoint] SUCCESS: Captured all identification methods");
  return kUidriveSuccess;
}

}  // namespace uidrive
