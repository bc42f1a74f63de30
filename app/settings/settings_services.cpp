/*
 * Stores the dependencies; the objects they refer to must outlive it.
 */
#include "app/settings/settings_services.h"

namespace tirva {

SettingsServices::SettingsServices(SettingsDependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

}  // namespace tirva
