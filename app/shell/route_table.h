#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tirva {

// The named routes of the app shell and the screen each one shows.
struct RouteEntry {
  const char* name;
  const char* screen;
};

const QList<RouteEntry>& routeTable();
bool isKnownRoute(const QString& name);

// The screen a route shows with these arguments: the group configuration without arguments
// shows the sequence builder. Empty for an unknown route.
QString screenForRoute(const QString& name, const QVariant& arguments);

}  // namespace tirva
