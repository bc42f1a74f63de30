/*
 * Runs each edit of the stored configuration as one load, change, save and backup sequence; the
 * REST variant only wraps its edit in a function on the whole configuration and passes it on, so
 * both take the same path.
 */
#include "app/integrations/duria_section_store.h"

#include "app/config/api_integration_configuration.h"
#include "app/integrations/api_integration_services.h"

namespace tirva {

QCoro::Task<> storeApiIntegration(const ApiIntegrationDependencies& deps,
                                  std::function<void(ApiIntegrationConfiguration&)> change) {
  const std::optional<ApiIntegrationConfiguration> stored =
      co_await ApiIntegrationConfiguration::load(deps.preferences);
  // With nothing stored the edit starts from provider t2med, so editing the REST section alone
  // does not change the provider.
  ApiIntegrationConfiguration config =
      stored.value_or(ApiIntegrationConfiguration{ApiProvider::t2med, T2medConfiguration{}, {}});
  change(config);
  co_await ApiIntegrationConfiguration::save(deps.preferences, config);
  // A save that throws skips this line.
  deps.scheduleBackup();
}

QCoro::Task<> storeDuriaSection(const ApiIntegrationDependencies& deps,
                                std::function<void(DuriaConfiguration&)> change) {
  std::function<void(ApiIntegrationConfiguration&)> changeSection =
      [change = std::move(change)](ApiIntegrationConfiguration& config) {
        DuriaConfiguration section = config.duria.value_or(DuriaConfiguration{});
        change(section);
        config.duria = section;
      };
  co_await storeApiIntegration(deps, std::move(changeSection));
}

}  // namespace tirva
