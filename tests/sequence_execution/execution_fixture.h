/*
 * Sets up what the execution and group screens need: the real library, configuration store and
 * executor over a simulated desktop, with time, navigation, toasts and program starts under the
 * test's control. A test first saves a setup, then opens the screen, which loads it, and then
 * plays it or acts on its state. The step helpers build the stored JSON form of a sequence, so the
 * tests go through the same loading as a stored setup. A held executor can take the real one's
 * place to keep a run going.
 */
#pragma once

#include "app/automation/automation_cache_service.h"
#include "app/automation/native_sequence_executor.h"
#include "app/automation/paste_text.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/automation/sequence_cancel.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/core/language_state.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/async.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/preferences_store.h"
#include "app/sequence_builder/sequence_saving.h"
#include "app/sequence_execution/sequence_execution_screen_state.h"
#include "app/ui/toast_sink.h"
#include "tests/automation/library_fixture.h"
#include "tests/automation/simulated_practice_system.h"
#include "tests/sequence_execution/stack_navigation.h"
#include "tests/support/automation_config_file.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"

#include <QCoreApplication>
#include <QFile>

namespace tirva::test {

inline const QString kRoute = QStringLiteral("/automatisierung/execution");

// A step without a target gets a JSON null under targetId; the key is not left out.
inline Json step(const char* type, const Json& parameters, const char* targetId = nullptr) {
  return {{"type", type},
          {"targetId", targetId ? Json(targetId) : Json(nullptr)},
          {"parameters", parameters}};
}
inline Json pasteInto(const char* targetId, const char* text) {
  return step("pasteToTargetSimple", {{"text", text}}, targetId);
}
inline Json clickOn(const char* targetId) {
  return step("clickTarget", Json::object(), targetId);
}
// A pause between other steps is where the tests expect one group to end and the next to begin:
// two pauses make three groups.
inline Json pause(int ms) {
  return step("delay", {{"milliseconds", ms}});
}
// The automation id doubles as the friendly name, so one string identifies the target on screen
// and in the window.
inline Json target(const char* automationId) {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", "valid"},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}
inline const Json kEmrWindow = {{"searchCriteria", "Praxis - Akte"}, {"status", "valid"}};
// Two groups: the history into its field, then the diagnosis into its own.
inline const Json kTwoGroups =
    Json::array({clickOn("anamnese"), pasteInto("anamnese", "{history}"), pause(123),
                 clickOn("diagnose"), pasteInto("diagnose", "{diagnosis}")});

// A run that lasts until the test ends it, to act while the screen is executing.
class HeldExecutor final : public SequenceExecutor {
public:
  // Ignores its arguments, counts the start and then stays suspended until the test settles the
  // outcome, which becomes the result of the run.
  QCoro::Task<ExecutionResult> executeSequence(QList<SequenceAction>, WindowHandle, bool,
                                               std::optional<GroupExecutionConfig>,
                                               SequenceRunInputs) override {
    ++runs;
    co_return co_await outcome.wait();
  }
  Settlement<ExecutionResult> outcome;
  // Lets a test tell whether a run was started at all, or started twice.
  int runs = 0;
};

class RecordingToasts final : public ToastSink {
public:
  // Keeps the toasts in the order they were shown and drops the last argument.
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  QList<ShownToast> shown;
};

// The automation screens over the real UI automation library, configuration store and executor,
// against a simulated practice system's window.
class SequenceExecutionScreenTest : public LibraryFixture {
protected:
  // The base comes first, since the practice system is built on the desktop. The cancel request
  // and the configuration path live outside the fixture, so they are cleared here as well as in
  // TearDown. The two routes pushed below the execution page give it pages to go back to.
  void SetUp() override {
    LibraryFixture::SetUp();
    resetConfigPathForTesting();
    clearSequenceCancel();
    folder.bindVariable("APPDATA", "roaming");
    practice.emplace(desktop);
    navigator.push(QStringLiteral("/home"));
    navigator.push(QStringLiteral("/automatisierung/sequence-builder"));
    navigator.push(kRoute);
  }
  void TearDown() override {
    // The screen goes first, while the services and the library it works with still exist.
    screen.reset();
    clearSequenceCancel();
    resetConfigPathForTesting();
    LibraryFixture::TearDown();
  }
  void save(const Json& sequence, const Json& emrWindow = kEmrWindow) {
    Json document = {
        {"targets", {{"anamnese", target("anamnese")}, {"diagnose", target("diagnose")}}},
        {"sequence", sequence}};
    // Passing a JSON null leaves emrWindow out of the file, which gives a setup without a chosen
    // window.
    if (!emrWindow.is_null()) document["emrWindow"] = emrWindow;
    writeAutomationConfig(document);
  }
  // A null pointer selects the fixture's own library or executor. The services are kept in the
  // fixture, so the returned reference holds until the next call or the end of the test.
  SequenceExecutionServices& compose(NativeAutomationService* library = nullptr,
                                     SequenceExecutor* runner = nullptr) {
    services.emplace(SequenceExecutionServices{
        navigator, *language, toasts, clock, preferences, library ? *library : automation, data,
        windows, runner ? *runner : executor,
        HelperPrograms(QStringLiteral("C:/Windows"),
                       [this](QString program, QStringList arguments) {
                         // Nothing is started: the command line is recorded, and programStarts is
                         // read at the time of the call, so a test can make starts fail after the
                         // screen is open.
                         started.append(program + u' ' + arguments.join(u' '));
                         return programStarts;
                       }),
        [this](QList<SequenceAction> sequence, GroupExecutionConfig groups) {
          return saver.saveSequenceToSetupData(std::move(sequence), std::move(groups));
        }});
    return *services;
  }
  SequenceExecutionScreenState& open(NativeAutomationService* library = nullptr,
                                     SequenceExecutor* runner = nullptr) {
    screen = std::make_unique<SequenceExecutionScreenState>(compose(library, runner));
    // Initialization has finished when this returns, so the setup must be saved before open is
    // called.
    runTask(screen->initialize());
    return *screen;
  }
  // Play, with the application's clock moved on while the run waits on it.
  void playToEnd() {
    screen->play();
    // Events run before the clock moves, so that the run can reach its next wait and then be
    // released from it. The limit of 400 rounds of 50 ms, 20 seconds of simulated time, ends the
    // loop even if the run never does.
    for (int i = 0; i < 400 && screen->state() == ExecutionState::executing; ++i) {
      QCoreApplication::processEvents();
      clock.advance(std::chrono::milliseconds(50));
    }
  }
  QString executionLog() const {
    QFile file(automationLogPath());
    // A log that cannot be opened, such as one not yet written, reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
  }
  // Puts the sample patient's field through the same preparation as pasted text, so that it can be
  // compared with what arrived in the window.
  std::u16string sample(QString PatientFormData::*field) const {
    return preparePasteText(samplePatientForm().*field, std::nullopt).toStdU16String();
  }

  // Filled in SetUp, because the desktop has to be ready first.
  std::optional<SimulatedPracticeSystem> practice;
  // Members are built in the order they are declared, and later ones take earlier ones: the data
  // service needs the clock and the loader, and the executor needs the cache. Keep that order when
  // adding one.
  ManualClock clock;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  StackNavigation navigator;
  RecordingToasts toasts;
  Desktop windowsDesktop{createSimulatedNativeDesktop(desktop)};
  WindowUtils windows{windowsDesktop, automation};
  AutomationConfigLoader loader{clock};
  AutomationDataService data{clock, loader};
  SequenceSaver saver{data, clock, [this] { return folder.filePath("transformations.log"); }};
  // The cache and the executor call this through the fixture instead of holding a copy, so a test
  // can replace it after they are built. If the window is not found, the info is returned as it
  // was constructed.
  std::function<QCoro::Task<EMRInfo>()> detect = [this]() -> QCoro::Task<EMRInfo> {
    EMRInfo info;
    if (const auto found = windows.findWindow(QStringLiteral("Praxis - Akte"))) {
      info.windowHandle = found->hwnd;
      info.isValid = true;
    }
    co_return info;
  };
  AutomationCacheService cache{automation, loader, windows, [this] { return detect(); }, clock};
  NativeSequenceExecutor executor{{automation, data, windows, [this] { return detect(); }, clock},
                                  cache};
  std::optional<SequenceExecutionServices> services;
  std::unique_ptr<SequenceExecutionScreenState> screen;
  QStringList started;
  bool programStarts = true;
};

}  // namespace tirva::test
