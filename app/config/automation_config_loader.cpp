/*
 * Reads the automation configuration file and answers its targets and its EMR window as parsed
 * values. loadTargets and loadEmrWindow first look at their own cache entry and otherwise go
 * through loadConfig, which reads the whole file again, so filling one entry does not fill the
 * other. getTarget and validTargets filter what loadTargets answers. File errors end in loadConfig
 * as an empty answer, while a "targets" section of the wrong type throws through to the caller.
 */
#include "app/config/automation_config_loader.h"

#include "app/config/automation_config_path.h"
#include "app/config/config_file_io.h"
#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/config/legacy_config_migration.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/unreadable_stored_data.h"

#include <QFile>

namespace tirva {

namespace {

constexpr qint64 kCacheLifetimeMs = 5 * 60 * 1000;

// The section `key` of the document when both are there and the section is not null.
const Json* sectionOf(const std::optional<Json>& document, const char* key) {
  return document ? config_json::find(*document, key) : nullptr;
}

}  // namespace

AutomationConfigLoader::AutomationConfigLoader(Clock& clock) : clock_(clock) {}

// The path is computed first, so when that fails the migration is not attempted. No exception
// leaves this method, so start-up goes on without a configuration.
void AutomationConfigLoader::initialize() {
  try {
    initConfigPath();
    migrateLegacyConfig();
  } catch (...) {
    logError(QStringLiteral("AutomationConfigLoader: Config init failed: ") +
             describeError(std::current_exception()));
  }
}

QCoro::Task<std::optional<Json>> AutomationConfigLoader::loadConfig() {
  // Declared outside the try so that the handler can tell the failures apart: an empty path means
  // that the path itself could not be computed, and there is no file to report.
  QString path;
  try {
    path = automationConfigPath();
    if (!QFile::exists(path)) {
      logInfo(QStringLiteral("AutomationConfigLoader: Config file not found: ") +
              QLatin1String(kAutomationConfigFileName));
      co_return std::nullopt;
    }
    Json document = readJsonObjectFile(path);
    logInfo(QStringLiteral("AutomationConfigLoader: Successfully loaded config"));
    co_return document;
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(QStringLiteral("AutomationConfigLoader: Error loading config: ") + error);
    // Nothing is repaired or replaced here: the user is told, and the file stays as it is.
    if (!path.isEmpty()) UnreadableStoredData::report(path, error);
    co_return std::nullopt;
  }
}

QCoro::Task<AutomationTargets> AutomationConfigLoader::loadTargets() {
  // Both checks are needed, because a failed load leaves an empty map here without a new parse
  // time.
  if (targets_.value && isFresh(targets_)) {
    logDebug(QStringLiteral("AutomationConfigLoader: Returning cached targets"));
    AutomationTargets cached = *targets_.value;  // co_return would move from the cache
    co_return cached;
  }
  const std::optional<Json> document = co_await loadConfig();
  if (!document) {
    // Not stamped: a file that appears is read at the next call.
    targets_.value = AutomationTargets();
    co_return AutomationTargets();
  }
  const Json* section = sectionOf(document, "targets");
  // Outside the try of the loop, so this exception reaches the caller, and nothing has been put in
  // the cache by then.
  if (section) config_json::requireObject(*section, QStringLiteral("\"targets\""));
  const Json noTargets = Json::object();
  AutomationTargets targets;
  // Both arms are const lvalues, so the choice copies nothing; noTargets is a named local so that
  // it outlives the loop. A missing section gives no rounds, and the empty map is cached like any
  // other result.
  for (const auto& [id, entry] : (section ? *section : noTargets).items()) {
    const QString targetId = QString::fromStdString(id);
    try {
      const AutomationTargetData target = AutomationTargetData::fromJson(targetId, entry);
      targets.insert(targetId, target);
      logDebug(QStringLiteral("AutomationConfigLoader: Loaded target: ") + targetId +
               QStringLiteral(" (") + target.friendlyName + u')');
    } catch (const ConfigFormatError& error) {
      // Only a ConfigFormatError costs just its own entry; any other exception ends the load.
      logWarning(QStringLiteral("AutomationConfigLoader: Error parsing target ") + targetId +
                 QStringLiteral(": ") + error.message());
    }
  }
  // Stamped after parsing, with value and time replaced together. The cache takes its own copy, so
  // the co_return below may move from the local map.
  targets_ = {targets, clock_.elapsedMs()};
  logInfo(
      QStringLiteral("AutomationConfigLoader: Loaded %1 targets from config").arg(targets.size()));
  co_return targets;
}

QCoro::Task<std::optional<AutomationTargetData>> AutomationConfigLoader::getTarget(QString id) {
  // A held copy of the map, so the iterator stays valid whatever happens to the cache.
  const AutomationTargets targets = co_await loadTargets();
  const auto found = targets.constFind(id);
  if (found == targets.constEnd()) {
    logInfo(QStringLiteral("AutomationConfigLoader: Target not found: ") + id);
    co_return std::nullopt;
  }
  if (!found->isValid()) {
    logInfo(QStringLiteral("AutomationConfigLoader: Target is not valid: ") + id +
            QStringLiteral(" (status: ") + found->status + u')');
    co_return std::nullopt;
  }
  co_return *found;
}

QCoro::Task<std::optional<EmrWindowConfig>> AutomationConfigLoader::loadEmrWindow() {
  if (emrWindow_.value && isFresh(emrWindow_)) {
    logDebug(QStringLiteral("AutomationConfigLoader: Returning cached EMR window"));
    std::optional<EmrWindowConfig> cached = emrWindow_.value;  // co_return would move from it
    co_return cached;
  }
  // The expired window is dropped before the file is read, so a failure below cannot leave it
  // behind. A missing or malformed section is not cached either, and the next call reads the file
  // again.
  emrWindow_.value.reset();
  const std::optional<Json> document = co_await loadConfig();
  const Json* section = sectionOf(document, "emrWindow");
  if (!section) {
    // Logged only when the document was read; without one, loadConfig has already logged the
    // reason.
    if (document) logInfo(QStringLiteral("AutomationConfigLoader: No EMR window config found"));
    co_return std::nullopt;
  }
  try {
    const EmrWindowConfig window = EmrWindowConfig::fromJson(*section);
    emrWindow_ = {window, clock_.elapsedMs()};
    logInfo(QStringLiteral("AutomationConfigLoader: Loaded EMR window: ") + window.friendlyName);
    co_return window;
  } catch (...) {
    logError(QStringLiteral("AutomationConfigLoader: Error parsing EMR window config: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

void AutomationConfigLoader::clearCache() {
  targets_ = {};
  emrWindow_ = {};
  logInfo(QStringLiteral("AutomationConfigLoader: Cache cleared"));
}

template <typename T>
bool AutomationConfigLoader::isFresh(const SectionCache<T>& cache) const {
  // A section without a parse time is not fresh. The limit is exclusive: a section parsed at 10000
  // ms is served up to 309999 ms and read again from 310000 ms.
  return cache.parsedAtMs && clock_.elapsedMs() - *cache.parsedAtMs < kCacheLifetimeMs;
}

QCoro::Task<AutomationTargets> validTargets(AutomationConfigLoader& loader) {
  static const QList<QString> kDetectionTargets = {QStringLiteral("patient_name"),
                                                   QStringLiteral("insurance_type")};
  // This map is the caller's own copy, so removing entries leaves the loader's cache whole and
  // getTarget still finds the two detection targets.
  AutomationTargets targets = co_await loader.loadTargets();
  targets.removeIf([](const auto& entry) {
    return !entry.value().isValid() || kDetectionTargets.contains(entry.key());
  });
  logInfo(QStringLiteral("AutomationConfigLoader: Found %1 valid targets (excluded %2 targets)")
              .arg(targets.size())
              .arg(kDetectionTargets.size()));
  co_return targets;
}

}  // namespace tirva
