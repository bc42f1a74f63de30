#include "app/integrations/api_integration_screen_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_config_section_state.h"
#include "app/integrations/fhir_config_section_state.h"
#include "app/platform/errors.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

namespace tirva {

namespace {

const QString kApiMode = QStringLiteral("api");

}  // namespace

ApiIntegrationScreenState::ApiIntegrationScreenState(const ApiIntegrationDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      duria_(new DuriaConfigSectionState(
          deps, [this] { loadActiveProvider(); }, this)),
      fhir_(new FhirConfigSectionState(deps, this)) {
  loadActiveProvider();
}

QObject* ApiIntegrationScreenState::duria() const {
  return duria_;
}

QObject* ApiIntegrationScreenState::fhir() const {
  return fhir_;
}

void ApiIntegrationScreenState::selectProvider(int provider) {
  if (provider == selectedProvider_ || provider < 0 || provider > 1) return;
  selectedProvider_ = provider;
  emit changed();
}

void ApiIntegrationScreenState::disposeState() {
  duria_->dispose();
  fhir_->dispose();
}

QCoro::Task<> ApiIntegrationScreenState::loadActiveProvider() {
  QPointer<ApiIntegrationScreenState> self(this);
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps_.preferences);
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(deps_.preferences);
  if (!shown(self)) co_return;
  const bool api = mode == kApiMode && config.has_value();
  t2medActive_ = api && config->activeProvider == ApiProvider::t2med;
  duriaActive_ = api && config->activeProvider == ApiProvider::duria;
  if (api) selectedProvider_ = config->activeProvider == ApiProvider::duria ? 1 : 0;
  loading_ = false;
  emit changed();
}

void ApiIntegrationScreenState::activateT2med() {
  if (activating_) return;
  runActivateT2med();
}

QCoro::Task<> ApiIntegrationScreenState::runActivateT2med() {
  QPointer<ApiIntegrationScreenState> self(this);
  activating_ = true;
  emit changed();
  try {
    ApiIntegrationConfiguration config =
        (co_await ApiIntegrationConfiguration::load(deps_.preferences))
            .value_or(ApiIntegrationConfiguration{});
    config.activeProvider = ApiProvider::t2med;
    if (!config.t2med) config.t2med = T2medConfiguration{};
    co_await ApiIntegrationConfiguration::save(deps_.preferences, config);
    deps_.scheduleBackup();
    if (!co_await HotkeyPreferences::saveAutomationMode(deps_.preferences, kApiMode))
      throw StorageError(QStringLiteral("automation mode not stored"));
    co_await deps_.reloadImportWatcher();
    if (shown(self)) {
      t2medActive_ = true;
      duriaActive_ = false;
      deps_.toasts.showToast(QStringLiteral("success"), strings().tr("api.config.t2medActivated"),
                             kActivatedToastMs);
    }
  } catch (...) {
    if (shown(self))
      deps_.toasts.showToast(QStringLiteral("error"),
                             strings().tr("common.error") + QStringLiteral(": ") +
                                 describeError(std::current_exception()),
                             kErrorToastMs);
  }
  if (!shown(self)) co_return;
  activating_ = false;
  emit changed();
}

}  // namespace tirva
