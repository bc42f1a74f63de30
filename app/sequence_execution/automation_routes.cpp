/*
 * Opens a screen directly above home by removing routes until the predicate meets "/home" or "/";
 * closing falls back to this when pop() returns false.
 */
#include "app/sequence_execution/automation_routes.h"

#include "app/ui/screen_navigation.h"

namespace tirva {

void openAboveHome(ScreenNavigation& navigation, const QString& route) {
  navigation.pushRemovingWhile(route, {}, [](const Route& above) {
    return above.name != QLatin1String("/home") && above.name != QLatin1String("/");
  });
}

void closeOrOpenAboveHome(ScreenNavigation& navigation, const QString& fallback) {
  if (!navigation.pop()) openAboveHome(navigation, fallback);
}

}  // namespace tirva
