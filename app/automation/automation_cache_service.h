#pragma once

#include "app/detection/emr_info.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tirva {

class AutomationConfigLoader;
class Clock;
class NativeAutomationService;
class WindowUtils;

// Fills the UI automation library's coordinate cache with the points of every usable target
// before a send, and empties it on request. Outcomes go to the log and the action log only.
class AutomationCacheService {
public:
  // `detectPracticeWindow` finds the practice system's window afresh (the patient detection
  // with a forced refresh).
  AutomationCacheService(NativeAutomationService& automation, AutomationConfigLoader& loader,
                         WindowUtils& windows,
                         std::function<QCoro::Task<EMRInfo>()> detectPracticeWindow, Clock& clock);

  // A warm-up requested while one runs is dropped, not queued.
  QCoro::Task<> warmCache();
  void clearCache();

  bool warmingInProgress() const { return warmingInProgress_; }
  std::optional<qint64> lastWarmDurationMs() const { return lastWarmDurationMs_; }

private:
  QCoro::Task<> warmTargets(qint64 startedAtMs);
  // Opens the action log at the application's log path; a failure is ignored.
  void openActionLog();
  void actionLog(const QString& line, int result = 0, int durationMs = 0);

  NativeAutomationService& automation_;
  AutomationConfigLoader& loader_;
  WindowUtils& windows_;
  std::function<QCoro::Task<EMRInfo>()> detectPracticeWindow_;
  Clock& clock_;
  bool warmingInProgress_ = false;
  std::optional<qint64> lastWarmDurationMs_;
};

}  // namespace tirva
