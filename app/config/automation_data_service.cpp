#include "app/config/automation_data_service.h"

#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/config_file_io.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/unreadable_stored_data.h"

#include <QFile>

namespace tirva {

namespace {

constexpr qint64 kSetupCacheLifetimeMs = 300 * 1000;

bool readableSetupFile(const QString& path) {
  try {
    SetupData::fromJson(readJsonObjectFile(path));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

AutomationDataService::AutomationDataService(Clock& clock, AutomationConfigLoader& loader,
                                             ConfigSaveFollowUps followUps)
    : clock_(clock), loader_(loader), followUps_(std::move(followUps)) {}

QCoro::Task<std::optional<SetupData>> AutomationDataService::loadSetupData() {
  if (cache_) {
    const qint64 ageMs = clock_.elapsedMs() - cache_->readAtMs;
    if (ageMs < kSetupCacheLifetimeMs) {
      logDebug(
          QStringLiteral("[CACHE HIT] Returning cached SetupData (age: %1s)").arg(ageMs / 1000));
      // A copy made here: QCoro moves from an lvalue of another type handed to co_return.
      co_return std::optional<SetupData>(cache_->data);
    }
  }
  QString path;
  try {
    path = automationConfigPath();
    if (!QFile::exists(path)) co_return std::nullopt;
    SetupData data = SetupData::fromJson(readJsonObjectFile(path));
    cache_ = CachedSetup{data, clock_.elapsedMs()};
    logDebug(QStringLiteral("[CACHE UPDATE] SetupData cached at ") +
             readableLocalTime(clock_.now()));
    co_return data;
  } catch (...) {
    // Reported, never repaired: the file stays as it is until the user saves a new setup.
    const QString error = describeError(std::current_exception());
    logWarning(QStringLiteral("[DATA_SERVICE] Could not read local config: ") + error);
    if (!path.isEmpty()) UnreadableStoredData::report(path, error);
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<SetupData>> AutomationDataService::loadSetupDataToChange() {
  std::optional<SetupData> stored = co_await loadSetupData();
  if (!stored && !automationConfigFileExists()) stored.emplace();
  co_return stored;
}

QCoro::Task<bool> AutomationDataService::saveLocalConfig(SetupData data) {
  try {
    ensureConfigDirectory();
    const QString path = automationConfigPath();
    // A file that cannot be read is replaced only by the user's own choice, and its bytes
    // are kept beside it first.
    if (QFile::exists(path) && !readableSetupFile(path) && keepUnreadableCopy(path).isEmpty())
      throw StorageError(QStringLiteral("Cannot keep a copy of the unreadable ") + path);
    writeFileAtomically(path, toJsonBytes(data.toJson(clock_.now())));
  } catch (...) {
    logError(QStringLiteral("[DATA_SERVICE] Failed to save local config: ") +
             describeError(std::current_exception()));
    co_return false;
  }
  logInfo(QStringLiteral("[DATA_SERVICE] Local config file saved successfully"));
  cache_.reset();
  logInfo(QStringLiteral("[CACHE CLEAR] Cache invalidated after save"));
  loader_.clearCache();
  logInfo(QStringLiteral(
      "[DATA_SERVICE] AutomationConfigLoader cache cleared after saving configuration"));
  co_await runFollowUps();
  co_return true;
}

QCoro::Task<> AutomationDataService::runFollowUps() {
  if (followUps_.reloadWindowCache) {
    try {
      co_await followUps_.reloadWindowCache();
      logInfo(QStringLiteral(
          "[DATA_SERVICE] PatientValidator window cache reloaded after saving configuration"));
    } catch (...) {
      // The file is saved; a detection that could not reload reads it on its next use.
      logWarning(QStringLiteral("[DATA_SERVICE] PatientValidator window cache reload failed: ") +
                 describeError(std::current_exception()));
    }
  }
  if (followUps_.scheduleNativeBackup) followUps_.scheduleNativeBackup();
}

}  // namespace tirva
