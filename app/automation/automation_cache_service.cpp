/*
 * Warms and clears the automation library's element cache. A warm-up loads the valid targets, asks
 * for the practice window, and then has the automation service verify each target, with that
 * window if there is one. warmCache() owns the in-progress flag and the error handling, while
 * warmTargets() does the work and may return early or throw. Both public operations open the
 * action log first, so that their later lines have somewhere to go.
 */
#include "app/automation/automation_cache_service.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/target_info.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

AutomationCacheService::AutomationCacheService(
    NativeAutomationService& automation, AutomationConfigLoader& loader, WindowUtils& windows,
    std::function<QCoro::Task<EMRInfo>()> detectPracticeWindow, Clock& clock)
    : automation_(automation),
      loader_(loader),
      windows_(windows),
      detectPracticeWindow_(std::move(detectPracticeWindow)),
      clock_(clock) {}

// Runs at the start of every warm-up and every clearing, so initializeLog is called repeatedly.
// Only a TirvaError is swallowed here; any other exception passes on to the caller.
void AutomationCacheService::openActionLog() {
  try {
    automation_.initializeLog(automationLogPath());
  } catch (const TirvaError& error) {
    logWarning(QStringLiteral("[CACHE_SERVICE] No action log: ") + error.message());
  }
}

void AutomationCacheService::actionLog(const QString& line, int result, int durationMs) {
  automation_.logAction(line, result, durationMs);
}

QCoro::Task<> AutomationCacheService::warmCache() {
  openActionLog();
  actionLog(QStringLiteral("CACHE: warmCache() requested"));
  // No co_await stands between this test and setting the flag, so a second call on the same thread
  // cannot slip in between. The flag is a plain bool without a lock, which makes that single
  // thread a precondition.
  if (warmingInProgress_) {
    logInfo(QStringLiteral("[CACHE_SERVICE] Cache warming already in progress, skipping"));
    actionLog(QStringLiteral("CACHE: Skipping warmCache - already in progress"));
    co_return;
  }
  warmingInProgress_ = true;
  // Taken before the targets are loaded and the window is detected, so the reported duration
  // includes both.
  const qint64 startedAtMs = clock_.elapsedMs();
  logInfo(QStringLiteral("[CACHE_SERVICE] Starting cache warming operation"));
  actionLog(QStringLiteral("CACHE: Starting cache warming operation"));
  try {
    // Nothing thrown by warmTargets() gets past this try block. The reset of the flag below is
    // therefore reached after a success, an early return and a failure alike; if it were missed,
    // every later warm-up would be skipped.
    co_await warmTargets(startedAtMs);
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(QStringLiteral("[CACHE_SERVICE] Error during cache warming: ") + error);
    actionLog(QStringLiteral("CACHE: Error during cache warming: ") + error, -1);
  }
  warmingInProgress_ = false;
}

