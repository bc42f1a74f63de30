/*
 * Registers the factories for the API-integration screen and for the home screen's practitioner
 * switcher. Both capture the dependencies by reference, so these must outlive the returned list.
 */
#include "app/integrations/api_integration_services.h"

#include "app/integrations/api_integration_screen_state.h"
#include "app/integrations/duria_practitioner_switcher_state.h"

namespace tirva {

QList<ScreenStateFactory> apiIntegrationScreenStates(const ApiIntegrationDependencies& deps) {
  return {{QStringLiteral("ApiIntegrationScreen"),
           [&deps](const QVariant&) { return new ApiIntegrationScreenState(deps); }},
          {QStringLiteral("DuriaPractitionerSwitcher"),
           [&deps](const QVariant&) { return new DuriaPractitionerSwitcherState(deps); }}};
}

}  // namespace tirva
