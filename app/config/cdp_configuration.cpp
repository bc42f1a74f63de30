/*
 * Moves the saved browser-record settings between separate preference keys, one in-memory record
 * and a single JSON object. Two of the preferences hold JSON text, and both directions use the
 * same test of whether such a text is readable. Loading reports an unreadable text and goes on
 * without it; restoring first keeps that text and then overwrites the key. The JSON object form is
 * read leniently, with wrong types falling back to empty or default values.
 */
#include "app/config/cdp_configuration.h"

#include "app/config/config_json_fields.h"
#include "app/config/unreadable_value.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/unreadable_stored_data.h"

namespace tirva {

namespace {

// Null stays in the map as a key without a selector, which differs from a key that is not there.
// Values other than texts are kept as their JSON text, so 5 becomes "5". A null pointer or a
// non-object gives an empty map.
QMap<QString, std::optional<QString>> readFieldMappings(const Json* json) {
  QMap<QString, std::optional<QString>> mappings;
  if (!json || !json->is_object()) return mappings;
  for (const auto& [key, value] : json->items()) {
    mappings.insert(
        QString::fromStdString(key),
        value.is_null() ? std::nullopt : std::optional<QString>(config_json::plainText(value)));
  }
  return mappings;
}

Json fieldMappingsJson(const QMap<QString, std::optional<QString>>& mappings) {
  Json json = Json::object();
  for (auto it = mappings.constBegin(); it != mappings.constEnd(); ++it) {
    json[it.key().toStdString()] = it.value() ? Json(*it.value()) : Json(nullptr);
  }
  return json;
}

// Absent, unparsable and non-object texts all give nullopt. Callers that must tell absent from
// unreadable also check whether the text itself was there.
std::optional<Json> decodedObject(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  std::optional<Json> json = parseJson(text->toUtf8());
  if (!json || !json->is_object()) return std::nullopt;
  return json;
}

std::optional<QString> textOrNone(const Json& json, const char* key) {
  const Json* value = config_json::find(json, key);
  return value && value->is_string() ? std::optional<QString>(value->get<QString>()) : std::nullopt;
}

// The key and value are taken by copy so that they live in the coroutine frame across the
// suspension. The store is only referenced and must outlive the task.
QCoro::Task<> writeOrRemove(PreferencesStore& preferences, QString key,
                            std::optional<QString> value) {
  if (value) {
    co_await preferences.setString(key, *value);
  } else {
    co_await preferences.remove(key);
  }
}

}  // namespace

QCoro::Task<std::optional<CdpConfiguration>> CdpConfiguration::load(PreferencesStore& preferences) {
  const std::optional<QString> emrUrl = co_await preferences.getString(kEmrUrlKey);
  const std::optional<QString> mappings = co_await preferences.getString(kFieldMappingsKey);
  const std::optional<QString> presetConfig =
      co_await preferences.getString(kPresetConfigurationKey);
  // Only these three decide whether anything is configured: a stored preset name or separator
  // alone still gives nothing.
  if (!emrUrl && !mappings && !presetConfig) co_return std::nullopt;

  // Held in a named local because readFieldMappings gets a pointer into it.
  const std::optional<Json> mappingsJson = decodedObject(mappings);
  if (mappings && !mappingsJson) reportUnreadable(kFieldMappingsKey);
  CdpConfiguration config;
  config.emrUrl = emrUrl;
  config.fieldMappings = readFieldMappings(mappingsJson ? &*mappingsJson : nullptr);
  config.presetConfiguration = decodedObject(presetConfig);
  // Text that was stored but did not decode is reported; a key that was never stored is not.
  if (presetConfig && !config.presetConfiguration) reportUnreadable(kPresetConfigurationKey);
  config.patientNameSelectors =
      (co_await preferences.getStringList(kPatientNameSelectorsKey)).value_or(QStringList());
  // The fallback is the record's own member default, a single space.
  config.patientNameSeparator = (co_await preferences.getString(kPatientNameSeparatorKey))
                                    .value_or(config.patientNameSeparator);
  config.preset = co_await preferences.getString(kPresetKey);
  co_return config;
}

void CdpConfiguration::reportUnreadable(const QString& key) {
  UnreadableStoredData::report(settingName(key),
                               QStringLiteral("The stored text is no JSON object"));
}

// The predicate is the test load uses, so what gets kept here is exactly what load would report as
// unreadable.
QCoro::Task<> CdpConfiguration::keepUnreadable(PreferencesStore& preferences, QString key) {
  co_await keepUnreadableValue(preferences, std::move(key), [](const QString& stored) {
    return decodedObject(stored).has_value();
  });
}

QCoro::Task<> CdpConfiguration::restore(PreferencesStore& preferences, CdpConfiguration config) {
  // Both calls must come before the writes below, which replace or remove the texts they look at.
  co_await keepUnreadable(preferences, kFieldMappingsKey);
  co_await keepUnreadable(preferences, kPresetConfigurationKey);
  co_await writeOrRemove(preferences, kEmrUrlKey, config.emrUrl);
  // Written even when there are no mappings, as an empty object. A load after a restore therefore
  // finds this key and returns a configuration, even if the URL and the preset configuration are
  // none.
  co_await preferences.setString(kFieldMappingsKey,
                                 toJsonText(fieldMappingsJson(config.fieldMappings)));
  co_await preferences.setStringList(kPatientNameSelectorsKey, config.patientNameSelectors);
  co_await preferences.setString(kPatientNameSeparatorKey, config.patientNameSeparator);
  co_await writeOrRemove(preferences, kPresetKey, config.preset);
  // A named local: GCC 12 destroys a temporary inside a co_await expression twice.
  const std::optional<QString> presetText =
      config.presetConfiguration ? std::optional<QString>(toJsonText(*config.presetConfiguration))
                                 : std::nullopt;
  co_await writeOrRemove(preferences, kPresetConfigurationKey, presetText);
  co_await preferences.remove(kScrapedFieldsKey);
}

CdpConfiguration CdpConfiguration::fromJson(const Json& json) {
  CdpConfiguration config;
  // Input that is no object gives the default record, not an error.
  if (!json.is_object()) return config;
  config.emrUrl = textOrNone(json, "emrUrl");
  config.fieldMappings = readFieldMappings(config_json::find(json, "fieldMappings"));
  if (const Json* selectors = config_json::find(json, "patientNameSelectors");
      selectors && selectors->is_array()) {
    for (const Json& selector : *selectors) {
      // A null selector becomes an empty entry instead of being dropped, so later selectors keep
      // their positions.
      config.patientNameSelectors.append(selector.is_null() ? QString()
                                                            : config_json::plainText(selector));
    }
  }
  // Only a missing, null or non-text separator becomes a space; a stored empty text stays empty.
  config.patientNameSeparator =
      textOrNone(json, "patientNameSeparator").value_or(QStringLiteral(" "));
  config.preset = textOrNone(json, "preset");
  // The object is copied without checking its keys; a value of any other type leaves the preset
  // configuration unset.
  if (const Json* preset = config_json::find(json, "presetConfiguration");
      preset && preset->is_object()) {
    config.presetConfiguration = *preset;
  }
  return config;
}

// Each key is written even when its value is none. Null reads back as none through fromJson, so
// both forms carry the same record.
Json CdpConfiguration::toJson() const {
  auto optionalText = [](const std::optional<QString>& text) {
    return text ? Json(*text) : Json(nullptr);
  };
  return {{"emrUrl", optionalText(emrUrl)},
          {"fieldMappings", fieldMappingsJson(fieldMappings)},
          {"patientNameSelectors", config_json::textListJson(patientNameSelectors)},
          {"patientNameSeparator", patientNameSeparator},
          {"preset", optionalText(preset)},
          {"presetConfiguration", presetConfiguration.value_or(Json(nullptr))}};
}

}  // namespace tirva
