#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tirva {

// The named routes of the app shell, the screen each one shows and that screen's QML file (empty
// for a page the shell makes in code). The shell's only list of routes.
struct RouteEntry {
  const char* name;
  const char* screen;
  const char* page;
};

const QList<RouteEntry>& routeTable();
bool isKnownRoute(const QString& name);

// The screen a route shows with these arguments: the group configuration without arguments
// shows the sequence builder. Empty for an unknown route.
QString screenForRoute(const QString& name, const QVariant& arguments);
// The QML file of that screen; empty for an unknown route and for a page made in code.
QString pageForRoute(const QString& name, const QVariant& arguments);

}  // namespace tirva
