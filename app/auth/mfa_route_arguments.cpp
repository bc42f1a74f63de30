/*
 * Turns the untyped arguments of a route into MfaRouteArguments, or none when they hold no factor
 * id. A bare string becomes the id alone; a map may add a name and a factor list, and problems
 * with those optional parts do not reject the whole.
 */
#include "app/auth/mfa_route_arguments.h"

#include <QVariantMap>

namespace tirva {

namespace {

// A friendly name; a missing, null or empty one is none.
std::optional<QString> nameOf(const QVariant& name) {
  if (!name.isValid() || name.isNull() || name.toString().isEmpty()) return std::nullopt;
  return name.toString();
}

}  // namespace

std::optional<MfaRouteArguments> parseMfaRouteArguments(const QVariant& arguments) {
  if (arguments.typeId() == QMetaType::QString) {
    if (arguments.toString().isEmpty()) return std::nullopt;
    return MfaRouteArguments{arguments.toString(), std::nullopt, std::nullopt};
  }
  if (arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = arguments.toMap();
  const QString factorId = map.value(QStringLiteral("factorId")).toString();
  if (factorId.isEmpty()) return std::nullopt;
  MfaRouteArguments parsed{factorId, std::nullopt, std::nullopt};
  parsed.factorName = nameOf(map.value(QStringLiteral("factorName")));
  const QVariant all = map.value(QStringLiteral("allFactors"));
  // A missing list, or a value of another type, leaves allFactors as none, while an empty list
  // gives a present but empty one.
  if (all.typeId() == QMetaType::QVariantList) {
    QList<MfaRouteArguments::Factor> factors;
    for (const QVariant& item : all.toList()) {
      const QVariantMap factor = item.toMap();
      factors.append({factor.value(QStringLiteral("id")).toString(),
                      nameOf(factor.value(QStringLiteral("name")))});
    }
    parsed.allFactors = factors;
  }
  return parsed;
}

}  // namespace tirva
