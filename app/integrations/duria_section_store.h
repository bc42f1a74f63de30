#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/config/duria_configuration.h"

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

struct ApiIntegrationDependencies;

// Loads the stored API-integration configuration (the default one when none is stored) right
// before it writes, lets `change` edit it, stores it and schedules the backup, so that what
// another step stored meanwhile stays. Store failures propagate.
QCoro::Task<> storeApiIntegration(const ApiIntegrationDependencies& deps,
                                  std::function<void(ApiIntegrationConfiguration&)> change);
// The same for its REST section.
QCoro::Task<> storeDuriaSection(const ApiIntegrationDependencies& deps,
                                std::function<void(DuriaConfiguration&)> change);

}  // namespace tirva
