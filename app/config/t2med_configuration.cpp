/*
 * Converts the section between JSON and the record, taking each fallback from a
 * default-constructed record so that the defaults stand in the struct alone. The description mode
 * passes through `kIcdDescriptionModes` in both directions.
 */
#include "app/config/t2med_configuration.h"

#include "app/config/config_json_fields.h"

namespace tirva {

T2medConfiguration T2medConfiguration::fromJson(const Json& json) {
  using namespace config_json;
  const T2medConfiguration defaults;
  // The mode is read in two steps: first as text, then by a table lookup. A text the table does
  // not know, such as "short", gives no entry and falls back to `both`.
  const QString mode =
      text(json, "icdDescriptionMode", kIcdDescriptionModes.stored(defaults.icdDescriptionMode));
  return {.prettyPrint = boolean(json, "prettyPrint", defaults.prettyPrint),
          .treatWarningAsError = boolean(json, "treatWarningAsError", defaults.treatWarningAsError),
          .icdDescriptionMode =
              kIcdDescriptionModes.fromStored(mode).value_or(defaults.icdDescriptionMode),
          .ebmKuerzel = text(json, "ebmKuerzel", defaults.ebmKuerzel),
          .privatKuerzel = text(json, "privatKuerzel", defaults.privatKuerzel)};
}

Json T2medConfiguration::toJson() const {
  return {{"prettyPrint", prettyPrint},
          {"treatWarningAsError", treatWarningAsError},
          {"icdDescriptionMode", kIcdDescriptionModes.stored(icdDescriptionMode)},
          {"ebmKuerzel", ebmKuerzel},
          {"privatKuerzel", privatKuerzel}};
}

QString toString(IcdDescriptionMode mode) {
  return kIcdDescriptionModes.text(mode);
}

}  // namespace tirva
