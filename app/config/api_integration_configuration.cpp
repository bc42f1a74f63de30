/*
 * Turns the practice-system API settings into one JSON text in the preferences and back. The check
 * inside save decodes the stored text by the same route as load, decodeObjectText and then
 * fromJson, so both agree on what counts as readable. toJson writes the keys that fromJson reads,
 * so the two must change together.
 */
#include "app/config/api_integration_configuration.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/config/unreadable_value.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/unreadable_stored_data.h"

namespace tirva {

namespace {

// An exception from Section::fromJson is not caught here. It leaves fromJson as well, so one
// section that throws makes load answer nothing for the whole configuration.
template <typename Section>
std::optional<Section> readSection(const Json& json, const char* key) {
  const Json* section = config_json::find(json, key);
  if (!section || !section->is_object()) return std::nullopt;
  return Section::fromJson(*section);
}

}  // namespace

QCoro::Task<std::optional<ApiIntegrationConfiguration>> ApiIntegrationConfiguration::load(
    PreferencesStore& preferences) {
  const std::optional<QString> stored = co_await preferences.getString(kPreferenceKey);
  if (!stored) co_return std::nullopt;
  try {
    co_return fromJson(config_json::decodeObjectText(stored->toUtf8(),
                                                     QStringLiteral("The stored configuration")));
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(QStringLiteral("ApiIntegrationConfiguration: Error loading configuration: ") + error);
    UnreadableStoredData::report(settingName(kPreferenceKey), error);
    co_return std::nullopt;
  }
}

QCoro::Task<> ApiIntegrationConfiguration::save(PreferencesStore& preferences,
                                                ApiIntegrationConfiguration config) {
  // Must come before setString, while the old text is still in the preference. The callback only
  // answers whether that text decodes; the parsed result is dropped.
  co_await keepUnreadableValue(preferences, kPreferenceKey, [](const QString& stored) {
    try {
      fromJson(config_json::decodeObjectText(stored.toUtf8(),
                                             QStringLiteral("The stored configuration")));
      return true;
    } catch (...) {
      return false;
    }
  });
  co_await preferences.setString(kPreferenceKey, toJsonText(config.toJson()));
  logInfo(QStringLiteral("ApiIntegrationConfiguration: Saved configuration for ") +
          kApiProviders.stored(config.activeProvider));
}

ApiIntegrationConfiguration ApiIntegrationConfiguration::fromJson(const Json& json) {
  // Without "activeProvider" the stored text of t2med is used, so a missing key does not reach the
  // throw below.
  const QString providerText =
      config_json::text(json, "activeProvider", kApiProviders.stored(ApiProvider::t2med));
  const std::optional<ApiProvider> provider = kApiProviders.fromStored(providerText);
  if (!provider) throw ConfigFormatError(QStringLiteral("Invalid ApiProvider: ") + providerText);
  return {.activeProvider = *provider,
          .t2med = readSection<T2medConfiguration>(json, "t2med"),
          .duria = readSection<DuriaConfiguration>(json, "duria")};
}

Json ApiIntegrationConfiguration::toJson() const {
  Json json = {{"activeProvider", kApiProviders.stored(activeProvider)}};
  // A section that is not set leaves its key out, which readSection turns back into nullopt.
  if (t2med) json["t2med"] = t2med->toJson();
  if (duria) json["duria"] = duria->toJson();
  return json;
}

QString toString(ApiProvider provider) {
  return kApiProviders.text(provider);
}

bool ApiIntegrationConfiguration::isConfigured() const {
  // Only the active provider's section counts. A Duria base address made of spaces trims to empty
  // and reads as not configured.
  if (activeProvider == ApiProvider::duria) return duria && !duria->baseUrl.trimmed().isEmpty();
  return t2med.has_value();
}

}  // namespace tirva
