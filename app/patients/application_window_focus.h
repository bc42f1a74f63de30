#pragma once

#include "app/platform/desktop/desktop.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;
class WindowUtils;

enum class ForegroundAction { maximizeAndFront, restoreAndFront };

// Brings the application's own main window to the front, maximised unless the preference
// "maximize_tirva_enabled" is false. The window is the application's own handle when the
// desktop knows it, else the first titled top-level window of this process; never a window
// found by its title, which any other program could carry.
class ApplicationWindowFocus {
public:
  using OwnHandle = std::function<std::optional<WindowHandle>()>;

  ApplicationWindowFocus(Desktop& desktop, WindowUtils& windows, PreferencesStore& preferences,
                         OwnHandle ownHandle, quint32 ownProcessId);

  // Never throws; every failure is logged.
  QCoro::Task<> bringAppToFront();
  std::optional<WindowHandle> findOwnMainWindow();
  void focusOwnWindow(ForegroundAction action, WindowHandle window);

private:
  Desktop& desktop_;
  WindowUtils& windows_;
  PreferencesStore& preferences_;
  OwnHandle ownHandle_;
  quint32 ownProcessId_;
};

}  // namespace tirva