QCoro::Task<> AutomationCacheService::warmTargets(qint64 startedAtMs) {
  const AutomationTargets targets = co_await validTargets(loader_);
  if (targets.isEmpty()) {
    logInfo(QStringLiteral("[CACHE_SERVICE] No valid targets found in configuration"));
    actionLog(QStringLiteral("CACHE: No valid targets found in configuration"));
    co_return;
  }
  logInfo(QStringLiteral("[CACHE_SERVICE] Found %1 valid targets to warm").arg(targets.size()));
  actionLog(QStringLiteral("CACHE: Found %1 valid targets to warm").arg(targets.size()));

  logInfo(QStringLiteral("[CACHE_SERVICE] Getting fresh EMR window handle via extractEMRInfo"));
  const EMRInfo practice = co_await detectPracticeWindow_();
  // Stays empty when the detection fails, and the targets are then verified without a window.
  std::optional<WindowHandle> window;
  if (practice.isValid) {
    // A handle that was detected but no longer names a window ends the whole warm-up, whereas a
    // failed detection only drops the window context and goes on.
    if (!windows_.isValidWindow(practice.windowHandle)) {
      logError(
          QStringLiteral("[CACHE_SERVICE] Error: Window handle is invalid (window may be closed)"));
      actionLog(QStringLiteral("CACHE: Invalid window handle detected"), -1);
      co_return;
    }
    window = practice.windowHandle;
    // The patient's name stays out of both logs: its length only.
    logInfo(QStringLiteral("[CACHE_SERVICE] Using fresh EMR window handle from extractEMRInfo: %1")
                .arg(practice.windowHandle));
    logInfo(QStringLiteral("[CACHE_SERVICE] Patient name from EMR: %1 characters")
                .arg(practice.patientName.size()));
    // The handle is written in hexadecimal here but in decimal in the application log: 255 there
    // is 0xff here.
    actionLog(QStringLiteral("CACHE: EMR window detected, handle=0x%1, patient=%2 characters")
                  .arg(practice.windowHandle, 0, 16)
                  .arg(practice.patientName.size()));
  } else {
    // The detection's error texts carry no names.
    logWarning(QStringLiteral("[CACHE_SERVICE] Warning: extractEMRInfo failed - ") +
               practice.errorMessage);
    logWarning(
        QStringLiteral("[CACHE_SERVICE] Warming without window context - elements may "
                       "take longer to cache"));
    const QString error =
        practice.errorMessage.isEmpty() ? QStringLiteral("unknown error") : practice.errorMessage;
    actionLog(QStringLiteral("CACHE: EMR window not available - ") + error +
              QStringLiteral(" (warming without window context)"));
  }

  int successes = 0;
  int errors = 0;
  // The loop contains no co_await, so it holds its thread until the last target has been verified.
  for (const AutomationTargetData& target : targets) {
    logInfo(QStringLiteral("[CACHE_SERVICE] Warming target: %1 (%2)")
                .arg(target.id, target.friendlyName));
    try {
      // Inside the try block, so a target whose conversion throws counts as one error and the next
      // one still gets its turn. With five targets, one returning a non-zero code and one
      // throwing, the summary reads success=3, errors=2.
      const TargetInfoRecord record = toTargetInfo(target);
      const int code = automation_.verifyTarget(*record, window);
      if (code == 0) {
        logInfo(QStringLiteral("[CACHE_SERVICE] Successfully warmed target: ") + target.id);
        actionLog(QStringLiteral("CACHE: warmed ") + target.id);
        ++successes;
      } else {
        logWarning(QStringLiteral("[CACHE_SERVICE] Failed to warm target: %1 (error: %2)")
                       .arg(target.id)
                       .arg(code));
        ++errors;
      }
    } catch (...) {
      logError(QStringLiteral("[CACHE_SERVICE] Exception warming target %1: %2")
                   .arg(target.id, describeError(std::current_exception())));
      ++errors;
    }
  }
  const qint64 durationMs = clock_.elapsedMs() - startedAtMs;
  // Set only when the loop has run to its end. No targets, an invalid handle or an exception
  // before this point leave the value of the previous warm-up in place.
  lastWarmDurationMs_ = durationMs;
  logInfo(QStringLiteral("[CACHE_SERVICE] Cache warming completed: %1 successful, %2 errors, "
                         "duration: %3ms")
              .arg(successes)
              .arg(errors)
              .arg(durationMs));
  actionLog(QStringLiteral("CACHE: Completed cache warming - success=%1, errors=%2, durationMs=%3")
                .arg(successes)
                .arg(errors)
                .arg(durationMs),
            0, static_cast<int>(durationMs));
}

// Does not consult warmingInProgress_. A clearing that runs while a warm-up awaits its targets or
// its window comes before the loop, which then fills the cache again.
void AutomationCacheService::clearCache() {
  logInfo(QStringLiteral("[CACHE_SERVICE] Clearing automation element cache"));
  openActionLog();
  actionLog(QStringLiteral("CACHE: Clearing automation element cache"));
  try {
    automation_.clearElementCache();
    logInfo(QStringLiteral("[CACHE_SERVICE] Cache cleared successfully"));
    actionLog(QStringLiteral("CACHE: Cache cleared successfully"));
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(QStringLiteral("[CACHE_SERVICE] Error clearing cache: ") + error);
    actionLog(QStringLiteral("CACHE: Error clearing cache: ") + error, -1);
  }
}

}  // namespace tirva
