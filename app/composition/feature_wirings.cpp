/*
 * Builds the long-lived objects behind the screens, the recording subsystem and the Word letter
 * import, and connects them to the runtime's hosted client. Each constructor passes earlier
 * members to later ones, so the declaration order in the header decides what is ready when.
 * Tokens, base addresses and the recording subsystem are mostly passed as callbacks, which look
 * them up at the time of use. Several callbacks capture this, so a wiring must stay at one address
 * for as long as they can be called.
 */
#include "app/composition/feature_wirings.h"

#include "app/config/automation_config_path.h"
#include "app/connectors/word/word_com_bindings.h"
#include "app/core/app_config.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/audio/test_audio.h"
#include "app/shell/navigator.h"

#include <QCoreApplication>
#include <QDir>

namespace tirva {

// Members are initialized in the header's order, whatever the order of this list. The installer
// check and programs therefore exist before updates, which takes a plain pointer to the check and
// does not own it. links, which is not listed here, is ready before notices. Moving a member in
// the header can hand a later one something not yet constructed.
ScreenWiring::ScreenWiring(AppRuntime& runtime, Navigator& navigator, SecureStore& secureStore,
                           LocalDataOwners& localData, Clock& clock, PreferencesStore& preferences,
                           BackupServices& backup, LanguageState& language,
                           CategoryConfigurationsState& categories,
                           std::function<RecordingSubsystem&()> recording)
    : auth(*runtime.hostedClient(), secureStore, localData),
      clipboard(clock),
      installerSignature(createPlatformInstallerSignatureCheck()),
      updates(*runtime.hostedClient(), clock, installerSignature.get(), programs, QDir::tempPath(),
              [] { QCoreApplication::exit(0); }),
      services(navigator, language),
      signIn(navigator, auth, secureStore, language, clock, clipboard, &updates, services,
             hooksFor(*runtime.categories())),
      documentation(navigator, language, services, clock, preferences, *runtime.hostedClient(),
                    categories),
      notices(clock, *runtime.hostedClient(), preferences, updates, backup, links),
      patients(navigator, language, auth, *runtime.hostedClient(), *runtime.patientIdentity(),
               clock, notices.services()),
      templates({.navigation = navigator,
                 .language = language,
                 .clock = clock,
                 .client = *runtime.hostedClient(),
                 .categories = categories,
                 .fill = {.clock = clock,
                          .tokenProvider = [this] { return auth.getValidToken(); },
                          .httpBase = [] { return AppConfig::baseApiUrl(); }},
                 .consultation = [recording = std::move(recording)] {
                   // The lookup happens when a template needs the consultation. Calling it during
                   // construction would be too early, because the subsystem is built after the
                   // screens.
                   RecordingSubsystem& subsystem = recording();
                   return OpenConsultation{.form = subsystem.patientForm(),
                                           .session = subsystem.recording()};
                 }}) {
  services.addStateFactories(signInScreenStates(signIn));
  services.addStateFactories(documentationScreenStates(documentation));
  services.addStateFactories(patients.screenStates());
  services.addStateFactories(templateScreenStates(templates));
}

// Static because the constructor calls it while initializing signIn, when the object is only
// partly built; it works from the categories alone.
ScreenHooks ScreenWiring::hooksFor(CategoryConfigurationService& categories) {
  return {.reloadCategories = [&categories]() -> QCoro::Task<> {
            try {
              co_await categories.loadCategories(true);
            } catch (...) {
              // Any failure of the reload is logged and ends here, so whoever awaits the hook sees
              // it finish normally.
              logWarning(QStringLiteral("Main: category reload after sign-in failed: ") +
                         describeError(std::current_exception()));
            }
          },
          .isProfileSetUp = [&categories]() { return categories.isProfileSetUp(); }};
}

// The log path callback awaits nothing; its co_return is what makes it a coroutine and so gives it
// the Task it has to return.
RecordingWiring::RecordingWiring(AppRuntime& runtime, SecureStore& secureStore,
                                 LocalDataOwners& localData, Clock& clock)
    : auth(*runtime.hostedClient(), secureStore, localData),
      diagnostics(clock, []() -> QCoro::Task<QString> { co_return automationLogPath(); }) {}

// The token callback captures this, so the wiring has to outlive whatever holds the returned
// platform. The test audio folder is worked out now, the two base addresses at each call.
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

// road comes last because it takes scanner and its callback reaches templates through this. The
// runtime's patientImport is dereferenced here, so it must be set before the wiring is made.
LetterImportWiring::LetterImportWiring(AppRuntime& runtime, ScreenServices& screens,
                                       WordImportNotifier& pending, Clock& clock,
                                       LanguageState& language)
    : templates(*runtime.hostedClient()),
      scanner(docfillLibraryFile(), screens, language),
      road({.clock = clock,
            .loadTemplates = [this] { return templates.loadUserQuickTemplates(); },
            .scanner = scanner,
            .bringAppToFront = [&runtime] { return runtime.windowFocus().bringAppToFront(); },
            .dialogs = screens,
            .importer = *runtime.services().patientImport,
            .pending = pending}) {}

}  // namespace tirva
