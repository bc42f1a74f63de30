/*
 * Builds the practice window's record from its JSON object, type-checking some keys it then drops,
 * and decides whether the record can be used for detection.
 */
#include "app/config/emr_window_config.h"

#include "app/config/config_json_fields.h"

namespace tirva {

EmrWindowConfig EmrWindowConfig::fromJson(const Json& json) {
  using namespace config_json;
  requireObject(json, QStringLiteral("emrWindow"));
  const EmrWindowConfig defaults;
  EmrWindowConfig config{
      .id = text(json, "id", defaults.id),
      .friendlyName = text(json, "friendlyName", defaults.friendlyName),
      .searchCriteria = text(json, "searchCriteria", defaults.searchCriteria),
      .windowTitle = text(json, "windowTitle", defaults.windowTitle),
      .status = text(json, "status", defaults.status),
  };
  // Checked for their types only; the record does not keep them.
  optionalText(json, "processName");
  integer(json, "hwnd", 0);
  optionalText(json, "recordedAt");
  return config;
}

bool EmrWindowConfig::isValid() const {
  // The comparison is case-sensitive, so "Valid" does not pass. A default record fails too, since
  // its status is "unknown".
  return status == QLatin1String("valid") && !searchCriteria.isEmpty();
}

}  // namespace tirva
