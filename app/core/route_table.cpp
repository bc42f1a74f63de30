/*
 * Resolves route names to screen names through one fixed table and turns the loosely typed
 * arguments of the second-factor route into a struct. The lookup compares whole names, and the
 * test for a known route is built on it, so the two agree on which names exist.
 */
#include "app/core/route_table.h"

#include <QVariantMap>

namespace tirva {

const QList<RouteEntry>& routeTable() {
  // Built on the first call and shared afterwards, so callers may keep the reference.
  static const QList<RouteEntry> table = {
      {"/", "AuthGate"},
      {"/login", "LoginScreen"},
      {"/register", "RegistrationScreen"},
      {"/forgot-password", "PasswordResetScreen"},
      {"/home", "PatientListScreen"},
      {"/mfa-setup", "MfaManageScreen"},
      {"/mfa", "MfaVerifyScreen"},
      {"/settings", "SettingsScreen"},
      {"/settings/hotkeys", "HotkeySettingsScreen"},
      {"/settings/textbausteine", "TextBlocksScreen"},
      {"/settings/abrechnung", "BillingLinkagesScreen"},
      {"/settings/icd-register", "IcdRegisterScreen"},
      {"/profile", "FindingsCategoriesScreen"},
      {"/automatisierung", "AutomationModesScreen"},
      {"/automatisierung/setup", "SetupScreen"},
      {"/automatisierung/sequence-builder", "SequenceBuilderScreen"},
      {"/automatisierung/group-configuration", "GroupConfigurationScreen"},
      {"/automatisierung/execution", "SequenceExecutionScreen"},
      {"/cdp/configuration", "CdpConfigurationScreen"},
      {"/cdp/test", "CdpTestScreen"},
      {"/gdt/configuration", "GDTConfigurationScreen"},
      {"/file-transfer/configuration", "FileTransferConfigurationScreen"},
      {"/api-integrations/configuration", "ApiIntegrationScreen"},
      {"/word-com/configuration", "WordComConfigurationScreen"},
  };
  return table;
}

bool isKnownRoute(const QString& name) {
  // Empty arguments are enough here: the group configuration then resolves to the sequence
  // builder, which is not empty either.
  return !screenForRoute(name, QVariant()).isEmpty();
}

QString screenForRoute(const QString& name, const QVariant& arguments) {
  // Has to run before the table scan, which would pick GroupConfigurationScreen whatever the
  // arguments. Only the type is tested, so an empty map still opens the group configuration.
  if (name == QLatin1String("/automatisierung/group-configuration") &&
      arguments.typeId() != QMetaType::QVariantMap) {
    return QStringLiteral("SequenceBuilderScreen");
  }
  for (const RouteEntry& entry : routeTable()) {
    if (name == QLatin1String(entry.name)) return QString::fromLatin1(entry.screen);
  }
  return {};
}

std::optional<MfaRouteArguments> parseMfaRouteArguments(const QVariant& arguments) {
  if (arguments.typeId() == QMetaType::QString) {
    if (arguments.toString().isEmpty()) return std::nullopt;
    return MfaRouteArguments{arguments.toString(), std::nullopt, std::nullopt};
  }
  if (arguments.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = arguments.toMap();
  // A missing key gives an invalid QVariant, whose text is empty, so a missing id and an empty one
  // both end in nullopt.
  const QString factorId = map.value(QStringLiteral("factorId")).toString();
  if (factorId.isEmpty()) return std::nullopt;
  MfaRouteArguments parsed{factorId, std::nullopt, std::nullopt};
  const QVariant name = map.value(QStringLiteral("factorName"));
  if (name.isValid() && !name.isNull()) parsed.factorName = name.toString();
  const QVariant all = map.value(QStringLiteral("allFactors"));
  // An empty list gives a set but empty allFactors; a missing value or another type leaves it
  // unset.
  if (all.typeId() == QMetaType::QVariantList) {
    QList<MfaRouteArguments::Factor> factors;
    for (const QVariant& item : all.toList()) {
      // Items are not filtered: one without "id" or "name" is still added with that text empty.
      const QVariantMap factor = item.toMap();
      factors.append({factor.value(QStringLiteral("id")).toString(),
                      factor.value(QStringLiteral("name")).toString()});
    }
    parsed.allFactors = factors;
  }
  return parsed;
}

}  // namespace tirva
