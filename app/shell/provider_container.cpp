/*
 * Builds the application's state holders, hands them out by reference and takes them down in a set
 * order. The constructor makes those its arguments allow; the recording and the export pick-up are
 * composed later by calls of their own. An accessor throws once the container is disposed, or when
 * what it would hand out was never set up. GlobalProviderContainer keeps one container in a static
 * slot, which initialize() must fill before instance() is called.
 */
#include "app/shell/provider_container.h"

#include "app/codes/catalog_assets.h"
#include "app/codes/code_catalogs.h"
#include "app/core/language_state.h"
#include "app/documentation/category_configurations_state.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/recording_snapshot.h"
#include "app/templates/patient_template_binding.h"
#include "app/templates/quick_template_repository.h"
#include "app/templates/word_templates_state.h"
#include "app/transfer/export_pickup_notifier.h"

#include <qcoro/qcorotask.h>

namespace tirva {

namespace {

std::unique_ptr<ProviderContainer>& slot() {
  // Made on the first call, so its use does not depend on the order in which the statics of other
  // files are initialized.
  static std::unique_ptr<ProviderContainer> container;
  return container;
}

// The keys of the user's categories in list order, none while the cache holds no list.
std::optional<QStringList> cachedCategoryKeys() {
  const std::optional<CategoryList> cached = CategoryConfigurationService::cachedCategories();
  // A cached list without entries gives an empty key list, which is not the same as none.
  if (!cached) return std::nullopt;
  QStringList keys;
  for (const CategoryConfiguration& category : *cached) keys.append(category.categoryKey);
  return keys;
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
    // The repository comes first because the word template state is built on it.
    quickTemplates_ = std::make_unique<QuickTemplateRepository>(*client);
    wordTemplates_ = std::make_unique<WordTemplatesState>(*quickTemplates_);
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

void ProviderContainer::composeRecording(RecordingPlatform platform) {
  if (disposed_) throw ContainerNotInitializedError();
  // A binding function that the caller supplied is kept; only an empty one gets this default.
  if (!platform.saveTemplateBinding) {
    HostedClient& client = platform.client;
    // The client is captured by reference, so it must outlive the recording subsystem that keeps
    // this function.
    platform.saveTemplateBinding = [&client](const QString& patientId,
                                             const std::optional<QString>& templateId) {
      savePatientTemplateBinding(client, patientId, templateId);
    };
  }
  // The subsystem gets a bare pointer to the language state, so the recording must be released
  // before it. cachedCategoryKeys is passed as a function, not called here, so the keys are read
  // when they are asked for.
  recording_ = std::make_unique<RecordingSubsystem>(std::move(platform), languageState_.get(),
                                                    cachedCategoryKeys);
}

RecordingSubsystem& ProviderContainer::recording() {
  if (disposed_ || !recording_) throw ContainerNotInitializedError();
  return *recording_;
}

CodeCatalogs& ProviderContainer::codeCatalogs() {
  if (disposed_ || !codeCatalogs_) throw ContainerNotInitializedError();
  return *codeCatalogs_;
}

void ProviderContainer::composeExportPickup(Clock& clock, PreferencesStore& preferences) {
  // Only the factory is stored. Both references are first used when exportPickup() is read, so the
  // clock and the preferences must still exist then.
  makeExportPickup_ = [&clock, &preferences] {
    return std::make_unique<ExportPickupNotifier>(clock, preferences);
  };
}

ExportPickupNotifier& ProviderContainer::exportPickup() {
  if (disposed_ || !makeExportPickup_) throw ContainerNotInitializedError();
  if (!exportPickup_) exportPickup_ = makeExportPickup_();
  return *exportPickup_;
}

WordTemplatesState& ProviderContainer::wordTemplates() {
  if (disposed_ || !wordTemplates_) throw ContainerNotInitializedError();
  return *wordTemplates_;
}

void ProviderContainer::dispose() {
  if (disposed_) return;
  // Set before anything is released: the wait below runs the event loop, and code that runs in it
  // gets an exception from the accessors, while a nested dispose() returns at once.
  disposed_ = true;
  exportPickup_.reset();
  if (recording_) {
    // The subsystem must stay alive until its own shutdown has finished, so it is deleted only
    // after the wait.
    QCoro::waitFor(recording_->dispose());
    recording_.reset();
  }
  // Released before the repository it was built on.
  wordTemplates_.reset();
  quickTemplates_.reset();
  codeCatalogs_.reset();
  categoryConfigurations_.reset();
  languageState_.reset();
}

ContainerNotInitializedError::ContainerNotInitializedError()
    : TirvaError(QStringLiteral("GlobalProviderContainer not initialized. Call "
                                "GlobalProviderContainer.initialize() in main before using.")) {}

void GlobalProviderContainer::initialize(std::unique_ptr<ProviderContainer> container) {
  // A container already in the slot is destroyed here, and its destructor disposes it. The slot
  // holds the new one by then, as std::unique_ptr stores the new pointer before it deletes the old
  // object.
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
  // Disposed while still in the slot: a snapshot asked for during the wait reads
  // "snapshot_error=", not "container=uninitialized".
  if (slot()) slot()->dispose();
  slot().reset();
}

QString describeRecordingSnapshot() {
  if (!GlobalProviderContainer::isInitialized()) return QStringLiteral("container=uninitialized");
  try {
    RecordingSubsystem& recording = GlobalProviderContainer::instance().recording();
    // Calls the two-argument overload, which makes the text from the state and the patient id.
    return describeRecordingSnapshot(recording.recording().state(),
                                     recording.patientForm().patientId());
  } catch (...) {
    return QStringLiteral("snapshot_error=") + describeError(std::current_exception());
  }
}

}  // namespace tirva
