#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace tirva {

struct PatientFormData;

// The sixteen standard documentation texts of a form, keyed by field name, in field order
// from "history" to "augenhintergrund". The transcripts, the error message and the custom
// fields are not among them.
QList<QPair<QString, QString>> textFieldMap(const PatientFormData& form);

// The texts of "icd", "ebmleistung" and "privatleistung" of a form, as the quick-template
// editor starts with them.
QMap<QString, QString> initialCodeValues(const PatientFormData& form);

}  // namespace tirva
