#pragma once

#include "native/uidrive/click/coordinate_cache.h"
#include "native/uidrive/frame/automation_session.h"
#include "native/uidrive/frame/cancel_monitor.h"
#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/platform.h"

namespace uidrive {

// The library's state for the whole process: the UI Automation session, the default target
// window, the cancel monitor, the coordinate cache and the action log, over one platform. Used from
// one thread at a time (the application's UI thread); only the monitor runs a thread of its own.
class Library {
public:
  explicit Library(Platform& platform)
      : platform_(platform), log_(platform), session_(platform, log_), monitor_(platform) {}

  Platform& platform() { return platform_; }
  ActionLog& log() { return log_; }
  AutomationSession& session() { return session_; }
  CancelMonitor& monitor() { return monitor_; }
  CoordinateCache& cache() { return cache_; }

  // The window argument of a call, or the default target window when it is 0.
  WindowHandle windowOr(WindowHandle window) const { return window ? window : targetWindow_; }
  // Initialises automation, then stores the window whatever that answered; 0 clears it.
  void setTargetWindow(WindowHandle window);
  WindowHandle targetWindow() const { return targetWindow_; }

  // Ends the monitor, releases UI Automation and the library's own COM, closes the log and
  // clears the default target window. The cancel flag keeps its value.
  void cleanup();
  // The library is being unloaded: only the monitor is asked to stop. Waiting for a thread or
  // calling COM there could deadlock on the loader's lock; the application calls cleanup.
  void unload() { monitor_.requestStop(); }

private:
  Platform& platform_;
  ActionLog log_;
  AutomationSession session_;
  CancelMonitor monitor_;
  CoordinateCache cache_;
  WindowHandle targetWindow_ = 0;
};

// The process's one library state, over the platform of this build, made on first use; never
// destroyed, because the monitor thread may still read it while the process ends.
Library& processLibrary();
// The unload of the library: Library::unload on the state, when there is one.
void unloadProcessLibrary();

}  // namespace uidrive
