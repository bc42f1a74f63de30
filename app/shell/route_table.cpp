/*
 * Finds the screen for a route name and the QML file for that screen by walking one static table.
 * pageForRoute() goes through screenForRoute(), so a route that is redirected to another screen
 * gets that screen's page as well. Both give an empty string for an unknown name, and
 * isKnownRoute() rests on that.
 */
#include "app/shell/route_table.h"

#include <QVariantMap>

namespace tirva {

const QList<RouteEntry>& routeTable() {
  // Each screen name occurs once, and a new entry must keep to that: pageForRoute() searches by
  // screen name and takes the first match. The texts are read as Latin-1.
  static const QList<RouteEntry> table = {
      {"/", "AuthGate", ""},
      {"/login", "LoginScreen", "qrc:/Tirva/Auth/LoginScreen.qml"},
      {"/register", "RegistrationScreen", "qrc:/Tirva/Auth/RegistrationScreen.qml"},
      {"/forgot-password", "PasswordResetScreen", "qrc:/Tirva/Auth/PasswordResetScreen.qml"},
      {"/home", "PatientListScreen", "qrc:/Tirva/Patients/PatientListScreen.qml"},
      {"/conversation", "ConversationPage", "qrc:/Tirva/Consultation/ConversationPage.qml"},
      {"/mfa-setup", "MfaManageScreen", "qrc:/Tirva/Auth/MfaManageScreen.qml"},
      {"/mfa", "MfaVerifyScreen", "qrc:/Tirva/Auth/MfaVerifyScreen.qml"},
      {"/settings", "SettingsScreen", "qrc:/Tirva/Settings/SettingsScreen.qml"},
      {"/settings/hotkeys", "HotkeySettingsScreen", "qrc:/Tirva/Settings/HotkeySettingsScreen.qml"},
      {"/settings/textbausteine", "TextBlocksScreen",
       "qrc:/Tirva/Documentation/TextBlocksScreen.qml"},
      {"/settings/abrechnung", "BillingLinkagesScreen",
       "qrc:/Tirva/Settings/BillingLinkagesScreen.qml"},
      {"/settings/icd-register", "IcdRegisterScreen", "qrc:/Tirva/Settings/IcdRegisterScreen.qml"},
      {"/profile", "FindingsCategoriesScreen",
       "qrc:/Tirva/Documentation/FindingsCategoriesScreen.qml"},
      {"/automatisierung", "AutomationModesScreen",
       "qrc:/Tirva/Settings/AutomationModesScreen.qml"},
      {"/automatisierung/setup", "SetupScreen", "qrc:/Tirva/AutomationSetup/SetupScreen.qml"},
      {"/automatisierung/sequence-builder", "SequenceBuilderScreen",
       "qrc:/Tirva/SequenceBuilder/SequenceBuilderScreen.qml"},
      {"/automatisierung/group-configuration", "GroupConfigurationScreen",
       "qrc:/Tirva/SequenceExecution/GroupConfigurationScreen.qml"},
      {"/automatisierung/execution", "SequenceExecutionScreen",
       "qrc:/Tirva/SequenceExecution/SequenceExecutionScreen.qml"},
      {"/cdp/configuration", "CdpConfigurationScreen",
       "qrc:/Tirva/BrowserRecord/CdpConfigurationScreen.qml"},
      {"/cdp/test", "CdpTestScreen", "qrc:/Tirva/BrowserRecord/CdpTestScreen.qml"},
      {"/gdt/configuration", "GDTConfigurationScreen",
       "qrc:/Tirva/FileTransfer/GDTConfigurationScreen.qml"},
      {"/file-transfer/configuration", "FileTransferConfigurationScreen",
       "qrc:/Tirva/FileTransfer/FileTransferConfigurationScreen.qml"},
      {"/api-integrations/configuration", "ApiIntegrationScreen",
       "qrc:/Tirva/Integrations/ApiIntegrationScreen.qml"},
      {"/word-com/configuration", "WordComConfigurationScreen",
       "qrc:/Tirva/Settings/WordComConfigurationScreen.qml"},
  };
  return table;
}

bool isKnownRoute(const QString& name) {
  // No arguments are needed for this test: the group configuration then resolves to the sequence
  // builder, which is not empty either, so the route still counts as known.
  return !screenForRoute(name, QVariant()).isEmpty();
}

QString screenForRoute(const QString& name, const QVariant& arguments) {
  // Tests the type and not the content: an empty map still opens the group configuration, while no
  // arguments, a list or a text lead to the sequence builder. A script value fails the test too,
  // so callers must convert it first, as Navigator does.
  if (name == QLatin1String("/automatisierung/group-configuration") &&
      arguments.typeId() != QMetaType::QVariantMap) {
    return QStringLiteral("SequenceBuilderScreen");
  }
  for (const RouteEntry& entry : routeTable()) {
    if (name == QLatin1String(entry.name)) return QString::fromLatin1(entry.screen);
  }
  return {};
}

QString pageForRoute(const QString& name, const QVariant& arguments) {
  // The search goes by screen because of the redirect: "/automatisierung/group-configuration"
  // without arguments gives "SequenceBuilderScreen" here, and the loop then returns the page of
  // the "/automatisierung/sequence-builder" entry. An unknown route gives an empty screen, which
  // matches no entry.
  const QString screen = screenForRoute(name, arguments);
  for (const RouteEntry& entry : routeTable()) {
    if (screen == QLatin1String(entry.screen)) return QString::fromLatin1(entry.page);
  }
  return {};
}

}  // namespace tirva
