#pragma once

#include "app/platform/base/errors.h"
#include "app/recording/recording_subsystem.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tirva {

class CategoryConfigurationService;
class CategoryConfigurationsState;
class Clock;
class CodeCatalogs;
class ExportPickupNotifier;
class HostedClient;
class LanguageState;
class PreferencesStore;
class QuickTemplateRepository;
class WordTemplatesState;

// The one global state container: owns the application's state holders for the life of the
// application, so screens and services outside the screens share one set.
class ProviderContainer : public QObject {
  Q_OBJECT
public:
  // Without a category service (screen tests) the container has no category holder; without
  // a hosted client it has no code catalogues.
  explicit ProviderContainer(PreferencesStore& preferences,
                             CategoryConfigurationService* categories = nullptr,
                             HostedClient* client = nullptr);
  ~ProviderContainer() override;

  LanguageState& languageState();
  // Throws ContainerNotInitializedError when disposed or built without a category service.
  CategoryConfigurationsState& categoryConfigurations();
  // The code catalogues and the signed-in user's ICD register, which follows sign-in and
  // sign-out. Throws ContainerNotInitializedError when disposed or built without a client.
  CodeCatalogs& codeCatalogs();
  // Whether the user has a word-processor template; same rules as codeCatalogs().
  WordTemplatesState& wordTemplates();

  // Lets exportPickup() create the export pick-up tracker on its first read.
  void composeExportPickup(Clock& clock, PreferencesStore& preferences);
  // Created on first read and kept for the run. Throws ContainerNotInitializedError when
  // disposed or not composed (screen tests).
  ExportPickupNotifier& exportPickup();

  // Builds the recording subsystem once the hosted client exists; its microphone warnings
  // follow the container's language and its coordinator reads the user's cached categories. A
  // bound letter template is remembered on the patient's row over the platform's client.
  void composeRecording(RecordingPlatform platform);
  // Throws ContainerNotInitializedError when disposed or not composed (screen tests).
  RecordingSubsystem& recording();

  // Releases the state holders, the recording first: a running session completes and the
  // form's last writes are waited for (at most RecordingSubsystem::kShutdownSaveLimit, running
  // the event loop meanwhile). A second call does nothing.
  void dispose();
  bool isDisposed() const { return disposed_; }

private:
  std::unique_ptr<LanguageState> languageState_;
  std::unique_ptr<CategoryConfigurationsState> categoryConfigurations_;
  std::unique_ptr<RecordingSubsystem> recording_;
  std::unique_ptr<CodeCatalogs> codeCatalogs_;
  std::function<std::unique_ptr<ExportPickupNotifier>()> makeExportPickup_;
  std::unique_ptr<ExportPickupNotifier> exportPickup_;
  std::unique_ptr<QuickTemplateRepository> quickTemplates_;
  std::unique_ptr<WordTemplatesState> wordTemplates_;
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

// The recording snapshot line of the global container (speech-to-cursor logs it):
// "container=uninitialized" before start-up created the container, "snapshot_error=<error>"
// when its recording cannot be read.
QString describeRecordingSnapshot();

}  // namespace tirva
