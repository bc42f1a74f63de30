#pragma once

#include "app/platform/base/json.h"
#include "app/recording/form/patient_form_data.h"

#include <QStringList>

namespace tirva {

struct FhirBundleBuild;

// The test documentation: `text` in every named category; "icd" becomes one coded test
// diagnosis (J06.9+G) described by the text, other unknown keys custom categories.
PatientFormData fhirMockFormData(const QStringList& keys, const QString& text);
// "3 resource(s) (Observation x2, Condition x1)", and the billing fields left out.
QString describeFhirBundle(const FhirBundleBuild& build);
// "Family, Given Given *1980-01-01", or "(unnamed patient)".
QString formatFhirPatientName(const Json& patient);

}  // namespace tirva
