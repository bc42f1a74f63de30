#include "app/settings/automation_modes_screen_state.h"

#include "app/config/hotkey_preferences.h"
#include "app/notices/pvs_startup_defaults.h"
#include "app/settings/automation_mode_options.h"
#include "app/settings/settings_services.h"

#include <QPointer>

namespace tirva {

AutomationModesScreenState::AutomationModesScreenState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services) {
  loadAutomationMode();
}

QVariantList AutomationModesScreenState::options() const {
  return automationModeOptionsForQml();
}

void AutomationModesScreenState::showTab(int index) {
  const int shown = automationModeTabIndex(automationModeOfTab(index));
  if (shown == currentIndex_) return;
  currentIndex_ = shown;
  emit changed();
}

void AutomationModesScreenState::selectTab(int index) {
  showTab(index);
  saveAutomationMode(automationModeOfTab(index));
}

// The preference reads fall back to "native" and false themselves; the practice system is
// only a proposal, so a failed lookup leaves the stored or default mode.
QCoro::Task<> AutomationModesScreenState::loadAutomationMode() {
  QPointer<AutomationModesScreenState> self(this);
  PreferencesStore& preferences = services_.dependencies().preferences;
  QString mode = co_await HotkeyPreferences::loadAutomationMode(preferences);
  const bool stored = co_await HotkeyPreferences::hasAutomationMode(preferences);
  if (!stored && self && services_.dependencies().userPvs) {
    std::optional<QString> pvs;
    try {
      pvs = co_await services_.dependencies().userPvs();
    } catch (...) {
    }
    if (const std::optional<QString> proposed =
            pvs ? defaultAutomationModeForPvs(*pvs) : std::nullopt)
      mode = *proposed;
  }
  if (!shown(self)) co_return;
  loading_ = false;
  hasSavedMode_ = stored;
  currentIndex_ = automationModeTabIndex(mode);
  emit changed();
}

QCoro::Task<> AutomationModesScreenState::saveAutomationMode(QString mode) {
  // A failed write is logged by the preferences; the page shows nothing.
  co_await HotkeyPreferences::saveAutomationMode(services_.dependencies().preferences,
                                                 std::move(mode));
}

}  // namespace tirva
