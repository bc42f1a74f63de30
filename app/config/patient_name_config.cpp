/*
 * Reads the patient-name section, refusing a value that is not an object; a default-constructed
 * record supplies the fallback separator, one space.
 */
#include "app/config/patient_name_config.h"

#include "app/config/config_json_fields.h"

namespace tirva {

PatientNameConfig PatientNameConfig::fromJson(const Json& json) {
  using namespace config_json;
  requireObject(json, QStringLiteral("patientNameConfig"));
  const PatientNameConfig defaults;
  return {.targetIds = textList(json, "targetIds"),
          .concatenationString = text(json, "concatenationString", defaults.concatenationString)};
}

}  // namespace tirva
