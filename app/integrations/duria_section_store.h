#pragma once

#include "app/config/duria_configuration.h"

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

struct ApiIntegrationDependencies;

// Loads the stored API-integration configuration (the default one when none is stored), lets
// `change` edit its REST section, stores it and schedules the backup. Store failures propagate.
QCoro::Task<> storeDuriaSection(const ApiIntegrationDependencies& deps,
                                const std::function<void(DuriaConfiguration&)>& change);

}  // namespace tirva
