#include "app/settings/settings_services.h"

#include "app/config/automation_config_path.h"
#include "app/settings/automation_modes_screen_state.h"
#include "app/settings/billing_linkages_screen_state.h"
#include "app/settings/feedback_dialog_state.h"
#include "app/settings/hotkey_settings_screen_state.h"
#include "app/settings/icd_register_screen_state.h"
#include "app/settings/patient_expiry_dialog_state.h"
#include "app/settings/settings_screen_state.h"

namespace tirva {

SettingsServices::SettingsServices(SettingsDependencies dependencies)
    : dependencies_(std::move(dependencies)),
      accountDataWipe_(dependencies_.computerSecrets, dependencies_.preferences,
                       [] { return configFolder(); }) {}

QList<ScreenStateFactory> SettingsServices::screenStates() {
  return {{QStringLiteral("SettingsScreen"),
           [this](const QVariant&) { return new SettingsScreenState(*this); }},
          {QStringLiteral("HotkeySettingsScreen"),
           [this](const QVariant&) { return new HotkeySettingsScreenState(*this); }},
          {QStringLiteral("IcdRegisterScreen"),
           [this](const QVariant&) { return new IcdRegisterScreenState(*this); }},
          {QStringLiteral("BillingLinkagesScreen"),
           [this](const QVariant&) { return new BillingLinkagesScreenState(*this); }},
          {QStringLiteral("AutomationModesScreen"),
           [this](const QVariant&) { return new AutomationModesScreenState(*this); }},
          // An explanation only: the page keeps no state of its own.
          {QStringLiteral("WordComConfigurationScreen"),
           [this](const QVariant&) {
             return new ScreenState(dependencies_.navigator, dependencies_.languageState);
           }},
          {QStringLiteral("PatientExpiryDialog"),
           [this](const QVariant&) { return new PatientExpiryDialogState(*this); }},
          {QStringLiteral("FeedbackDialog"),
           [this](const QVariant&) { return new FeedbackDialogState(*this); }}};
}

}  // namespace tirva
