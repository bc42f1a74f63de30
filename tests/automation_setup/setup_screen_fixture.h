/*
 * Builds a SetupScreenState with dependencies that a test can steer and inspect. A test arranges
 * the preset, the hotkey, the desktop or the configuration file, calls open(), and then drives the
 * state directly. Questions arrive as signals recorded in prompts and confirmations, and results
 * are read from the recorded toasts, the opened routes and the stored file. The dependencies refer
 * to members of the fixture, so the state has to go before them, which TearDown sees to.
 */
#pragma once

#include "app/automation_setup/setup_screen_services.h"
#include "app/automation_setup/setup_screen_state.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/core/language_state.h"
#include "app/detection/patient_detection.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/preferences_store.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"
#include "tests/automation/library_fixture.h"
#include "tests/automation_setup_names/held_name_dialogs.h"
#include "tests/support/automation_config_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_calls.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"

#include <QFile>

namespace tirva::test {

// Keeps toasts in the order shown and drops the last argument, so tests cannot check that number.
class RecordedToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  // Compares kind, title and text exactly. Called with two arguments it matches a toast without
  // text, so one with the same title and some text does not count.
  bool has(const QString& kind, const QString& title, const QString& text = {}) const {
    return shown.contains(ShownToast{kind, title, text});
  }
  QList<ShownToast> shown;
};

// The page's route alone on the stack; what the page opens is recorded.
class RecordedNavigation final : public ScreenNavigation {
public:
  void push(const QString& name, const QVariant&) override { opened << name; }
  void replace(const QString& name, const QVariant&) override { opened << name; }
  bool pop() override { return false; }
  void replaceAll(const QString& name, const QVariant&) override { opened << name; }
  void pushRemovingWhile(const QString& name, const QVariant&,
                         const std::function<bool(const Route&)>&) override {
    opened << name;
  }
  const Route* current() const override { return &route; }
  // The page's route exists as long as the ids agree. A test that sets route.id to 0 makes the
  // question for id 1 answer false, as if the route had left the stack.
  bool hasRoute(quint64 id) const override { return id == route.id; }
  Route route{QStringLiteral("/automatisierung/setup"), {}, 1};
  QStringList opened;
};

// The transfer hotkey as the capture borrows it: the handler it holds while diverted.
struct FakeTransferHotkey {
  std::function<void()> handler;
  bool exists = true;
  QString label = QStringLiteral("F3");
  int restores = 0;

  // The three functions capture this object, so it must stay in place and outlive the copies
  // handed out. They read exists and label at call time, which lets a test change either after the
  // page was built.
  CaptureHotkey hotkey() {
    return {[this](std::function<void()> next) {
              if (!exists) return false;
              handler = std::move(next);
              return true;
            },
            [this] {
              handler = nullptr;
              ++restores;
            },
            [this] { return label; }};
  }
  // A press of the hotkey: the alternate handler when one is set, else the normal flow.
  bool press() {
    if (!handler) return false;
    handler();
    return true;
  }
};

// The setup page's state over the UI automation library on the simulated desktop, a
// configuration file in a temporary folder, a preset the test chooses and a fake hotkey.
// Dialogs are answered by the test through the state's prompt and confirmation signals.
class SetupScreenFixture : public LibraryFixture {
protected:
  // Reset at both ends of a test, so that a configuration path from one test does not carry over
  // into the next with its own folder.
  SetupScreenFixture() { resetConfigPathForTesting(); }
  ~SetupScreenFixture() override { resetConfigPathForTesting(); }

  void SetUp() override {
    LibraryFixture::SetUp();
    // The configuration path depends on this variable, so it is bound before a test writes a
    // configuration or opens the page.
    folder.bindVariable("APPDATA", QStringLiteral("appdata"));
  }
  void TearDown() override {
    // The state goes first, while the library and desktop of the base fixture are still set up.
    state.reset();
    LibraryFixture::TearDown();
  }

