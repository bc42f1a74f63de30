#include "app/browser_record/browser_record_services.h"

#include "app/browser_record/cdp_configuration_screen_state.h"

namespace tirva {

QList<ScreenStateFactory> browserRecordScreenStates(const BrowserRecordDependencies& deps) {
  return {{QStringLiteral("CdpConfigurationScreen"),
           [&deps](const QVariant&) { return new CdpConfigurationScreenState(deps); }}};
}

}  // namespace tirva
