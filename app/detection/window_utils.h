#pragma once

#include "app/detection/window_info.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

class AutomationService;
class Desktop;

// Finding, checking and focusing the practice system's top-level windows.
//
// A search criterion "@<class>" selects by window class (exact, case-insensitive, spaces
// around the class ignored); any other text is a case-insensitive part of the window title or
// of the owning process's image file name. Only visible windows with a title count.
class WindowUtils {
public:
  WindowUtils(Desktop& desktop, AutomationService& automation);

  // The first matching window in z-order (topmost first).
  std::optional<WindowInfo> findWindow(const QString& criterion);
  // Every matching window, in z-order.
  QList<WindowInfo> findWindows(const QString& criterion);
  // A window that exists and is visible.
  bool isValidWindow(WindowHandle window);
  // Asks the UI automation library first, then restores a minimised window and asks the system.
  bool bringWindowToForeground(WindowHandle window);

  // The file-name part of the process image path; empty when it cannot be read.
  QString processName(WindowHandle window);

private:
  QList<WindowInfo> search(const QString& criterion, bool firstOnly);

  Desktop& desktop_;
  AutomationService& automation_;
};

}  // namespace tirva