  // Opens the page and waits until its initialisation ended.
  void open() { open(deps); }
  // The signals are connected after construction, so a question asked inside the constructor would
  // not be recorded.
  void open(const SetupScreenDependencies& with) {
    state = std::make_unique<SetupScreenState>(with);
    QObject::connect(state.get(), &SetupScreenState::textPromptRequested,
                     [this](const QString& kind) { prompts << kind; });
    QObject::connect(state.get(), &SetupScreenState::confirmationRequested,
                     [this](const QString& title, const QString& text) {
                       confirmations << title + u'|' + text;
                     });
    // A failed ASSERT leaves this helper, not the calling test.
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
  }
  // A missing, unopenable or unparsable file gives a null document. Tests use is_null() to show
  // that nothing was written.
  Json storedDocument() const {
    QFile file(automationConfigPath());
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return parseJson(file.readAll()).value_or(Json());
  }
  // A practice-system window with one edit field under the cursor.
  desktop_sim::Handle addPracticeWindow(std::u16string title = u"Praxis - Akte") {
    const desktop_sim::Handle window = desktop.addWindow({.title = title, .processId = 4711});
    // The process name the page stores, praxis.exe, is the last part of this path.
    desktop.setProcessImage(4711, u"C:\\Praxis\\praxis.exe");
    desktop.setWindowBounds(window, {0, 0, 800, 600});
    const auto panel = desktop.addElement(
        window, {.controlType = 50033, .className = u"TPanel", .bounds = {0, 0, 400, 300}});
    desktop.addElement(panel, {.controlType = desktop_sim::kEditControlType,
                               .className = u"TEdit",
                               .bounds = {10, 10, 210, 30}});
    // The point 50, 20 lies inside both the panel and the edit field nested in it.
    desktop.setCursorPos(50, 20);
    return window;
  }
  // Answers the prompt the page shows now, the one asked last.
  void answerPrompt(const QVariant& text) {
    ASSERT_FALSE(prompts.isEmpty());
    state->answerTextPrompt(prompts.back(), text);
  }

  ManualClock clock;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  RecordedNavigation navigator;
  RecordedToasts toasts;
  Desktop simulatedDesktop{createSimulatedNativeDesktop(desktop)};
  AutomationConfigLoader loader{clock};
  AutomationDataService setupData{clock, loader};
  PatientDetection detection{{clock, preferences, loader, simulatedDesktop, automation}};
  FakeTransferHotkey transferHotkey;
  std::optional<Json> preset;
  int presetQueries = 0;
  HeldCalls heldPreset;
  QStringList restores;
  std::optional<CloudRestorePage> restorePage;  // what the last restore was handed
  HeldNameDialogs nameDialogs;
  SetupScreenDependencies dependencies(NativeAutomationService& library) {
    return dependencies(navigator, toasts, nameDialogs, library);
  }
  // Lets a test supply its own navigation, toasts and dialogs, as the page test does with the
  // shell's. The values are listed by position, so their order must follow the fields of
  // SetupScreenDependencies.
  SetupScreenDependencies dependencies(ScreenNavigation& navigation, ToastSink& toastSink,
                                       DialogHost& dialogHost, NativeAutomationService& library) {
    return {navigation,
            *language,
            toastSink,
            dialogHost,
            clock,
            preferences,
            library,
            setupData,
            detection.windows,
            detection.validator,
            transferHotkey.hotkey(),
            [this]() -> QCoro::Task<std::optional<Json>> {
              // Counted before the wait, so a lookup that is still held counts too. The preset is
              // read after the wait and may be changed until the release.
              ++presetQueries;
              co_await heldPreset.pass();
              co_return std::optional<Json>(preset);  // a copy: co_return would move the member
            },
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("praxisplus"); },
            [] { return false; },
            [this](CloudRestorePage page) -> QCoro::Task<> {
              restores << QStringLiteral("native");
              restorePage = page;
              co_await page.reloadConfiguration();
            },
            {}};
  }
  // Declared after the members it refers to, since members are initialised in declaration order.
  SetupScreenDependencies deps = dependencies(automation);
  // The recording lists below are destroyed before this member, so the state must already be gone
  // by then; TearDown resets it.
  std::unique_ptr<SetupScreenState> state;
  QStringList prompts;
  QStringList confirmations;
};

}  // namespace tirva::test
