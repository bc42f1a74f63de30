/*
 * Converts quick templates between their stored JSON and the form the program works with.
 * QuickTemplate::fromJson rejects a row whose id, name or data is unusable, but lets a malformed
 * document map pass as none. formFromTemplateData and templateDataOf are the two directions for
 * the texts themselves.
 */
#include "app/templates/quick_template.h"

#include "app/templates/doc_map.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/recording/form/code_list_text.h"

namespace tirva {

namespace {

bool isCodeField(const QString& key) {
  return key == QLatin1String("icd") || key == QLatin1String("ebmleistung") ||
         key == QLatin1String("privatleistung");
}

}  // namespace

QuickTemplate QuickTemplate::fromJson(const Json& row) {
  config_json::requireObject(row, QStringLiteral("quick template"));
  QuickTemplate quickTemplate;
  quickTemplate.id = config_json::requiredText(row, "id");
  quickTemplate.name = config_json::requiredText(row, "name");
  const Json* data = config_json::find(row, "data");
  if (!data) throw ConfigFormatError(QStringLiteral("quick template: data is missing"));
  config_json::requireObject(*data, QStringLiteral("quick template data"));
  quickTemplate.data = std::make_shared<const PatientFormData>(formFromTemplateData(*data));
  if (const Json* docMap = config_json::find(row, "doc_map"))
    quickTemplate.docMap = docMapFromJson(*docMap);
  return quickTemplate;
}

std::optional<QString> QuickTemplate::docMapText() const {
  if (!docMap) return std::nullopt;
  return QString::fromUtf8(toJsonBytes(*docMap));
}

PatientFormData formFromTemplateData(const Json& data) {
  PatientFormData form;
  for (const PatientFormText& text : patientFormTexts()) {
    // A text without a column has no key in the data, so it keeps its default.
    if (text.column.isEmpty()) continue;
    const Json* value = config_json::find(data, text.column.toUtf8().constData());
    QString content = value ? config_json::plainText(*value) : QString();
    form.*text.member = isCodeField(text.key) ? normalizeCodeField(content) : content;
  }
  const Json* custom = config_json::find(data, "custom_fields");
  // A value that is not an object, null included, is replaced by an empty object, so the form does
  // not take over a list or a plain text here.
  form.customFields = custom && custom->is_object() ? *custom : Json::object();
  return form;
}

Json templateDataOf(const PatientFormData& form) {
  Json data = form.toDatabaseMap();
  data.erase("transcript");
  return data;
}

std::optional<Json> docMapFromJson(const Json& value) {
  // The parse serves only as a check. The stored JSON itself is returned, so keys that DocMap does
  // not read survive and docMapText passes them on.
  if (!DocMap::fromJson(value)) return std::nullopt;
  return value;
}

}  // namespace tirva
