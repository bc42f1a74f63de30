#pragma once

#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_data.h"

#include <QString>

// Before an export the billing lists that do not apply to the patient's insurance go.
namespace tirva {

// "GKV": the private billing list emptied. "Privat": the EBM list emptied and the ICD codes that
// only an EBM item brought in dropped (filterPrivateBillingCodes). Any other type: unchanged.
PatientFormData applyInsuranceBillingFilter(const PatientFormData& form,
                                            const QString& insuranceType,
                                            const IcdProvenanceMap& provenance);

// For a "Privat" patient with a non-empty provenance map: the ICD list without the entries whose
// trimmed code has an "ebm:" rule. The text comes back unchanged when nothing is dropped (or it
// holds no code list); otherwise it is the canonical code-list text of the rest.
QString filterPrivateBillingCodes(const QString& icd, const IcdProvenanceMap& provenance,
                                  const QString& insuranceType);

}  // namespace tirva
