// The run's composition up to the consultation: the shell, the backup, the screens, the
// recording, the consultation with its letter import, and the window.
#include "app/composition/run_composition.h"

#include "app/consultation/screen/import_switch_confirmation.h"
#include "app/consultation/sidebar/warning_sounds.h"
#include "app/core/app_config.h"
#include "app/crash/known_patient_texts.h"
#include "app/detection/patient_detection.h"
#include "app/notices/notice_services.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/hosted/hosted_auth.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/recording_subsystem.h"
#include "app/shell/unreadable_data_notice.h"
#include "app/transfer/export_pickup_notifier.h"

#include <QQuickWindow>
#include <QTimer>

namespace tirva {

// Both callbacks fetch the runtime when they run instead of binding it here. They hold `services`
// by reference, so it has to outlive the shell.
void composeShell(RunPieces& run, RunServices& services) {
  services.shell = std::make_unique<AppShell>(
      run.navigator, run.deepLinks, run.clock, run.preferences,
      [&services] { return services.runtime->services().gdtImport->initialize(); },
      [&services] { services.runtime->shutdown(); });
}

std::function<QCoro::Task<>()> gdtImportReload(RunServices& services) {
  // The import service is looked up at each call, so the returned function depends on `services`
  // staying alive.
  return [&services] { return services.runtime->services().gdtImport->reload(); };
}

// Needs the runtime with its hosted client in place, since both are dereferenced at once, and has
// to come before `composeScreens`, which dereferences the backup.
void composeBackup(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  services.backup = std::make_unique<BackupServices>(
      run.clock, run.preferences, *runtime.hostedClient(), runtime.automationData(),
      createPlatformMachineIdentitySource(), gdtImportReload(services));
}

void composeScreens(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  // Every secret below the hosted session belongs to the signed-in account.
  SecureStore& accountSecrets = runtime.accountSecrets();
  services.authGates =
      std::make_unique<AuthGateFactory>(*runtime.hostedClient(), accountSecrets, run.localData);
  // `run.recording` is passed uncalled: `composeRecording` builds the recording and itself needs
  // these screens first.
  services.screens = std::make_unique<ScreenWiring>(
      runtime, run.navigator, accountSecrets, run.localData, run.clock, run.preferences,
      *services.backup, run.languageState, run.categoryConfigurations, run.recording);
  services.screens->patients.setPickups(run.exportPickup());
}

// Comes after `composeScreens`, whose services go into the platform, and before
// `composeConsultation`, which uses both the wiring's capture and the recording built here.
void composeRecording(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  services.recording = std::make_unique<RecordingWiring>(runtime, runtime.accountSecrets(),
                                                         run.localData, run.clock);
  run.buildRecording(services.recording->platform(runtime, run.clock, run.preferences,
                                                  services.screens->services, run.navigator));
}

void composeConsultation(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  ScreenWiring& screens = *services.screens;
  // The base address goes in as a function, so it is read when asked for and not fixed at this
  // point. Other parts are taken from the screens and the recording, which is why both have to be
  // composed by now.
  services.consultation = std::make_unique<ConsultationWiring>(
      ConsultationPlatform{.navigation = run.navigator,
                           .language = run.languageState,
                           .toasts = screens.services,
                           .clock = run.clock,
                           .preferences = run.preferences,
                           .client = *runtime.hostedClient(),
                           .credentials = screens.patients.credentials(),
                           .crypto = screens.patients.crypto(),
                           .cache = screens.patients.cache(),
                           .recording = run.recording(),
                           .outputMode = screens.documentation.outputMode(),
                           .categories = run.categoryConfigurations,
                           .capture = services.recording->capture,
                           .codeCatalogs = run.codeCatalogs,
                           .desktop = run.desktop,
                           .httpBase = [] { return AppConfig::baseApiUrl(); },
                           .noAudioCueFile = noAudioCuePath()});
  // Templates are loaded at each call of `loadTemplates`, through a reference to the screens,
  // which therefore have to outlive the flow.
  services.wordImportFlow = std::make_unique<WordImportFlow>(WordImportFlowServices{
      .applyService = screens.templates.applyService(),
      .loadTemplates =
          [&screens] { return screens.templates.repository().loadUserQuickTemplates(); },
      .dialogs = screens.services});
  // A launch link or a GDT file asks the doctor before it replaces a running consultation.
  runtime.setImportSwitchConfirmation([&dialogs = screens.services, &language = run.languageState,
                                       &clock = run.clock,
                                       &session = run.recording().recording()](QString identifier) {
    // The session was looked up when the callback was set, so the question concerns the recording
    // built by then.
    return confirmImportSwitch(dialogs, language, clock, session, std::move(identifier));
  });
  // The step holds a plain pointer to the flow that `services` owns, so the flow is made first and
  // has to stay for as long as the step can run.
  services.consultation->setLetterImportStep(
      [flow = services.wordImportFlow.get()](ConversationPageState& screen) {
        return flow->applyBoundTemplate(screen);
      });
}

// A practice system's patient contexts and the patients known to the crash scrubbing belong to
// the signed-in doctor.
void forgetPatientsOnSignOut(RunPieces& run, RunServices& services) {
  QObject::connect(&services.runtime->hostedClient()->auth(), &HostedAuth::authStateChanged,
                   &run.app, [&t2medContexts = run.t2medContexts](AuthChangeEvent event) {
                     // The signal reports other changes too; those leave both stores as they are.
                     if (event != AuthChangeEvent::signedOut) return;
                     t2medContexts.clear();
                     KnownPatientTexts::instance().clear();
                   });
}

// Has to follow `composeConsultation`, whose word imports it takes.
void composeLetterImport(RunPieces& run, RunServices& services) {
  services.letterImport = std::make_unique<LetterImportWiring>(
      *services.runtime, services.screens->services, services.consultation->wordImports(),
      run.clock, run.languageState);
}

// What the window reads is set up first, then the QML is loaded, then the first route is pushed;
// the window stays hidden until a later turn of the event loop.
void showWindow(RunPieces& run, RunServices& services) {
  AppRuntime& runtime = *services.runtime;
  services.screens->services.addPagePart(kHomeAppBarPlace, kPractitionerSwitcherQml);
  services.screens->services.addPagePart(kConsultationFeedbackPlace, kFeedbackDialogQml);
  runtime.screenContext().attach(services.screens->services, run.languageState);
  services.engine = std::make_unique<QQmlApplicationEngine>();
  QQmlApplicationEngine& engine = *services.engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  services.translations = std::make_unique<QmlTranslations>(engine, run.languageState);
  // Connected before the load, which can fail at once. Queued, because `exit` does nothing while
  // no event loop runs, and the load may come before that.
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &run.app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  // Set before the load, so that the root object gets them while it is created. `visible` starts
  // as false, and the timer below turns it on.
  engine.setInitialProperties(
      {{QStringLiteral("navigator"), QVariant::fromValue(&run.navigator)},
       {QStringLiteral("authGateFactory"), QVariant::fromValue(services.authGates.get())},
       {QStringLiteral("services"), QVariant::fromValue<QObject*>(&services.screens->services)},
       {QStringLiteral("windowSelection"),
        QVariant::fromValue<QObject*>(&runtime.windowSelection())},
       {QStringLiteral("visible"), false}});
  // A resource URL loads synchronously, so the root object, if there is one, exists when the call
  // returns.
  engine.load(QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
  run.navigator.push(QStringLiteral("/"));
  // Once the window's toasts can show: what was found unreadable before waits until now.
  tellUnreadableDataAsToasts(services.screens->services, run.languageState);
  // After a failed load the list is empty and `value(0)` gives a null pointer, so nothing in this
  // block runs.
  if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0))) {
    // Shown in the next turn, once the first route's page has done what it does at once (a
    // gate that knows its decision leaves by then): the first frame shows that page.
    QTimer::singleShot(0, window, [window] { window->setVisible(true); });
    runtime.setApplicationWindow(desktopHandleOf(*window));
    // The signal can come from the render thread; queued to the application object, the call runs
    // on that object's thread. Single-shot, because the signal comes with every frame and only the
    // first one counts here.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &run.app,
        [&services] { services.shell->afterFirstFrame(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  }
}

}  // namespace tirva
