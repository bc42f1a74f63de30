#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"

// Finding a recorded target again inside the window a call names (never the record's own
// hwnd): by AutomationId (methods 0 and 2), along the tree path (method 3), then at the
// recorded point, which counts only when the element there lies in that window or a popup it
// owns. Escape during a run's tree walk gives up the whole search. No search creates the UI
// Automation object; without it nothing is found.
namespace uidrive {

ElementRef findTargetElement(Library& library, const TargetInfo* target, WindowHandle window);

ElementRef findByAutomationId(Library& library, WindowHandle window, const TargetInfo& target);
// `cancelled` is set when Escape ended the walk.
ElementRef findByTreePath(Library& library, WindowHandle window, const TargetInfo* target,
                          bool& cancelled);

}  // namespace uidrive
