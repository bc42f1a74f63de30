/*
 * Pairs the name of each settings page and dialog with a factory for its state. Every call of a
 * factory makes a new object and hands it out as a raw pointer, so the receiver has to see to its
 * lifetime. The factories capture this and the states are built on these services, which therefore
 * must outlive both. The QVariant argument is ignored throughout.
 */
#include "app/settings/settings_services.h"

#include "app/settings/account/patient_expiry_dialog_state.h"
#include "app/settings/billing/billing_linkages_screen_state.h"
#include "app/settings/hotkeys/hotkey_settings_screen_state.h"
#include "app/settings/hub/automation_modes_screen_state.h"
#include "app/settings/icd_register/icd_register_screen_state.h"
#include "app/settings/page/feedback_dialog_state.h"
#include "app/settings/page/settings_screen_state.h"

namespace tirva {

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
             // The plain base class gets the same navigator and language state that
             // SettingsScreenState passes to it.
             return new ScreenState(dependencies_.navigator, dependencies_.languageState);
           }},
          {QStringLiteral("PatientExpiryDialog"),
           [this](const QVariant&) { return new PatientExpiryDialogState(*this); }},
          {QStringLiteral("FeedbackDialog"),
           [this](const QVariant&) { return new FeedbackDialogState(*this); }}};
}

}  // namespace tirva
