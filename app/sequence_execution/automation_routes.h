#pragma once

#include <QString>

namespace tirva {

class ScreenNavigation;

inline const QString kAutomationSetupRoute = QStringLiteral("/automatisierung/setup");
inline const QString kSequenceBuilderRoute = QStringLiteral("/automatisierung/sequence-builder");

// Opens `route`, removing every screen above the nearest "/home" or "/" route.
void openAboveHome(ScreenNavigation& navigation, const QString& route);
// Closes the current screen when one is below it, else opens `fallback` above home.
void closeOrOpenAboveHome(ScreenNavigation& navigation, const QString& fallback);

}  // namespace tirva
