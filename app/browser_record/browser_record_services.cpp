/*
 * Names the two browser-record screens and gives each a factory that builds a new state per call;
 * deps is captured by reference and must outlive the returned list, while reading is copied.
 */
#include "app/browser_record/browser_record_services.h"

#include "app/browser_record/cdp_configuration_screen_state.h"
#include "app/browser_record/cdp_test_screen_state.h"

namespace tirva {

QList<ScreenStateFactory> browserRecordScreenStates(const BrowserRecordDependencies& deps,
                                                    const BrowserPatientReading& reading) {
  return {{QStringLiteral("CdpConfigurationScreen"),
           [&deps](const QVariant&) { return new CdpConfigurationScreenState(deps); }},
          {QStringLiteral("CdpTestScreen"),
           [&deps, reading](const QVariant&) { return new CdpTestScreenState(deps, reading); }}};
}

}  // namespace tirva
