/*
 * Searches the desktop's top-level windows, checks handles and brings a window to the front.
 * findWindow and findWindows both run search(), which walks the windows in the order the desktop
 * lists them and filters by class or by text. The public calls for searching, checking and
 * focusing catch exceptions, log them and answer with no result or false; processName has no such
 * guard of its own. No search result is kept between calls.
 */
#include "app/detection/window_utils.h"

#include "app/detection/automation_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/desktop/desktop.h"

#include <QSet>

#include <algorithm>

namespace tirva {

WindowUtils::WindowUtils(Desktop& desktop, AutomationService& automation)
    : desktop_(desktop), automation_(automation) {}

std::optional<WindowInfo> WindowUtils::findWindow(const QString& criterion) {
  try {
    const QList<WindowInfo> found = search(criterion, true);
    if (!found.isEmpty()) return found.front();
  } catch (...) {
    logError(QStringLiteral("WindowUtils: Error finding window: ") +
             describeError(std::current_exception()));
  }
  return std::nullopt;
}

QList<WindowInfo> WindowUtils::findWindows(const QString& criterion) {
  try {
    QList<WindowInfo> found = search(criterion, false);
    // A criterion is a part of a title, which can carry a patient's name.
    logInfo(QStringLiteral("WindowUtils: Found %1 windows matching ").arg(found.size()) +
            redacted(criterion));
    return found;
  } catch (...) {
    logError(QStringLiteral("WindowUtils: Error finding windows: ") +
             describeError(std::current_exception()));
    return {};
  }
}

QList<WindowInfo> WindowUtils::search(const QString& criterion, bool firstOnly) {
  const bool byClass = criterion.startsWith(u'@');
  // "@ Notepad " becomes the needle "notepad", while a text criterion keeps its spaces. An empty
  // text criterion is contained in every title and so matches each visible window that has one.
  const QString needle = byClass ? criterion.mid(1).trimmed().toLower() : criterion.toLower();
  QSet<QString> classesSeen;
  QList<WindowInfo> found;
  for (const WindowHandle window : desktop_.topLevelWindows()) {
    if (!desktop_.isVisible(window)) continue;
    const QString title = desktop_.title(window);
    if (title.isEmpty()) continue;
    if (byClass) {
      const QString className = desktop_.className(window);
      if (className.isEmpty()) continue;
      // Recorded before the comparison, so that a search without a hit can list the classes that
      // were there.
      classesSeen.insert(className);
      if (className.toLower() != needle) continue;
      // The patient stays unset, because a search reads only the handle, the title and the
      // process; withPatient() makes a copy that carries one.
      found << WindowInfo{window, title, processName(window), std::nullopt};
      logInfo(QStringLiteral("WindowUtils: Found window by class name \"") + className +
              QStringLiteral("\" - ") + found.back().logText());
    } else {
      // Fetched before the test because the process name can match on its own, even when the title
      // does not contain the needle.
      const QString process = processName(window);
      if (!title.toLower().contains(needle) && !process.toLower().contains(needle)) continue;
      found << WindowInfo{window, title, process, std::nullopt};
      logInfo(QStringLiteral("WindowUtils: Found matching window - ") + found.back().logText());
    }
    // Reached only after a match, so findWindow stops here and spares the queries for the
    // remaining windows.
    if (firstOnly) return found;
  }
  if (!found.isEmpty()) return found;
  if (!byClass) {
    // A criterion is a part of a title, which can carry a patient's name.
    logInfo(QStringLiteral("WindowUtils: No window found matching ") + redacted(criterion));
    return found;
  }
  logInfo(QStringLiteral("WindowUtils: No window found with class name \"@") + criterion.mid(1) +
          u'"');
  // Empty when no visible window had both a title and a class name; the heading below would then
  // stand over an empty list.
  if (classesSeen.isEmpty()) return found;
  QStringList classes = classesSeen.values();
  // A QSet has no defined order; sorting keeps the logged list comparable between runs.
  std::sort(classes.begin(), classes.end());
  logInfo(QStringLiteral("WindowUtils: Available window class names found during enumeration:"));
  for (const QString& className : classes) logInfo(QStringLiteral("  - ") + className);
  return found;
}

bool WindowUtils::isValidWindow(WindowHandle window) {
  try {
    // The tests run from left to right and stop at the first failure, so a zero handle never
    // reaches the desktop calls.
    return window != 0 && desktop_.isWindow(window) && desktop_.isVisible(window);
  } catch (...) {
    logError(QStringLiteral("WindowUtils: Error validating window handle: ") +
             describeError(std::current_exception()));
    return false;
  }
}

bool WindowUtils::bringWindowToForeground(WindowHandle window) {
  try {
    const int code = automation_.ensureWindowFocus(window);
    // Only code 0 counts as focused. Any other code is logged and leads to the fallback below,
    // while an exception skips the fallback and ends in false.
    if (code == 0) {
      logInfo(QStringLiteral("WindowUtils: ensureWindowFocus succeeded for window %1").arg(window));
      return true;
    }
    logInfo(QStringLiteral("WindowUtils: ensureWindowFocus returned %1, falling back to "
                           "SetForegroundWindow")
                .arg(code));
    // Restoring comes first, since setting the foreground does not by itself bring a minimised
    // window back to its size. The answer then depends on setForeground alone.
    if (desktop_.isIconic(window)) desktop_.restore(window);
    if (!desktop_.setForeground(window)) {
      logWarning(
          QStringLiteral("WindowUtils: Failed to bring window %1 to foreground").arg(window));
      return false;
    }
    logInfo(QStringLiteral("WindowUtils: Fallback SetForegroundWindow succeeded for window %1")
                .arg(window));
    return true;
  } catch (...) {
    logError(QStringLiteral("WindowUtils: Error bringing window to foreground: ") +
             describeError(std::current_exception()));
    return false;
  }
}

QString WindowUtils::processName(WindowHandle window) {
  const QString path = desktop_.processImagePath(desktop_.processId(window));
  // "C:\Apps\demo.exe" gives "demo.exe". Without a backslash lastIndexOf is -1, so mid(0) keeps
  // the whole text, and an empty path stays empty.
  return path.mid(path.lastIndexOf(u'\\') + 1);
}

}  // namespace tirva
