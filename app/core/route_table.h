#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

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

// The arguments of "/mfa": a map with "factorId" (required), "factorName" and "allFactors",
// or a bare factor id.
struct MfaRouteArguments {
  struct Factor {
    QString id;
    QString name;
  };
  QString factorId;
  std::optional<QString> factorName;
  std::optional<QList<Factor>> allFactors;
};
std::optional<MfaRouteArguments> parseMfaRouteArguments(const QVariant& arguments);

}  // namespace tirva
