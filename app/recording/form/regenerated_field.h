#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>

namespace tirva {

struct PatientFormData;

// The "patientID" a backend answer names, as text; "" when it is absent or null.
QString answeredPatientId(const Json& answer);

// What the re-run of the one category `key` changes in `form`, as columns for
// PatientFormService::applyTemplateFields: {column: text} for a standard field ("op_indikation"
// for "opIndikation"), else {"custom_fields": the form's custom fields with `key` replaced},
// taking the key from the answer's "custom_fields" or from its top level. Nothing else the
// answer carries is taken. None when the answer holds no such field (a null counts as none).
std::optional<Json> regeneratedFieldUpdate(const QString& key, const Json& answer,
                                           const PatientFormData& form);

}  // namespace tirva
