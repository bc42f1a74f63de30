#pragma once

#include "app/platform/base/json.h"
#include "app/recording/form/patient_form_data.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tirva {

// A user's quick template: a named set of documentation texts (one per field, the three code
// lists, the own categories' texts) that may hold "[[...]]" gaps. Word-processor templates also
// carry the document map of their letter. Like its form, it has no value equality.
struct QuickTemplate {
  QString id;
  QString name;
  std::shared_ptr<const PatientFormData> data = PatientFormData::empty();
  std::optional<Json> docMap;  // only word-processor templates have one

  // A row of "user_schnellvorlagen". Throws ConfigFormatError when "id" or "name" is not a text
  // or "data" is not an object.
  static QuickTemplate fromJson(const Json& row);

  bool isWordTemplate() const { return docMap.has_value(); }
  // The document map as JSON text, as the session's binding keeps it.
  std::optional<QString> docMapText() const;
};

using QuickTemplateList = QList<QuickTemplate>;

// A template's "data" object as a form: every text from its column key (empty when missing or
// null), the code fields in canonical form, "custom_fields" (empty when missing). The live
// texts stay empty.
PatientFormData formFromTemplateData(const Json& data);

// What "data" stores of a form: its database map without the transcript.
Json templateDataOf(const PatientFormData& form);

// A "doc_map" value as it is stored when it reads as a DocMap (strictly); none otherwise, and
// its template then counts as one without a document map.
std::optional<Json> docMapFromJson(const Json& value);

}  // namespace tirva
