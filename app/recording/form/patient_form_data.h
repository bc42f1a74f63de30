#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <array>
#include <memory>

namespace tirva {

// The documentation of one patient: the live transcript, the standard documentation texts,
// the last error to show and the user's custom category fields. An immutable value: writers
// copy it, change the copy and publish the copy (only PatientFormService does so). Two forms
// are the same only when they are one object; there is no value equality.
struct PatientFormData {
  QString transcript;
  QString temporaryTranscript;  // not finalised by the backend yet; never stored
  QString history;
  QString findings;
  QString procedures;
  QString recommendation;
  QString diagnosis;
  QString rezept;
  QString icd;             // a code-list text or free text
  QString ebmleistung;     // a code-list text or free text
  QString privatleistung;  // a code-list text or free text
  QString therapy;
  QString ultrasound;
  QString opIndikation;
  QString roentgen;
  QString allergies;
  QString vorderabschnitt;
  QString augenhintergrund;
  QString errorMessage;                // never stored
  Json customFields = Json::object();  // custom category key -> value (normally text)

  // The one shared empty form.
  static const std::shared_ptr<const PatientFormData>& empty();

  // The columns written to the patient's row, in a fixed order, with "custom_fields".
  Json toDatabaseMap() const;
  // True when any stored text or a custom field is set; the temporary transcript and the
  // error message do not count.
  bool hasContent() const;

  // The text of a standard field, of "errorMessage" or of a custom field ("" when unset).
  QString fieldValue(const QString& key) const;
  // A copy with one field set; a key that is not a standard field or "errorMessage" goes into
  // the custom fields.
  PatientFormData withField(const QString& key, const QString& value) const;
};

// One text of the form: its key in the service, its column in "patients" (empty when it is
// never stored) and where it lives in the value.
struct PatientFormText {
  QString key;
  QString column;
  QString PatientFormData::*member;
};

// The nineteen texts in field order: the eighteen standard field keys from "transcript" to
// "augenhintergrund", then "errorMessage".
const std::array<PatientFormText, 19>& patientFormTexts();

// The text for a standard field key or "errorMessage"; nothing for any other key (a custom field).
const PatientFormText* findFormText(const QString& key);

}  // namespace tirva
