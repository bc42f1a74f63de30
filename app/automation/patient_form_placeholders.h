#pragma once

#include "app/automation/paste_text.h"
#include "app/automation/placeholder_map.h"
#include "app/recording/form/patient_form_data.h"

namespace tirva {

// Turns a patient's documentation into the placeholder map of the automation engine.
struct PatientFormDataAdapter {
  // The eighteen standard texts from "transcript" to "augenhintergrund", in field order, each
  // through preparePasteText with `gender`; the error message and the custom fields are not
  // placeholders. Logs lengths and shape of the code and main texts, never their content.
  static PlaceholderMap toPlaceholders(const PatientFormData& form,
                                       std::optional<PatientGender> gender);
};

// The built-in sample patient of test runs and previews (an ENT consultation).
const PatientFormData& samplePatientForm();

// The sample patient's placeholders, without a gender.
PlaceholderMap samplePlaceholders();

}  // namespace tirva
