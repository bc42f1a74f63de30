/*
 * Sorts a re-run's answer into column updates and texts held back for the doctor, without changing
 * the form itself. The fixed text columns go first, then the custom entries; both ask the same
 * lock check.
 */
#include "app/consultation/cards/recategorization_merge.h"

#include "app/config/config_json_fields.h"
#include "app/recording/form/patient_form_data.h"
#include "app/recording/form/regenerated_field.h"

namespace tirva {

namespace {

constexpr const char* kCustomFields = "custom_fields";

}  // namespace

std::optional<RecategorizationMerge> mergeRecategorization(
    const Json& answer, const QString& patientId, const PatientFormData& form,
    const std::function<bool(const QString& key)>& isLocked) {
  // An answer that is no object gives an empty merge, while an empty optional is kept for the
  // wrong patient.
  if (!answer.is_object()) return RecategorizationMerge{};
  const QString answered = answeredPatientId(answer);
  if (!answered.isEmpty() && answered != patientId) return std::nullopt;

  RecategorizationMerge merge;
  // Keeps the doctor's text of a locked field; false when the field may take the answer.
  const auto holdBack = [&](const QString& key, const QString& current, const QString& text) {
    if (!isLocked(key)) return false;
    // A locked field whose answer equals the form's text is still skipped, but nothing waits
    // beside it.
    if (text != current) merge.heldForDoctor.insert(key, text);
    return true;
  };
  for (const PatientFormText& field : patientFormTexts()) {
    if (field.column.isEmpty() || field.key == QLatin1String("transcript")) continue;
    const auto value = answer.find(field.column.toStdString());
    if (value == answer.end() || value->is_null()) continue;
    const QString text = config_json::plainText(*value);
    if (holdBack(field.key, form.*field.member, text)) continue;
    merge.updates[field.column.toStdString()] = text;
  }

  const auto custom = answer.find(kCustomFields);
  if (custom == answer.end() || !custom->is_object() || custom->empty()) return merge;
  // Starts from the form's own entries: with {a, b} in the form and {b, c} in the answer, the
  // update holds a, b and c.
  Json merged = form.customFields.is_object() ? form.customFields : Json::object();
  bool changed = false;
  for (const auto& [key, value] : custom->items()) {
    if (value.is_null()) continue;
    const QString name = QString::fromStdString(key);
    if (value.is_string() && holdBack(name, form.fieldValue(name), value.get<QString>())) continue;
    merged[key] = value;
    changed = true;
  }
  // The whole merged object is sent as one column, and only if an entry was taken.
  if (changed) merge.updates[kCustomFields] = std::move(merged);
  return merge;
}

}  // namespace tirva
