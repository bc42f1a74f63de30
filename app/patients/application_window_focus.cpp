/*
 * Raises the application's own window: the preference is read, the window is looked up, and the
 * chosen action is applied to it. The lookup comes after the awaited read, so the handle is fresh
 * when it is used. Failures end in the log, and without a window nothing is touched.
 */
#include "app/patients/application_window_focus.h"

#include "app/detection/window_utils.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

namespace {

void logFocus(const QString& text) {
  logInfo(QStringLiteral("PatientImportService: ") + text);
}

}  // namespace

ApplicationWindowFocus::ApplicationWindowFocus(Desktop& desktop, WindowUtils& windows,
                                               PreferencesStore& preferences, OwnHandle ownHandle,
                                               quint32 ownProcessId)
    : desktop_(desktop),
      windows_(windows),
      preferences_(preferences),
      ownHandle_(std::move(ownHandle)),
      ownProcessId_(ownProcessId) {}

QCoro::Task<> ApplicationWindowFocus::bringAppToFront() {
  try {
    // Stays unset when the read throws, and an unset value maximises, so only a preference read as
    // false keeps the window's size.
    std::optional<bool> maximize;
    try {
      maximize = co_await preferences_.getBool(QStringLiteral("maximize_tirva_enabled"));
    } catch (...) {
      logFocus(QStringLiteral("Error loading preferences: ") +
               describeError(std::current_exception()));
    }
    const std::optional<WindowHandle> window = findOwnMainWindow();
    if (!window) {
      logFocus(QStringLiteral("Tirva window not found"));
      co_return;
    }
    focusOwnWindow(maximize.value_or(true) ? ForegroundAction::maximizeAndFront
                                           : ForegroundAction::restoreAndFront,
                   *window);
  } catch (...) {
    logFocus(QStringLiteral("Error bringing app to front: ") +
             describeError(std::current_exception()));
  }
}

std::optional<WindowHandle> ApplicationWindowFocus::findOwnMainWindow() {
  if (ownHandle_) {
    const std::optional<WindowHandle> own = ownHandle_();
    // A handle may outlive its window, so one the desktop no longer knows is passed over for the
    // search below.
    if (own && desktop_.isWindow(*own)) return own;
  }
  for (const WindowHandle window : desktop_.topLevelWindows()) {
    // Untitled windows of this process are skipped; the first match in the desktop's order wins.
    if (desktop_.processId(window) == ownProcessId_ && !desktop_.title(window).isEmpty())
      return window;
  }
  return std::nullopt;
}

void ApplicationWindowFocus::focusOwnWindow(ForegroundAction action, WindowHandle window) {
  if (action == ForegroundAction::restoreAndFront) {
    logFocus(QStringLiteral("Foreground only (keep position/size)"));
    // Restoring only a minimised window leaves a maximised or normally placed one as it is.
    if (desktop_.isIconic(window)) desktop_.restore(window);
  } else {
    logFocus(QStringLiteral("Maximize Tirva"));
    desktop_.maximize(window);
  }
  windows_.bringWindowToForeground(window);
}

}  // namespace tirva
