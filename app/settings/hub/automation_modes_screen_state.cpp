/*
 * Runs the automation hub page: it finds the tab to show, stores the mode the user picks and
 * applies practice system templates. The load starts in the constructor and runs again after a
 * template was applied, so the tab follows the preferences. A stored mode wins; without one, the
 * practice system may propose a tab, which is shown but not stored. Both the load and the template
 * path can lead to the ICD register hint. The coroutines ask the guard after waiting, before they
 * touch the page.
 */
#include "app/settings/hub/automation_modes_screen_state.h"

#include "app/backup/pvs_template_picker_state.h"
#include "app/codes/code_catalogs.h"
#include "app/config/hotkey_preferences.h"
#include "app/notices/pvs_startup_defaults.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/audio/test_audio.h"
#include "app/settings/hub/automation_general_settings.h"
#include "app/settings/hub/automation_mode_options.h"
#include "app/settings/icd_register/icd_register_nudge.h"
#include "app/settings/settings_services.h"
#include "app/ui/dialog_host.h"
#include "app/ui/toast_sink.h"

#include <QTimer>

namespace tirva {

AutomationModesScreenState::AutomationModesScreenState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services) {
  const SettingsDependencies& dependencies = services.dependencies();
  const Self self(this);
  // The general settings live as a child of this page and ask its guard whether they are still
  // shown, so their coroutines stop with the page. The translation falls back to the bare key once
  // the page is gone.
  general_ = new AutomationGeneralSettings(
      {dependencies.preferences, dependencies.toasts, dependencies.clock,
       TestAudio::defaultAssetFolder(), [self] { return static_cast<bool>(self); },
       [self](const QString& key) { return self.alive() ? self->strings().tr(key) : key; }},
      this);
  // The two loads run independently of each other, and each one signals its own object when its
  // values are in.
  loadAutomationMode(this);
  AutomationGeneralSettings::loadSelectedTestAudio(general_);
}

QVariantList AutomationModesScreenState::options() const {
  return automationModeOptionsForQml();
}

QObject* AutomationModesScreenState::general() const {
  return general_;
}

// Going through the mode brings an index outside the tabs back into range: 7 gives "native" and so
// 0. An unchanged tab sends no signal.
void AutomationModesScreenState::showTab(int index) {
  const int shown = automationModeTabIndex(automationModeOfTab(index));
  if (shown == currentIndex_) return;
  currentIndex_ = shown;
  emit changed();
}

// Saves even when the tab is already shown. That matters for a tab that was only proposed: picking
// it is what stores its mode.
void AutomationModesScreenState::selectTab(int index) {
  showTab(index);
  saveAutomationMode(automationModeOfTab(index));
}

// The preference reads fall back to "native" and false themselves; the practice system is
// only a proposal, so a failed lookup leaves the stored or default mode.
QCoro::Task<> AutomationModesScreenState::loadAutomationMode(Self self) {
  const SettingsDependencies& dependencies = self->services_.dependencies();
  PreferencesStore& preferences = dependencies.preferences;
  QString mode = co_await HotkeyPreferences::loadAutomationMode(preferences);
  // Asked separately because a loaded "native" may be the stored choice or just the fallback.
  const bool stored = co_await HotkeyPreferences::hasAutomationMode(preferences);
  // Stays empty when a mode is stored, the page has gone or the lookup failed; the hint below is
  // then not offered.
  std::optional<QString> pvs;
  // A page no longer shown needs no proposal.
  if (!stored && self && dependencies.userPvs) {
    try {
      pvs = co_await dependencies.userPvs();
    } catch (...) {
    }
    if (const std::optional<QString> proposed =
            pvs ? defaultAutomationModeForPvs(*pvs) : std::nullopt)
      mode = *proposed;
  }
  if (!self) co_return;
  self->loading_ = false;
  self->hasSavedMode_ = stored;
  self->currentIndex_ = automationModeTabIndex(mode);
  emit self->changed();
  if (!stored && !self->icdNudgeScheduled_ && pvs == kIcdRegisterNudgePvs) {
    // Set before the timer runs, so a second load, as after a template, does not schedule the hint
    // again.
    self->icdNudgeScheduled_ = true;
    // After the frame that shows the loaded page.
    AutomationModesScreenState* state = self.get();
    // The page is the timer's context object, so the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, state, [state] { offerIcdRegisterNudge(state); });
  }
}

void AutomationModesScreenState::applyPvsTemplate() {
  runTemplatePicker(this);
}

QCoro::Task<> AutomationModesScreenState::runTemplatePicker(Self self) {
  const SettingsDependencies& dependencies = self->services_.dependencies();
  PvsTemplatePickerState* picker = dependencies.makePvsTemplatePicker();
  QCoro::Task<std::optional<QVariant>> applying = picker->result();
  // A dialog that could not be shown leaves the picker with this coroutine, which has to delete
  // it. The presets are loaded only once the dialog is up.
  if (!dependencies.dialogs.showDialog(picker, kTemplatePickerDialog)) {
    delete picker;
    co_return;
  }
  picker->loadPresets();
  const std::optional<QVariant> applied = co_await std::move(applying);
  // No result means no template was applied: no toast and no reload.
  if (!applied || !self) co_return;
  dependencies.toasts.showToast(QStringLiteral("success"),
                                self->strings().tr(QStringLiteral("pvsTemplate.applied")),
                                kTemplateAppliedToastMs);
  // Awaited, so the page shows the reloaded mode before the hint can come up.
  co_await loadAutomationMode(self);
  if (!self) co_return;
  // Also when the load scheduled the hint before: the stored dismissal still applies.
  const QString pvs = applied->toMap().value(QStringLiteral("pvs")).toString();
  if (pvs == kIcdRegisterNudgePvs) co_await offerIcdRegisterNudge(self);
}

// Asks the guard first, since the timer may call it when the page is no longer shown. The catalogs
// are fetched only when the hint asks for the vocabulary, and the hint gets `isShown` to ask about
// the page itself.
QCoro::Task<> AutomationModesScreenState::offerIcdRegisterNudge(Self self) {
  if (!self) co_return;
  const SettingsDependencies& dependencies = self->services_.dependencies();
  std::function<CodeCatalogs&()> catalogs = dependencies.codeCatalogs;
  const IcdRegisterNudgeServices nudge{
      dependencies.preferences, dependencies.dialogs, dependencies.navigator,
      [catalogs]() -> IcdRegisterVocabulary& { return catalogs().icdRegister(); }};
  std::function<bool()> isShown = [self] { return static_cast<bool>(self); };
  co_await maybeShowIcdRegisterNudge(nudge, std::move(isShown), kIcdRegisterNudgePvs);
}

QCoro::Task<> AutomationModesScreenState::saveAutomationMode(QString mode) {
  // The services outlive the page, which may close while the write runs.
  const SettingsDependencies& dependencies = services_.dependencies();
  // A failed write is logged by the preferences; the page shows nothing.
  if (!co_await HotkeyPreferences::saveAutomationMode(dependencies.preferences, std::move(mode)))
    co_return;
  // The import follows the stored mode now, not at the next start.
  if (!dependencies.reloadImportWatcher) co_return;
  // The mode is already stored at this point, so a failed reload is only logged and does not undo
  // the choice.
  try {
    co_await dependencies.reloadImportWatcher();
  } catch (...) {
    logWarning(QStringLiteral("[AUTOMATION] GDT import reload after a mode change failed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
