#include "app/config/automation_config_loader.h"

#include "app/config/automation_config_path.h"
#include "app/config/config_file_io.h"
#include "app/config/config_json_fields.h"
#include "app/config/legacy_config_migration.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"

#include <QFile>

namespace tirva {

namespace {

constexpr qint64 kCacheLifetimeMs = 5 * 60 * 1000;

// The section `key` of the document when both are there and the section is not null.
const Json* sectionOf(const std::optional<Json>& document, const char* key) {
  return document ? config_json::find(*document, key) : nullptr;
}

QString friendlyNameOf(const Json& object) {
  const auto name = object.find("friendlyName");
  return name != object.end() && name->is_string() ? name->get<QString>() : QString();
}

}  // namespace

AutomationConfigLoader::AutomationConfigLoader(Clock& clock) : clock_(clock) {}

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
  try {
    const QString path = automationConfigPath();
    if (!QFile::exists(path)) {
      logInfo(QStringLiteral("AutomationConfigLoader: Config file not found: ") +
              QLatin1String(kAutomationConfigFileName));
      co_return std::nullopt;
    }
    Json document = readJsonObjectFile(path);
    logInfo(QStringLiteral("AutomationConfigLoader: Successfully loaded config"));
    co_return document;
  } catch (...) {
    logError(QStringLiteral("AutomationConfigLoader: Error loading config: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<Json> AutomationConfigLoader::loadTargets() {
  if (cachedTargets_ && cacheIsFresh()) {
    logDebug(QStringLiteral("AutomationConfigLoader: Returning cached targets"));
    co_return *cachedTargets_;
  }
  Json targets = Json::object();
  const std::optional<Json> document = co_await loadConfig();
  const Json* section = sectionOf(document, "targets");
  if (section && section->is_object()) {
    for (const auto& [id, target] : section->items()) {
      const QString targetId = QString::fromStdString(id);
      if (!target.is_object()) {
        logWarning(QStringLiteral("AutomationConfigLoader: Error parsing target ") + targetId +
                   QStringLiteral(": not a JSON object"));
        continue;
      }
      targets[id] = target;
      logDebug(QStringLiteral("AutomationConfigLoader: Loaded target: ") + targetId +
               QStringLiteral(" (") + friendlyNameOf(target) + u')');
    }
  }
  cachedTargets_ = targets;
  cacheTimeMs_ = clock_.elapsedMs();
  logInfo(
      QStringLiteral("AutomationConfigLoader: Loaded %1 targets from config").arg(targets.size()));
  co_return targets;
}

QCoro::Task<std::optional<EmrWindowConfig>> AutomationConfigLoader::loadEmrWindow() {
  if (cachedEmrWindow_ && cacheIsFresh()) {
    logDebug(QStringLiteral("AutomationConfigLoader: Returning cached EMR window"));
    co_return cachedEmrWindow_;
  }
  const std::optional<Json> document = co_await loadConfig();
  const Json* section = sectionOf(document, "emrWindow");
  if (!section) {
    cachedEmrWindow_.reset();
    logInfo(QStringLiteral("AutomationConfigLoader: No EMR window config found"));
    co_return std::nullopt;
  }
  try {
    const EmrWindowConfig window = EmrWindowConfig::fromJson(*section);
    cachedEmrWindow_ = window;
    cacheTimeMs_ = clock_.elapsedMs();
    logInfo(QStringLiteral("AutomationConfigLoader: Loaded EMR window: ") + window.friendlyName);
    co_return window;
  } catch (...) {
    logError(QStringLiteral("AutomationConfigLoader: Error parsing EMR window config: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

void AutomationConfigLoader::clearCache() {
  cachedTargets_.reset();
  cachedEmrWindow_.reset();
  cacheTimeMs_.reset();
  logInfo(QStringLiteral("AutomationConfigLoader: Cache cleared"));
}

bool AutomationConfigLoader::cacheIsFresh() const {
  return cacheTimeMs_ && clock_.elapsedMs() - *cacheTimeMs_ < kCacheLifetimeMs;
}

}  // namespace tirva
