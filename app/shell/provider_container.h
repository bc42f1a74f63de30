#pragma once

#include "app/platform/errors.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tirva {

class CategoryConfigurationService;
class CategoryConfigurationsState;
class Clock;
class ExportPickupNotifier;
class LanguageState;
class PreferencesStore;

// The one global state container: owns the application's state holders for the life of the
// application, so screens and services outside the screens share one set.
class ProviderContainer : public QObject {
  Q_OBJECT
public:
  // Without a category service (screen tests) the container has no category holder.
  explicit ProviderContainer(PreferencesStore& preferences,
                             CategoryConfigurationService* categories = nullptr);
  ~ProviderContainer() override;

  LanguageState& languageState();
  // Throws ContainerNotInitializedError when disposed or built without a category service.
  CategoryConfigurationsState& categoryConfigurations();

  // Lets exportPickup() create the export pick-up tracker on its first read.
  void composeExportPickup(Clock& clock, PreferencesStore& preferences);
  // Created on first read and kept for the run. Throws ContainerNotInitializedError when
  // disposed or not composed (screen tests).
  ExportPickupNotifier& exportPickup();

  // Releases the state holders; a second call does nothing.
  void dispose();
  bool isDisposed() const { return disposed_; }

private:
  std::unique_ptr<LanguageState> languageState_;
  std::unique_ptr<CategoryConfigurationsState> categoryConfigurations_;
  std::function<std::unique_ptr<ExportPickupNotifier>()> makeExportPickup_;
  std::unique_ptr<ExportPickupNotifier> exportPickup_;
  bool disposed_ = false;
};

// Reading the container before start-up filled it or after shutdown cleared it.
class ContainerNotInitializedError : public TirvaError {
public:
  ContainerNotInitializedError();
};

// The process-wide slot of the container.
class GlobalProviderContainer {
public:
  static void initialize(std::unique_ptr<ProviderContainer> container);
  // Throws ContainerNotInitializedError when the slot is empty.
  static ProviderContainer& instance();
  static bool isInitialized();
  // Disposes the container when there is one and clears the slot.
  static void disposeProviderContainer();
};

}  // namespace tirva
