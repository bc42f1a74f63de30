/*
 * Converts between a form's database map, where custom fields sit in a nested object, and the flat
 * key-to-text map a template is applied from. Reading flattens the nested object; writing splits
 * the texts again, and only the caller's set of custom keys tells the two kinds apart. The
 * functions keep no state apart from a table of standard fields built once.
 */
#include "app/templates/template_texts.h"

#include "app/config/config_json_fields.h"
#include "app/documentation/category_configuration.h"
#include "app/recording/form/patient_form_service.h"

namespace tirva {

namespace {

const char* const kCustomFields = "custom_fields";

bool isLiveOrCustomKey(const std::string& key) {
  return key == "transcript" || key == "temporaryTranscript" || key == kCustomFields;
}

// The sixteen standard documentation fields: form key and database map key.
const QList<std::pair<QString, std::string>>& standardFieldKeys() {
  static const QList<std::pair<QString, std::string>> keys = [] {
    QList<std::pair<QString, std::string>> list;
    for (const PatientFormText& text : patientFormTexts()) {
      // Without a column there is no database key to erase, and leaving the transcript out of the
      // table means dropFieldsWithoutCategory never removes it.
      if (text.column.isEmpty() || text.key == QLatin1String("transcript")) continue;
      list.append({text.key, text.column.toStdString()});
    }
    return list;
  }();
  return keys;
}

}  // namespace

Json templateSourceTexts(const Json& templateMap) {
  Json texts = Json::object();
  if (!templateMap.is_object()) return texts;
  for (const auto& [key, value] : templateMap.items()) {
    if (isLiveOrCustomKey(key) || !value.is_string() || value.get_ref<const std::string&>().empty())
      continue;
    texts[key] = value;
  }
  const auto custom = templateMap.find(kCustomFields);
  if (custom != templateMap.end() && custom->is_object()) {
    for (const auto& [key, value] : custom->items()) {
      // Custom fields come second, so one that shares its key with a column replaces that column's
      // text.
      if (value.is_string() && !value.get_ref<const std::string&>().empty()) texts[key] = value;
    }
  }
  return texts;
}

Json dropFieldsWithoutCategory(Json templateMap, const QSet<QString>& categoryKeys) {
  if (categoryKeys.isEmpty() || !templateMap.is_object()) return templateMap;
  for (const auto& [formKey, column] : standardFieldKeys()) {
    // Categories are named by form key while the map is keyed by column, so the check and the
    // erase use different names.
    if (!categoryKeys.contains(formKey)) templateMap.erase(column);
  }
  return templateMap;
}

QSet<QString> categoryKeysOf(const QList<CategoryConfiguration>& categories) {
  QSet<QString> keys;
  for (const CategoryConfiguration& category : categories) keys.insert(category.categoryKey);
  return keys;
}

QString presentText(const Json& databaseMap, const QString& key) {
  const std::string name = key.toStdString();
  // A column that exists decides even if its text is empty; the custom field is looked up only
  // when the column is missing.
  if (databaseMap.is_object() && name != kCustomFields && databaseMap.contains(name))
    return config_json::plainText(databaseMap.at(name));
  const auto custom = databaseMap.find(kCustomFields);
  if (custom == databaseMap.end() || !custom->is_object() || !custom->contains(name)) return {};
  return config_json::plainText(custom->at(name));
}

void splitTemplateFieldUpdates(const Json& currentCustomFields, const Json& texts,
                               const QStringList& keysToClear, PatientFormService& formService,
                               const QSet<QString>& templateCustomKeys) {
  Json updates = Json::object();
  // The custom fields are handed over as one object, so this starts from a copy of the current
  // ones; otherwise those the template does not mention would be missing from it.
  Json custom = currentCustomFields.is_object() ? currentCustomFields : Json::object();
  bool customFieldsTouched = false;
  for (const auto& [key, value] : texts.items()) {
    if (templateCustomKeys.contains(QString::fromStdString(key))) {
      custom[key] = value;
      customFieldsTouched = true;
    } else {
      updates[key] = value;
    }
  }
  for (const QString& key : keysToClear) {
    const std::string name = key.toStdString();
    // Clearing runs after the texts, so a key in both ends up empty. Presence in the custom object
    // decides where the empty text goes; any other key is treated as a column.
    if (custom.contains(name)) {
      custom[name] = "";
      customFieldsTouched = true;
    } else {
      updates[name] = "";
    }
  }
  if (customFieldsTouched) updates[kCustomFields] = custom;
  if (!updates.empty()) formService.applyTemplateFields(updates);
}

}  // namespace tirva
