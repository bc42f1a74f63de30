#include "app/shell/provider_container.h"

#include "app/core/language_state.h"
#include "app/documentation/category_configurations_state.h"
#include "app/transfer/export_pickup_notifier.h"

namespace tirva {

namespace {

std::unique_ptr<ProviderContainer>& slot() {
  static std::unique_ptr<ProviderContainer> container;
  return container;
}

}  // namespace

ProviderContainer::ProviderContainer(PreferencesStore& preferences,
                                     CategoryConfigurationService* categories)
    : languageState_(LanguageState::create(preferences)) {
  if (categories)
    categoryConfigurations_ = std::make_unique<CategoryConfigurationsState>(*categories);
}

ProviderContainer::~ProviderContainer() {
  dispose();
}

LanguageState& ProviderContainer::languageState() {
  if (disposed_) throw ContainerNotInitializedError();
  return *languageState_;
}

CategoryConfigurationsState& ProviderContainer::categoryConfigurations() {
  if (disposed_ || !categoryConfigurations_) throw ContainerNotInitializedError();
  return *categoryConfigurations_;
}

void ProviderContainer::composeExportPickup(Clock& clock, PreferencesStore& preferences) {
  makeExportPickup_ = [&clock, &preferences] {
    return std::make_unique<ExportPickupNotifier>(clock, preferences);
  };
}

ExportPickupNotifier& ProviderContainer::exportPickup() {
  if (disposed_ || !makeExportPickup_) throw ContainerNotInitializedError();
  if (!exportPickup_) exportPickup_ = makeExportPickup_();
  return *exportPickup_;
}

void ProviderContainer::dispose() {
  if (disposed_) return;
  disposed_ = true;
  exportPickup_.reset();
  categoryConfigurations_.reset();
  languageState_.reset();
}

ContainerNotInitializedError::ContainerNotInitializedError()
    : TirvaError(QStringLiteral("GlobalProviderContainer not initialized. Call "
                                "GlobalProviderContainer.initialize() in main before using.")) {}

void GlobalProviderContainer::initialize(std::unique_ptr<ProviderContainer> container) {
  slot() = std::move(container);
}

ProviderContainer& GlobalProviderContainer::instance() {
  if (!slot()) throw ContainerNotInitializedError();
  return *slot();
}

bool GlobalProviderContainer::isInitialized() {
  return slot() != nullptr;
}

void GlobalProviderContainer::disposeProviderContainer() {
  if (slot()) slot()->dispose();
  slot().reset();
}

}  // namespace tirva
