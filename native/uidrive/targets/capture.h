#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"

// Recording the element under the cursor or at a point into a target record: its tree path,
// AutomationId, point and native window.
namespace uidrive {

// Method 3 when a tree path was built, else 2; the point is a second cursor reading taken after
// the path. Progress goes to standard output; -1 for every failure (also a null record).
int captureTargetAtCursor(Library& library, TargetInfo* target);

// The same at a point, leaving the method to the user (-1). -2 for a null record, -1 when no
// element is there, or the failure of starting automation.
int captureTargetAtPoint(Library& library, TargetInfo* target, ScreenPoint point);

}  // namespace uidrive
