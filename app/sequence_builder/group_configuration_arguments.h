#pragma once

#include "app/config/group_execution_config.h"

#include <QMetaType>

#include <functional>
#include <optional>

namespace tirva {

// The route "/automatisierung/group-configuration" takes a map with "sequence" (the actions in
// their stored JSON form, a list) and "onConfigurationComplete" (this completion), which the
// group configuration screen calls with the configuration it settled on, or none.
struct GroupConfigurationCompletion {
  std::function<void(std::optional<GroupExecutionConfig>)> complete;
};

}  // namespace tirva

Q_DECLARE_METATYPE(tirva::GroupConfigurationCompletion)
