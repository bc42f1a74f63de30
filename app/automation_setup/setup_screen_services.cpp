/*
 * Registers the setup page's state under its screen name; the factory keeps a reference to `deps`,
 * which must outlive it.
 */
#include "app/automation_setup/setup_screen_services.h"

#include "app/automation_setup/setup_screen_state.h"

namespace tirva {

QList<ScreenStateFactory> setupScreenStates(const SetupScreenDependencies& deps) {
  return {{QStringLiteral("SetupScreen"),
           [&deps](const QVariant&) -> ScreenState* { return new SetupScreenState(deps); }}};
}

}  // namespace tirva
