#include "app/shell/route_table.h"

#include <QVariantMap>

namespace tirva {

const QList<RouteEntry>& routeTable() {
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
  return !screenForRoute(name, QVariant()).isEmpty();
}

QString screenForRoute(const QString& name, const QVariant& arguments) {
  if (name == QLatin1String("/automatisierung/group-configuration") &&
      arguments.typeId() != QMetaType::QVariantMap) {
    return QStringLiteral("SequenceBuilderScreen");
  }
  for (const RouteEntry& entry : routeTable()) {
    if (name == QLatin1String(entry.name)) return QString::fromLatin1(entry.screen);
  }
  return {};
}

}  // namespace tirva
