#pragma once

#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/platform.h"

namespace uidrive {

// Restores the window when minimised and brings it to the foreground, attaching to the
// window's thread's input when a plain request is refused. 0 when the window is in the
// foreground afterwards; -2 for no window, -1 for a handle that is no window, -3 otherwise.
int ensureWindowFocus(Platform& platform, ActionLog& log, WindowHandle window);

}  // namespace uidrive
