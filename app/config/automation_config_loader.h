#pragma once

#include "app/config/automation_target_data.h"
#include "app/config/emr_window_config.h"
#include "app/platform/base/json.h"

#include <QMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// Recorded targets by id.
using AutomationTargets = QMap<QString, AutomationTargetData>;

// Reads the raw automation configuration for patient detection and keeps the parsed targets and
// EMR window for 5 minutes each, every section measured from its own parse. One per process; a
// save of the configuration clears its cache.
class AutomationConfigLoader {
public:
  explicit AutomationConfigLoader(Clock& clock);

  // Keeps the configuration path and runs the one-time legacy migration; logs a failure.
  void initialize();

  // The decoded document, read from the file on every call; nothing when the file is missing
  // or unreadable (logged).
  QCoro::Task<std::optional<Json>> loadConfig();
  // The recorded targets; an entry that is no object or fails to parse is skipped (logged).
  // Without a readable file the map is empty and the next call reads again. Throws
  // ConfigFormatError when "targets" is not an object.
  QCoro::Task<AutomationTargets> loadTargets();
  // The target with this id when its status is "valid", else nothing (logged). Throws as
  // loadTargets does.
  QCoro::Task<std::optional<AutomationTargetData>> getTarget(QString id);
  // The "emrWindow" section; nothing when it or the file is missing or it does not parse.
  QCoro::Task<std::optional<EmrWindowConfig>> loadEmrWindow();
  void clearCache();

private:
  // One parsed section and when it was parsed.
  template <typename T>
  struct SectionCache {
    std::optional<T> value;
    std::optional<qint64> parsedAtMs;
  };

  template <typename T>
  bool isFresh(const SectionCache<T>& cache) const;

  Clock& clock_;
  SectionCache<AutomationTargets> targets_;
  SectionCache<EmrWindowConfig> emrWindow_;
};

// The targets worth warming: status exactly "valid", without the two the detection reads
// ("patient_name", "insurance_type"). Throws as loadTargets does.
QCoro::Task<AutomationTargets> validTargets(AutomationConfigLoader& loader);

}  // namespace tirva
