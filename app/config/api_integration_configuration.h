#pragma once

#include "app/config/duria_configuration.h"
#include "app/config/t2med_configuration.h"
#include "app/core/enum_table.h"
#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

enum class ApiProvider { t2med, duria };
inline constexpr EnumTable<ApiProvider, 2> kApiProviders{
    "ApiProvider",
    {{{ApiProvider::t2med, "t2med", "t2med"}, {ApiProvider::duria, "duria", "duria"}}}};

// The practice-system API settings, JSON text in the preference "api_integration_configuration".
struct ApiIntegrationConfiguration {
  static inline const QString kPreferenceKey = QStringLiteral("api_integration_configuration");

  ApiProvider activeProvider = ApiProvider::t2med;
  std::optional<T2medConfiguration> t2med;
  std::optional<DuriaConfiguration> duria;

  // Nothing when the preference is absent or unreadable (logged).
  static QCoro::Task<std::optional<ApiIntegrationConfiguration>> load(
      PreferencesStore& preferences);
  // Store failures propagate to the caller, who also schedules the backup.
  static QCoro::Task<> save(PreferencesStore& preferences, ApiIntegrationConfiguration config);

  // A provider text that names no provider throws ConfigFormatError "Invalid ApiProvider: <text>";
  // a section that is no object reads as none.
  static ApiIntegrationConfiguration fromJson(const Json& json);
  Json toJson() const;
  auto fields() const {
    return std::tuple(field(u"activeProvider", activeProvider,
                            [](ApiProvider provider) { return kApiProviders.stored(provider); }),
                      field(u"t2med", t2med, printPresence), field(u"duria", duria, printPresence));
  }
  friend size_t qHash(const ApiIntegrationConfiguration& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"ApiIntegrationConfiguration", *this); }

  // The active provider can be sent to: Duria with a base address, T2Med with its section.
  bool isConfigured() const;

  bool operator==(const ApiIntegrationConfiguration&) const = default;
};

QString toString(ApiProvider provider);

}  // namespace tirva
