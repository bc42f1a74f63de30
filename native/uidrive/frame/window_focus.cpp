/*
 * Brings a window forward in steps, from a plain request to one made with both threads' input
 * joined. The later calls' own answers are ignored: success depends on which window is in front at
 * the end.
 */
#include "native/uidrive/frame/window_focus.h"

#include "native/uidrive/exports/uidrive_exports.h"

namespace uidrive {

int ensureWindowFocus(Platform& platform, ActionLog& log, WindowHandle window) {
  constexpr const char* kFunction = "ensureWindowFocus";
  if (!window) return log.error(kUidriveInvalidParameter, kFunction, "Invalid window handle");
  if (!platform.isWindow(window)) return log.error(kUidriveNotFound, kFunction, "Window not found");
  if (platform.isIconic(window)) platform.showWindow(window, ShowCommand::restore);
  if (!platform.setForegroundWindow(window)) {
    const ThreadId own = platform.currentThread();
    const ThreadId owner = platform.windowThread(window);
    // A thread cannot attach to its own input, so for its own window nothing further is tried.
    if (owner == own)
      return log.error(kUidriveFailure, kFunction, "Failed to set foreground window");
    if (platform.attachThreadInput(own, owner, true)) {
      platform.setForegroundWindow(window);
      platform.setFocus(window);
      // Undone at once, or the two threads would go on sharing focus and key state.
      platform.attachThreadInput(own, owner, false);
    } else {
      platform.showWindow(window, ShowCommand::show);
      platform.setActiveWindow(window);
    }
  }
  if (platform.foregroundWindow() == window) return kUidriveSuccess;
  return log.error(kUidriveFailure, kFunction, "Window not in foreground after focus attempt");
}

}  // namespace uidrive
