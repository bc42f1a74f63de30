#include "app/auth/mfa_route_arguments.h"

#include <QVariantMap>

namespace tirva {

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
  const QVariant name = map.value(QStringLiteral("factorName"));
  if (name.isValid() && !name.isNull()) parsed.factorName = name.toString();
  const QVariant all = map.value(QStringLiteral("allFactors"));
  if (all.typeId() == QMetaType::QVariantList) {
    QList<MfaRouteArguments::Factor> factors;
    for (const QVariant& item : all.toList()) {
      const QVariantMap factor = item.toMap();
      factors.append({factor.value(QStringLiteral("id")).toString(),
                      factor.value(QStringLiteral("name")).toString()});
    }
    parsed.allFactors = factors;
  }
  return parsed;
}

}  // namespace tirva
