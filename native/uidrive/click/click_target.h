#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"

namespace uidrive {

// Clicks the target in the window (the default target window for 0) with the left button: at
// its cached point when that still lies in the window uncovered, otherwise at the clickable
// point of a fresh search, which then goes to the cache, after bringing the window forward.
// -4 at once while cancelled; -2, -1, -3 as the error lines say.
int clickTarget(Library& library, const TargetInfo* target, WindowHandle window);

// Finds the target in the window (required; no default) and caches the centre of its bounds.
int verifyTarget(Library& library, const TargetInfo* target, WindowHandle window);

}  // namespace uidrive
