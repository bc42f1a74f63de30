#pragma once

#include "app/config/emr_window_config.h"
#include "app/platform/json.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// Reads the raw automation configuration for patient detection and keeps the parsed targets and
// EMR window for 5 minutes. One per process; a save of the configuration clears its cache.
class AutomationConfigLoader {
public:
  explicit AutomationConfigLoader(Clock& clock);

  // Keeps the configuration path and runs the one-time legacy migration; logs a failure.
  void initialize();

  // The decoded document, read from the file on every call; nothing when the file is missing
  // or unreadable (logged).
  QCoro::Task<std::optional<Json>> loadConfig();
  // Target id to target object; entries that are no object are skipped. Never fails.
  QCoro::Task<Json> loadTargets();
  QCoro::Task<std::optional<EmrWindowConfig>> loadEmrWindow();
  void clearCache();

private:
  bool cacheIsFresh() const;

  Clock& clock_;
  std::optional<Json> cachedTargets_;
  std::optional<EmrWindowConfig> cachedEmrWindow_;
  std::optional<qint64> cacheTimeMs_;
};

}  // namespace tirva
