/*
 * Reads groups of documentation texts out of a form by field name, either all the standard ones in
 * a fixed order or just the code fields.
 */
#include "app/codes/documentation_fields.h"

#include "app/codes/code_field_entries.h"
#include "app/recording/form/patient_form_data.h"

#include <QStringList>

namespace tirva {

namespace {

// The order here is the order of the pairs that textFieldMap() returns.
const QStringList kTextFields{
    "history",  "findings",    "procedures",      "recommendation",  "diagnosis",  "rezept",
    "icd",      "ebmleistung", "privatleistung",  "therapy",         "ultrasound", "opIndikation",
    "roentgen", "allergies",   "vorderabschnitt", "augenhintergrund"};

}  // namespace

QList<QPair<QString, QString>> textFieldMap(const PatientFormData& form) {
  QList<QPair<QString, QString>> fields;
  for (const QString& key : kTextFields) fields.append({key, form.fieldValue(key)});
  return fields;
}

QMap<QString, QString> initialCodeValues(const PatientFormData& form) {
  // QMap sorts by key, so iteration gives "ebmleistung", "icd", "privatleistung" and not the order
  // of codeCategoryKeys().
  QMap<QString, QString> values;
  for (const QString& key : codeCategoryKeys()) values.insert(key, form.fieldValue(key));
  return values;
}

}  // namespace tirva
