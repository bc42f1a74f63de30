/*
 * Shows which practice-system provider is active and lets the user switch between the two cards.
 * The flags are derived from the stored configuration and the automation mode, while the selected
 * card is mere view state. T2med is activated here; the Duria card activates itself and calls
 * back, which makes the page read the stored state again.
 */
#include "app/integrations/api_integration_screen_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_config_section_state.h"
#include "app/integrations/fhir_config_section_state.h"
#include "app/platform/base/errors.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

const QString kApiMode = QStringLiteral("api");

}  // namespace

ApiIntegrationScreenState::ApiIntegrationScreenState(const ApiIntegrationDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      duria_(new DuriaConfigSectionState(
          deps, [this] { loadActiveProvider(this); }, this)),
      fhir_(new FhirConfigSectionState(deps, this)) {
  loadActiveProvider(this);
}

QObject* ApiIntegrationScreenState::duria() const {
  return duria_;
}

QObject* ApiIntegrationScreenState::fhir() const {
  return fhir_;
}

void ApiIntegrationScreenState::selectProvider(int provider) {
  // Only 0 and 1 are accepted. Selecting a card neither stores nor activates a provider.
  if (provider == selectedProvider_ || provider < 0 || provider > 1) return;
  selectedProvider_ = provider;
  emit changed();
}

void ApiIntegrationScreenState::disposeState() {
  // Both sections are screen states of their own, so the page's disposal has to be passed on to
  // them.
  duria_->dispose();
  fhir_->dispose();
}

QCoro::Task<> ApiIntegrationScreenState::loadActiveProvider(Self self) {
  PreferencesStore& preferences = self->deps_.preferences;
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(preferences);
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(preferences);
  if (!self) co_return;
  // Both conditions are needed: a stored provider does not count in another mode, and the lines
  // below read config only when api is true.
  const bool api = mode == kApiMode && config.has_value();
  self->t2medActive_ = api && config->activeProvider == ApiProvider::t2med;
  self->duriaActive_ = api && config->activeProvider == ApiProvider::duria;
  // Outside "api" mode the card the user has selected stays.
  if (api) self->selectedProvider_ = config->activeProvider == ApiProvider::duria ? 1 : 0;
  self->loading_ = false;
  emit self->changed();
}

void ApiIntegrationScreenState::activateT2med() {
  // Ignores a second click while an activation is running.
  if (activating_) return;
  runActivateT2med(this);
}

QCoro::Task<> ApiIntegrationScreenState::runActivateT2med(Self self) {
  // Taken before the first wait, so the stores stay reachable when the page closes and the
  // activation still runs to its end.
  const ApiIntegrationDependencies& deps = self->deps_;
  self->activating_ = true;
  emit self->changed();
  try {
    // Starts from the stored configuration, so the other provider's settings survive the save.
    ApiIntegrationConfiguration config =
        (co_await ApiIntegrationConfiguration::load(deps.preferences))
            .value_or(ApiIntegrationConfiguration{});
    config.activeProvider = ApiProvider::t2med;
    // Existing T2med settings are kept; defaults are added only when there are none.
    if (!config.t2med) config.t2med = T2medConfiguration{};
    co_await ApiIntegrationConfiguration::save(deps.preferences, config);
    deps.scheduleBackup();
    // A refused write is reported as false, and throwing brings it into the same error message as
    // the other failures. The mode follows the configuration, so "api" is not stored before the
    // provider it refers to.
    if (!co_await HotkeyPreferences::saveAutomationMode(deps.preferences, kApiMode))
      throw StorageError(QStringLiteral("automation mode not stored"));
    // Last of the steps, so the watcher meets the new provider and the new mode together.
    co_await deps.reloadImportWatcher();
    if (self) {
      self->t2medActive_ = true;
      self->duriaActive_ = false;
      deps.toasts.showToast(QStringLiteral("success"),
                            self->strings().tr("api.config.t2medActivated"), kActivatedToastMs);
    }
  } catch (...) {
    if (self)
      deps.toasts.showToast(QStringLiteral("error"),
                            self->strings().tr("common.error") + QStringLiteral(": ") +
                                describeError(std::current_exception()),
                            kErrorToastMs);
  }
  if (!self) co_return;
  self->activating_ = false;
  emit self->changed();
}

}  // namespace tirva
