#include "app/shell/provider_container.h"

#include "app/codes/catalog_assets.h"
#include "app/codes/code_catalogs.h"
#include "app/core/language_state.h"
#include "app/documentation/category_configurations_state.h"

namespace tirva {

namespace {

std::unique_ptr<ProviderContainer>& slot() {
  static std::unique_ptr<ProviderContainer> container;
  return container;
}

}  // namespace

ProviderContainer::ProviderContainer(PreferencesStore& preferences,
                                     CategoryConfigurationService* categories, HostedClient* client)
    : languageState_(LanguageState::create(preferences)) {
  if (categories)
    categoryConfigurations_ = std::make_unique<CategoryConfigurationsState>(*categories);
  if (client) {
    codeCatalogs_ =
        std::make_unique<CodeCatalogs>(catalogAssetFolder(), hostedRegisterDependencies(*client));
    followSignIn(codeCatalogs_->icdRegister(), *client);
  }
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

CodeCatalogs& ProviderContainer::codeCatalogs() {
  if (disposed_ || !codeCatalogs_) throw ContainerNotInitializedError();
  return *codeCatalogs_;
}

void ProviderContainer::dispose() {
  if (disposed_) return;
  disposed_ = true;
  codeCatalogs_.reset();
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
