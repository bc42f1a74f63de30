#pragma once

#include "app/recording/form/patient_form_data.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tirva {

// The keys, among the sixteen documentation fields, whose text is set and whose key is not an
// active category key; none when no key is active.
QStringList inactiveCategoryFields(const PatientFormData& form, const QSet<QString>& activeKeys);

// A copy of `form` with every documentation field of an inactive category emptied; `form`
// unchanged when no key is active. Transcripts, error message and custom fields stay.
PatientFormData blankInactiveCategories(const PatientFormData& form,
                                        const QSet<QString>& activeKeys);

}  // namespace tirva
