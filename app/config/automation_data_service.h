#pragma once

#include "app/config/setup_data.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationConfigLoader;
class Clock;

// What a save of the automation configuration sets off beyond this service. Their owners fill
// them in at start-up; an empty one is skipped.
struct ConfigSaveFollowUps {
  // The patient detection reloads its window search criteria from the new file.
  std::function<QCoro::Task<>()> reloadWindowCache;
  // The cloud backup of the configuration type "native" is scheduled.
  std::function<void()> scheduleNativeBackup;
};

// Reads and writes "automation_config.json" as SetupData ("[DATA_SERVICE]"). Reads are cached
// for 300 s; every save drops this cache and the loader's, then runs the follow-ups.
class AutomationDataService {
public:
  AutomationDataService(Clock& clock, AutomationConfigLoader& loader,
                        ConfigSaveFollowUps followUps = {});

  // Nothing when the file is missing or cannot be read as SetupData (the failure is logged and
  // the file left as it is). Answers a copy: changing it never changes the cache.
  QCoro::Task<std::optional<SetupData>> loadSetupData();
  // The stored setup a change builds on: an empty one while there is no file yet, nothing when
  // the file exists but cannot be read (a save built on nothing would drop what it holds).
  QCoro::Task<std::optional<SetupData>> loadSetupDataToChange();
  // Replaces the file atomically with the compact UTF-8 document. Answers false, logged, when
  // the folder or the file cannot be written; the previous file and the caches stay then.
  QCoro::Task<bool> saveLocalConfig(SetupData data);

private:
  struct CachedSetup {
    SetupData data;
    qint64 readAtMs;
  };

  QCoro::Task<> runFollowUps();

  Clock& clock_;
  AutomationConfigLoader& loader_;
  ConfigSaveFollowUps followUps_;
  std::optional<CachedSetup> cache_;
};

}  // namespace tirva
