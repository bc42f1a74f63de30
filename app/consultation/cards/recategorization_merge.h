#pragma once

#include "app/platform/base/json.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace tirva {

struct PatientFormData;

// What a re-run of all categories changes in the form.
struct RecategorizationMerge {
  Json updates = Json::object();         // columns for PatientFormService::applyTemplateFields
  QMap<QString, QString> heldForDoctor;  // locked field key -> the answer's text, kept aside
};

// Merges the answer of a re-run for `patientId` into `form`. None when the answer names
// another patient (a "patientID" that is present, not empty and not `patientId`). Only the
// documentation fields the answer carries change (never the transcript; a null value counts as
// absent); a field the doctor locked keeps its text, and the answer's text waits beside it.
// The answer's custom entries are merged into the form's, so entries it lacks (the report
// e-mail, the billing messages) stay.
std::optional<RecategorizationMerge> mergeRecategorization(
    const Json& answer, const QString& patientId, const PatientFormData& form,
    const std::function<bool(const QString& key)>& isLocked);

}  // namespace tirva
