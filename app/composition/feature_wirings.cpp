#include "app/composition/feature_wirings.h"

#include "app/backup/pvs_template_picker_state.h"
#include "app/config/automation_config_path.h"
#include "app/connectors/word/word_com_bindings.h"
#include "app/core/app_config.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/audio/test_audio.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"

#include <QCoreApplication>
#include <QDir>

namespace tirva {

ScreenWiring::ScreenWiring(AppRuntime& runtime, Navigator& navigator, SecureStore& secureStore,
                           LocalDataOwners& localData, Clock& clock, PreferencesStore& preferences,
                           BackupServices& backup)
    : auth(*runtime.hostedClient(), secureStore, localData),
      clipboard(clock),
      installerSignature(createPlatformInstallerSignatureCheck()),
      updates(*runtime.hostedClient(), clock, installerSignature.get(), programs, QDir::tempPath(),
              [] { QCoreApplication::exit(0); }),
      services(navigator, GlobalProviderContainer::instance().languageState()),
      signIn(navigator, auth, secureStore, GlobalProviderContainer::instance().languageState(),
             clock, clipboard, &updates, services, hooksFor(*runtime.categories())),
      documentation(navigator, GlobalProviderContainer::instance().languageState(), services, clock,
                    preferences, *runtime.hostedClient(),
                    GlobalProviderContainer::instance().categoryConfigurations()),
      notices(clock, *runtime.hostedClient(), preferences, updates, backup, links),
      patients(navigator, GlobalProviderContainer::instance().languageState(), auth,
               *runtime.hostedClient(), *runtime.patientIdentity(), clock, notices.services()),
      templates({.navigation = navigator,
                 .language = GlobalProviderContainer::instance().languageState(),
                 .clock = clock,
                 .client = *runtime.hostedClient(),
                 .categories = GlobalProviderContainer::instance().categoryConfigurations(),
                 .fill = {.clock = clock,
                          .tokenProvider = [this] { return auth.getValidToken(); },
                          .httpBase = [] { return AppConfig::baseApiUrl(); }},
                 .consultation = [] {
                   RecordingSubsystem& recording = GlobalProviderContainer::instance().recording();
                   return OpenConsultation{.form = recording.patientForm(),
                                           .session = recording.recording()};
                 }}) {
  services.addStateFactories(signInScreenStates(signIn));
  services.addStateFactories(documentationScreenStates(documentation));
  services.addStateFactories(patients.screenStates());
  services.addStateFactories(templateScreenStates(templates));
}

ScreenHooks ScreenWiring::hooksFor(CategoryConfigurationService& categories) {
  return {.reloadCategories = [&categories]() -> QCoro::Task<> {
            try {
              co_await categories.loadCategories(true);
            } catch (...) {
              logWarning(QStringLiteral("Main: category reload after sign-in failed: ") +
                         describeError(std::current_exception()));
            }
          },
          .isProfileSetUp = [&categories]() { return categories.isProfileSetUp(); }};
}

std::unique_ptr<SettingsServices> settingsServices(
    ScreenWiring& screens, Navigator& navigator, Clock& clock, PreferencesStore& preferences,
    SecureStore& computerSecrets, NoAudioWarning& noAudioWarning, BackupServices& backup,
    std::function<QCoro::Task<>()> reloadImportWatcher) {
  AuthService& auth = screens.auth;
  return std::make_unique<SettingsServices>(SettingsDependencies{
      .navigator = navigator,
      .languageState = GlobalProviderContainer::instance().languageState(),
      .toasts = screens.services,
      .dialogs = screens.services,
      .clock = clock,
      .preferences = preferences,
      .computerSecrets = computerSecrets,
      .auth = auth,
      .links = screens.links,
      .referralLinks = ReferralLinks::configured(),
      .noAudioWarning = noAudioWarning,
      .tokenProvider = [&auth] { return auth.getValidToken(); },
      .httpBase = [] { return AppConfig::baseApiUrl(); },
      .openForm = []() -> PatientFormService& {
        return GlobalProviderContainer::instance().recording().patientForm();
      },
      .codeCatalogs = []() -> CodeCatalogs& {
        return GlobalProviderContainer::instance().codeCatalogs();
      },
      .userPvs = [&backup] { return backup.presets.fetchUserPvs(); },
      .makePvsTemplatePicker =
          [&backup] {
            return new PvsTemplatePickerState(backup.presets, backup.restore, backup.exporter);
          },
      .reloadImportWatcher = std::move(reloadImportWatcher)});
}

RecordingWiring::RecordingWiring(AppRuntime& runtime, SecureStore& secureStore,
                                 LocalDataOwners& localData, Clock& clock)
    : auth(*runtime.hostedClient(), secureStore, localData),
      diagnostics(clock, []() -> QCoro::Task<QString> { co_return automationLogPath(); }) {}

RecordingPlatform RecordingWiring::platform(AppRuntime& runtime, Clock& clock,
                                            PreferencesStore& preferences, ToastSink& toasts,
                                            const ScreenNavigation& navigation) {
  return {.clock = clock,
          .client = *runtime.hostedClient(),
          .tokenProvider = [this] { return auth.getValidToken(); },
          .webSocketBase = [] { return AppConfig::baseWsUrl(); },
          .capture = capture,
          .preferences = preferences,
          .diagnostics = diagnostics,
          .toasts = toasts,
          .navigation = navigation,
          .testAudioFolder = TestAudio::defaultAssetFolder(),
          .apiBase = [] { return AppConfig::baseApiUrl(); }};
}

LetterImportWiring::LetterImportWiring(AppRuntime& runtime, ScreenServices& screens,
                                       WordImportNotifier& pending, Clock& clock)
    : templates(*runtime.hostedClient()),
      scanner(docfillLibraryFile(), screens, GlobalProviderContainer::instance().languageState()),
      road({.clock = clock,
            .loadTemplates = [this] { return templates.loadUserQuickTemplates(); },
            .scanner = scanner,
            .bringAppToFront = [&runtime] { return runtime.windowFocus().bringAppToFront(); },
            .dialogs = screens,
            .importer = *runtime.services().patientImport,
            .pending = pending}) {}

}  // namespace tirva
