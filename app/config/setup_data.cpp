/*
 * Converts the configuration document to and from JSON. A wrong type in a main section rejects the
 * document, while two optional sections are passed over when they are not objects. Targets,
 * actions and the patient-name section travel as raw JSON, so keys unknown here survive a load and
 * save inside them, but not at the top level.
 */
#include "app/config/setup_data.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/core/local_time_text.h"

namespace tirva {

namespace {

[[noreturn]] void wrongSection(const char* key, const char* expected) {
  throw ConfigFormatError(
      QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

}  // namespace

SetupData SetupData::fromJson(const Json& json) {
  config_json::requireObject(json, QStringLiteral("The configuration"));
  SetupData data;
  // Null counts as absent because `toJson` writes null when there is no window.
  if (const auto it = json.find("emrWindow"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) wrongSection("emrWindow", "an object or null");
    data.emrWindow = *it;
  }
  // Unlike the window, a null is refused here; a missing key leaves the empty object.
  if (const auto it = json.find("targets"); it != json.end()) {
    if (!it->is_object()) wrongSection("targets", "an object");
    data.targets = *it;
  }
  if (const auto it = json.find("sequence"); it != json.end()) {
    if (!it->is_array()) wrongSection("sequence", "a list of objects");
    for (const Json& action : *it) {
      // One entry that is no object refuses the whole document instead of being dropped from the
      // sequence.
      if (!action.is_object()) wrongSection("sequence", "a list of objects");
      data.sequence.push_back(action);
    }
  }
  if (const auto it = json.find("groupExecutionConfig"); it != json.end() && it->is_object()) {
    data.groupExecutionConfig = GroupExecutionConfig::fromJson(*it);
  }
  if (const auto it = json.find("patientNameConfig"); it != json.end() && it->is_object()) {
    // Kept as it is; its fields are not checked at this point.
    data.patientNameConfig = *it;
  }
  data.windowTitlePatternSet = config_json::optionalText(json, "windowTitlePatternSet");
  return data;
}

Json SetupData::toJson(const QDateTime& lastModified) const {
  Json json = {{"version", "2.0"},
               {"lastModified", localIsoTime(lastModified)},
               {"emrWindow", emrWindow.value_or(Json(nullptr))},
               {"targets", targets},
               {"sequence", sequence}};
  // An empty group configuration is not written, so it reads back as absent.
  if (groupExecutionConfig && groupExecutionConfig->holdsAnything()) {
    json["groupExecutionConfig"] = groupExecutionConfig->toJson();
  }
  if (patientNameConfig) json["patientNameConfig"] = *patientNameConfig;
  if (windowTitlePatternSet) json["windowTitlePatternSet"] = *windowTitlePatternSet;
  return json;
}

}  // namespace tirva
