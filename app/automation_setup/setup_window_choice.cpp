// The setup page's choice of the practice-system window: the user's query, the window search,
// and the two records the choice stores (the window and its title target).
#include "app/automation_setup/setup_screen_state.h"

#include "app/automation/native_automation_service.h"
#include "app/automation_setup/emr_window_record.h"
#include "app/automation_setup/setup_screen_services.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

// Asks for a search text, looks for a matching window and stores the find as the page's window and
// as its title target. selectingWindow_ is set before the prompt opens and cleared at the end,
// also when the prompt is cancelled. The page can be gone after each co_await, so self is checked
// before it is used again.
QCoro::Task<> SetupScreenState::runSelectEmrWindow(Self self) {
  const SetupScreenDependencies& deps = self->deps_;
  self->selectingWindow_ = true;
  emit self->changed();
  const std::optional<QString> query = co_await askText(self, QStringLiteral("windowQuery"));
  if (!self) co_return;
  if (query) {
    try {
      self->toast("info", QStringLiteral("Searching for windows matching \"%1\"...").arg(*query),
                  kBriefToastMs);
      logInfo(QStringLiteral("Searching for windows matching: ") + *query);
      std::optional<WindowInfo> found;
      // A search that throws is logged and leaves found empty, so the user sees the same warning
      // as for no match, not the outer error toast.
      try {
        found = deps.windows.findWindow(*query);
      } catch (...) {
        logError(QStringLiteral("Error in window search: ") +
                 describeError(std::current_exception()));
      }
      if (!found) {
        logInfo(QStringLiteral("No window found matching: ") + *query);
        self->toast("warning", QStringLiteral("No window found matching \"%1\"").arg(*query),
                    kLongToastMs);
      } else {
        // Window titles of practice systems carry the open patient: the log gets the process.
        logInfo(
            QStringLiteral("Window search completed. Found: [redacted] (%1)").arg(found->process));
        const QDateTime now = deps.clock.now();
        self->emrWindow_ = emrWindowRecord(*query, *found, now);
        // The fixed id makes a new choice replace the earlier title target, not add a second one.
        self->targets_[kWindowTitleTargetId.toStdString()] = windowTitleTarget(*found, now);
        emit self->changed();
        // Writes what the members hold, so both records have to be in place before this call.
        co_await saveConfiguration(self);
        if (!self) co_return;
        if (self->automationInitialized_) deps.automation.setTargetWindow(found->hwnd);
        self->toast("success", QStringLiteral("EMR window selected: ") + found->title,
                    kLongToastMs);
      }
    } catch (...) {
      // The exception can come out of the awaited save, after which the page may no longer exist.
      if (!self) co_return;
      self->toast(
          "error",
          QStringLiteral("Error selecting window: ") + describeError(std::current_exception()),
          kLongToastMs);
    }
  }
  self->selectingWindow_ = false;
  emit self->changed();
}

}  // namespace tirva
