/*
 * One table ties each form text to its key, its column and its member, and the functions here walk
 * that table instead of naming members. Reading and setting by key both go through findFormText();
 * a key it does not know belongs to the custom fields. withField() changes a copy, so a form
 * already handed out stays as it was.
 */
#include "app/recording/form/patient_form_data.h"

#include "app/config/config_json_fields.h"

namespace tirva {

namespace {

const QString kCustomFields = QStringLiteral("custom_fields");

PatientFormText text(const char* key, const char* column, QString PatientFormData::*member) {
  return {QString::fromLatin1(key), QString::fromLatin1(column), member};
}

}  // namespace

const std::array<PatientFormText, 19>& patientFormTexts() {
  using F = PatientFormData;
  // An empty column marks a text as not stored: toDatabaseMap(), hasContent() and
  // patientFormColumns() all skip it. The array size must match the rows, since with too few rows
  // the code would still compile and leave entries whose member pointer is null.
  static const std::array<PatientFormText, 19> texts = {
      text("transcript", "transcript", &F::transcript),
      text("temporaryTranscript", "", &F::temporaryTranscript),
      text("history", "history", &F::history),
      text("findings", "findings", &F::findings),
      text("procedures", "procedures", &F::procedures),
      text("recommendation", "recommendation", &F::recommendation),
      text("diagnosis", "diagnosis", &F::diagnosis),
      text("rezept", "rezept", &F::rezept),
      text("icd", "icd", &F::icd),
      text("ebmleistung", "ebmleistung", &F::ebmleistung),
      text("privatleistung", "privatleistung", &F::privatleistung),
      text("therapy", "therapy", &F::therapy),
      text("ultrasound", "ultrasound", &F::ultrasound),
      text("opIndikation", "op_indikation", &F::opIndikation),
      text("roentgen", "roentgen", &F::roentgen),
      text("allergies", "allergies", &F::allergies),
      text("vorderabschnitt", "vorderabschnitt", &F::vorderabschnitt),
      text("augenhintergrund", "augenhintergrund", &F::augenhintergrund),
      text("errorMessage", "", &F::errorMessage),
  };
  return texts;
}

// The pointer leads into the static table, so it stays valid and the caller must not delete it.
const PatientFormText* findFormText(const QString& key) {
  for (const PatientFormText& text : patientFormTexts()) {
    if (text.key == key) return &text;
  }
  return nullptr;
}

const std::shared_ptr<const PatientFormData>& PatientFormData::empty() {
  static const auto form = std::make_shared<const PatientFormData>();
  return form;
}

Json PatientFormData::toDatabaseMap() const {
  Json map = Json::object();
  for (const PatientFormText& text : patientFormTexts()) {
    if (!text.column.isEmpty()) map[text.column.toStdString()] = this->*text.member;
  }
  // Written even when empty, like the texts above, so that removing the last custom field or
  // clearing a text also shows up in the map.
  map[kCustomFields.toStdString()] = customFields;
  return map;
}

bool PatientFormData::hasContent() const {
  for (const PatientFormText& text : patientFormTexts()) {
    if (!text.column.isEmpty() && !(this->*text.member).isEmpty()) return true;
  }
  // A custom key counts even when its value is empty text: withField() with an unknown key and ""
  // makes this true.
  return !customFields.empty();
}

QString PatientFormData::fieldValue(const QString& key) const {
  // Form keys come first, here and in withField(), so a custom field that shares a name such as
  // "icd" is never reached through these two.
  if (const PatientFormText* text = findFormText(key)) return this->*text->member;
  const Json* value = config_json::find(customFields, key.toUtf8().constData());
  return value ? config_json::plainText(*value) : QString();
}

PatientFormData PatientFormData::withField(const QString& key, const QString& value) const {
  PatientFormData next = *this;
  if (const PatientFormText* text = findFormText(key)) {
    next.*text->member = value;
  } else {
    next.customFields[key.toStdString()] = value;
  }
  return next;
}

}  // namespace tirva
