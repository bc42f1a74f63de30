/*
 * Keeps the browser-record settings as members and moves them to and from the preferences store,
 * awaiting one store call after another. Loading fills the members; saving sets them first and
 * then writes the same values out. The preset is only written, with no member to mirror it. For
 * the two settings held as JSON, an absent key leaves the member as it was, while text of the
 * wrong shape replaces it with an empty collection.
 */
#include "app/connectors/browser/cdp_service.h"

#include "app/config/cdp_configuration.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <algorithm>

namespace tirva {

QCoro::Task<> CdpService::loadConfiguration() {
  emrUrl = co_await preferences_.getString(CdpConfiguration::kEmrUrlKey);
  patientNameSelectors =
      co_await preferences_.getStringList(CdpConfiguration::kPatientNameSelectorsKey);
  patientNameSeparator =
      co_await preferences_.getString(CdpConfiguration::kPatientNameSeparatorKey);
  if (const std::optional<QString> stored =
          co_await preferences_.getString(CdpConfiguration::kFieldMappingsKey)) {
    const std::optional<Json> json = parseJson(stored->toUtf8());
    QMap<QString, std::optional<QString>> mappings;
    // Text that is no JSON object is reported and still gives an empty map, so fieldMappings then
    // has a value with no entries.
    if (!json || !json->is_object())
      CdpConfiguration::reportUnreadable(CdpConfiguration::kFieldMappingsKey);
    // A key whose selector is not a string stays in the map without one: {"a": "#x", "b": null}
    // gives two entries, of which the log below counts 1.
    if (json && json->is_object())
      for (const auto& [key, selector] : json->items())
        mappings.insert(QString::fromStdString(key), selector.is_string()
                                                         ? std::optional(selector.get<QString>())
                                                         : std::nullopt);
    fieldMappings = mappings;
  }
  if (const std::optional<QString> stored =
          co_await preferences_.getString(CdpConfiguration::kScrapedFieldsKey)) {
    // Text that is no JSON array gives an empty list without a report, and elements that are not
    // objects are dropped.
    const std::optional<Json> json = parseJson(stored->toUtf8());
    QList<Json> fields;
    if (json && json->is_array())
      for (const Json& field : *json)
        if (field.is_object()) fields << field;
    scrapedFields = fields;
  }
  const auto present = fieldMappings ? std::count_if(fieldMappings->begin(), fieldMappings->end(),
                                                     [](const auto& s) { return s.has_value(); })
                                     : 0;
  logInfo(QStringLiteral("[CDP Service] Configuration loaded:"));
  logInfo(QStringLiteral("  EMR URL: ") + redacted(emrUrl.value_or(QString())));
  logInfo(QStringLiteral("  Field mappings: %1 configured").arg(present));
  logInfo(QStringLiteral("  Scraped fields: %1 available")
              .arg(scrapedFields ? scrapedFields->size() : 0));
}

QCoro::Task<> CdpService::saveConfiguration(std::optional<QString> url,
                                            QMap<QString, std::optional<QString>> mappings,
                                            QList<std::optional<QString>> nameSelectors,
                                            std::optional<QString> separator) {
  QStringList selectors;
  // Each missing selector keeps its slot, so the list's length and order do not change.
  for (const std::optional<QString>& selector : nameSelectors)
    selectors << selector.value_or(QString());
  // The members change before the first write, so they hold the new values even when a write
  // throws.
  emrUrl = url;
  fieldMappings = mappings;
  patientNameSelectors = selectors;
  patientNameSeparator = separator;
  Json stored = Json::object();
  // A mapping without a selector is written as null and not left out, which lets loadConfiguration
  // bring its key back.
  for (auto it = mappings.begin(); it != mappings.end(); ++it)
    stored[it.key().toStdString()] = *it ? Json(**it) : Json(nullptr);
  co_await preferences_.setString(CdpConfiguration::kEmrUrlKey, url.value_or(QString()));
  // Has to come before the next write, which replaces the stored mappings.
  co_await CdpConfiguration::keepUnreadable(preferences_, CdpConfiguration::kFieldMappingsKey);
  co_await preferences_.setString(CdpConfiguration::kFieldMappingsKey, toJsonText(stored));
  co_await preferences_.setStringList(CdpConfiguration::kPatientNameSelectorsKey, selectors);
  co_await preferences_.setString(CdpConfiguration::kPatientNameSeparatorKey,
                                  separator.value_or(QString()));
  logInfo(QStringLiteral("[CDP Service] Configuration saved"));
}

QCoro::Task<> CdpService::saveScrapedFields(QList<Json> fields) {
  scrapedFields = fields;
  // Made an array up front so that an empty list is stored as [] and not as null.
  Json list = Json::array();
  for (const Json& field : fields) list.push_back(field);
  co_await preferences_.setString(CdpConfiguration::kScrapedFieldsKey, toJsonText(list));
  logInfo(QStringLiteral("[CDP Service] Scraped fields saved: %1 fields").arg(fields.size()));
}

QCoro::Task<> CdpService::applyPreset(CdpAutomationConfig config) {
  co_await preferences_.setString(CdpConfiguration::kPresetKey,
                                  config.preset == CDPPreset::libreOsteo
                                      ? QStringLiteral("libre_osteo")
                                      : QStringLiteral("custom"));
  // As with the field mappings, this step belongs before the write that replaces the JSON text.
  co_await CdpConfiguration::keepUnreadable(preferences_,
                                            CdpConfiguration::kPresetConfigurationKey);
  co_await preferences_.setString(CdpConfiguration::kPresetConfigurationKey,
                                  toJsonText(config.toJson()));
}

}  // namespace tirva
