/*
 * Walks the default table rather than the settings map, so a category known only to the map is
 * ignored.
 */
#include "app/transfer/category_targets.h"

#include "app/config/config_json_fields.h"

namespace tirva {

QList<CategoryTarget> readCategoryTargets(
    const Json& settings, const char* mapKey,
    std::span<const std::pair<const char*, const char*>> defaults) {
  const Json* custom = config_json::find(settings, mapKey);
  if (custom) {
    config_json::requireObject(*custom, u'"' + QLatin1String(mapKey) + u'"');
  }
  QList<CategoryTarget> targets;
  for (const auto& [category, defaultTarget] : defaults) {
    // A map that is present replaces the defaults as a whole: a category it leaves out is dropped
    // and does not fall back to its default target.
    if (!custom) {
      targets.append({QLatin1String(category), QLatin1String(defaultTarget)});
    } else if (const Json* entry = config_json::find(*custom, category)) {
      targets.append({QLatin1String(category), config_json::plainText(*entry)});
    }
  }
  return targets;
}

}  // namespace tirva
