/*
 * Picks one field out of a backend answer and shapes it as a map that
 * PatientFormService::applyTemplateFields can merge. The caller compares answeredPatientId first;
 * regeneratedFieldUpdate then gives a map with a single column, or nothing when the form should
 * stay as it is. A null member counts as missing, an empty text as an answer.
 */
#include "app/recording/form/regenerated_field.h"

#include "app/config/config_json_fields.h"
#include "app/recording/form/patient_form_data.h"

namespace tirva {

namespace {

constexpr const char* kCustomFieldsColumn = "custom_fields";

// The member `name` of `object` when it is there and not null.
const Json* presentMember(const Json& object, const QString& name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name.toStdString());
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

QString answeredPatientId(const Json& answer) {
  const Json* id = presentMember(answer, QStringLiteral("patientID"));
  return id ? config_json::plainText(*id).trimmed() : QString();
}

std::optional<Json> regeneratedFieldUpdate(const QString& key, const Json& answer,
                                           const PatientFormData& form) {
  if (const PatientFormText* text = findFormText(key)) {
    if (text->column.isEmpty() || key == QLatin1String("transcript")) return std::nullopt;
    const Json* value = presentMember(answer, text->column);
    if (!value) value = presentMember(answer, key);
    if (!value) return std::nullopt;
    return Json{{text->column.toStdString(), config_json::plainText(*value)}};
  }
  const Json* value = nullptr;
  if (const Json* custom = presentMember(answer, QString::fromLatin1(kCustomFieldsColumn)))
    value = presentMember(*custom, key);
  if (!value) value = presentMember(answer, key);
  if (!value) return std::nullopt;
  // applyTemplateFields replaces custom_fields whole, so the other texts must travel along: {a:
  // "1", b: "2"} with "3" for b gives {a: "1", b: "3"}.
  Json merged = form.customFields.is_object() ? form.customFields : Json::object();
  merged[key.toStdString()] = value->is_string() ? *value : Json(config_json::plainText(*value));
  return Json{{kCustomFieldsColumn, std::move(merged)}};
}

}  // namespace tirva
