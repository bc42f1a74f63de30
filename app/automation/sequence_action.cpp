/*
 * Converts recorded sequence steps between stored JSON and SequenceAction values, and answers
 * questions about a step's parameters. Reading checks the outer shape but leaves the contents of
 * the parameters to the code that uses them later, so a step with an unknown type still loads.
 * Writing mirrors reading, and the list functions keep the stored order.
 */
#include "app/automation/sequence_action.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"

namespace tirva {

SequenceAction SequenceAction::fromJson(const Json& json) {
  config_json::requireObject(json, QStringLiteral("A sequence action"));
  SequenceAction action;
  action.type = config_json::requiredText(json, "type");
  action.targetId = config_json::optionalText(json, "targetId");
  const Json* parameters = config_json::find(json, "parameters");
  // An empty object is accepted, but a missing one is refused rather than replaced by a default.
  if (!parameters || !parameters->is_object()) {
    throw ConfigFormatError(QStringLiteral("\"parameters\" must be an object"));
  }
  action.parameters = *parameters;
  if (const Json* config = config_json::find(json, "preprocessingConfig")) {
    config_json::requireObject(*config, QStringLiteral("\"preprocessingConfig\""));
    action.preprocessingConfig = preprocessingConfigFromJson(*config);
  }
  return action;
}

Json SequenceAction::toJson() const {
  Json json = {{"type", type},
               {"targetId", targetId ? Json(*targetId) : Json(nullptr)},
               {"parameters", parameters}};
  if (preprocessingConfig)
    json["preprocessingConfig"] = preprocessingConfigToJson(*preprocessingConfig);
  return json;
}

bool SequenceAction::hasSkipCondition() const {
  const Json* condition = config_json::find(parameters, "skipIfEmpty");
  return condition && condition->is_string() && !condition->get<QString>().trimmed().isEmpty();
}

std::optional<QString> SequenceAction::skipCondition() const {
  // The check comes first because the const operator[] below has undefined behaviour for a missing
  // key.
  if (!hasSkipCondition()) return std::nullopt;
  return parameters["skipIfEmpty"].get<QString>();
}

bool SequenceAction::isGroupSeparator() const {
  if (type != QLatin1String("delay")) return false;
  const Json* milliseconds = config_json::find(parameters, "milliseconds");
  // The test works on the decimal text: 123 gives "123" and matches, 230 does not, and 23.0 is
  // already refused as a non-integer.
  return milliseconds && milliseconds->is_number_integer() &&
         QString::number(milliseconds->get<qint64>()).endsWith(QLatin1String("23"));
}

QList<SequenceAction> sequenceFromJson(const std::vector<Json>& stored) {
  QList<SequenceAction> actions;
  for (const Json& json : stored) actions.append(SequenceAction::fromJson(json));
  return actions;
}

std::vector<Json> sequenceToJson(const QList<SequenceAction>& actions) {
  std::vector<Json> stored;
  for (const SequenceAction& action : actions) stored.push_back(action.toJson());
  return stored;
}

}  // namespace tirva
