#pragma once

#include "app/auth/auth_service.h"
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_screen_state.h"
#include "app/backup/backup_services.h"
#include "app/backup/config_backup_restore_dialog_state.h"
#include "app/backup/pvs_template_picker_state.h"
#include "app/codes/catalog_assets.h"
#include "app/codes/code_catalogs.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/hotkey_preferences.h"
#include "app/consultation/sidebar/no_audio_warning.h"
#include "app/core/app_config.h"
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/filetransfer/file_transfer_services.h"
#include "app/notices/external_link.h"
#include "app/platform/base/manual_clock.h"
#include "app/settings/settings_services.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/backup/recording_preferences.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/held_calls.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/open_calls.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"
#include "tests/support/temp_folder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tirva::test {

// Records the addresses handed to the system.
class RecordingLinks final : public LinkOpener {
public:
  bool open(const QUrl& address) override {
    opened.append(address);
    return true;
  }
  QList<QUrl> opened;
};

// The shell's window with the settings of a signed-in account (aal2) over the devstack, in a
// window that has the keyboard focus, driven the way a doctor would: keys, clicks, Tab.
class SettingsFixture : public ::testing::Test {
protected:
  static inline const QString kEmail = QStringLiteral("aerztin@praxis.example");
  // The page under the one shown, to go back to (the home screen is not composed here).
  static inline const QString kBaseRoute = QStringLiteral("/login");

  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    AppConfig::resetForTesting();
    // The labels of the local backend name the port the application uses by default.
    AppConfig::setLocalPortForTesting(8000);
    QObject::connect(&services, &ScreenServices::toastRequested,
                     [this](const QString& kind, const QString& title, const QString& text, int) {
                       toasts.append({kind, title, text});
                     });
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
  }
  // Every test also checks that the pages ran without a QML warning, closing included.
  void TearDown() override {
    window.reset();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
    // A page's calls outlive it on purpose; they end with their case, not in the next one.
    // After the check: what the closed window left for later (a delayed focus) has no page
    // to reach then, as when the application quits.
    EXPECT_TRUE(endOpenCalls(clock, &heldTokens));
    AppConfig::resetForTesting();
  }

  // The settings' services, the same in every build; the form of the open consultation is
  // `openForm` (none: no consultation is open).
  void compose() {
    // Made here, so it reads what the test stored before.
    noAudioWarning = std::make_unique<NoAudioWarning>(preferences);
    settings = std::make_unique<SettingsServices>(SettingsDependencies{
        navigator, *language, services, services, clock, preferences, account.store, auth, links,
        ReferralLinks{QUrl(QStringLiteral("https://tirva.example/empfehlung")),
                      QStringLiteral("empfehlung@tirva.example"),
                      QStringLiteral("support@tirva.example")},
        *noAudioWarning,
        [this]() -> QCoro::Task<std::optional<QString>> {
          co_await heldTokens.pass();
          co_return co_await auth.getValidToken();
        },
        [this] { return backendBase; },
        [this]() -> PatientFormService& {
          if (!openForm) throw std::runtime_error("no consultation is open");
          return *openForm;
        },
        [this]() -> CodeCatalogs& { return catalogs; },
        // A copy: a returned member would be moved out.
        [this]() -> QCoro::Task<std::optional<QString>> {
          std::optional<QString> pvs = userPvs;
          co_return pvs;
        },
        [this] { return makePvsTemplatePicker(); },
        // The mode the import reads when it reloads.
        [this]() -> QCoro::Task<> {
          modesAtImportReload.append(co_await HotkeyPreferences::loadAutomationMode(preferences));
        }});
    services.addStateFactories(settings->screenStates());
    services.addStateFactories(signInScreenStates(signIn));
    BackupServices& backups = backupServices();
    fileTransfer = std::make_unique<FileTransferDependencies>(FileTransferDependencies{
        navigator, *language, services, clock, preferences,
        [this]() -> QCoro::Task<> {
          ++watcherReloads;
          co_return;
        },
        [&backups] { backups.autoBackup.scheduleFileTransfer(); },
        [&backups] { return backups.presets.fetchPresetConfig(QStringLiteral("file_transfer")); },
        [] { return true; }, backups.cloudRestore,
        [&backups](QString type, QObject* parent) -> BackupDialogState* {
          auto* dialog = new ConfigBackupRestoreDialogState(backups.sync, backups.identity,
                                                            std::move(type), parent);
          dialog->loadBackups();
          return dialog;
        },
        HelperPrograms(QStringLiteral("C:/Windows"),
                       [this](QString program, QStringList arguments) {
                         startedPrograms.append(program + u' ' + arguments.join(u' '));
                         return true;
                       })});
    services.addStateFactories(fileTransferScreenStates(*fileTransfer));
  }

  // The shell's window showing the sign-in page with `route` above it, active for the keyboard.
  void show(const QString& route = QStringLiteral("/settings")) {
    if (!settings) compose();
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    navigator.push(kBaseRoute);
    navigator.push(route);
    ASSERT_TRUE(waitForRoute(route));
    settle();
  }
  bool waitForRoute(const QString& route) {
    return waitUntil([&] { return page() && page()->objectName() == "page:" + route; });
  }
  // Until the stack's page transition has ended.
  void settle() {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    ASSERT_TRUE(waitUntil([&] { return !stack->property("busy").toBool(); }));
  }
  void screenshot(const QString& name, double scrolledTo = 0) {
    settle();
    if (QQuickItem* body = findVisualItem(page(), QStringLiteral("screenBody"))) {
      const double range = body->property("contentHeight").toDouble() - body->height();
      body->setProperty("contentY", std::max(0.0, range * scrolledTo));
    }
    saveScreenshot(window.get(), name);
  }

  QQuickItem* page() const {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  QObject* screenState() const { return page()->property("screenState").value<QObject*>(); }
  // Anywhere in the window: the items of open dialogs hang in its overlay.
  // The shown page first: the page below may use the same names.
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = page() ? findItem(page(), name) : nullptr;
    if (!found) found = findWindowItem(window.get(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  QString text(const QString& name) const { return item(name)->property("text").toString(); }
  bool visible(const QString& name) const { return item(name)->isVisible(); }
  bool enabled(const QString& name) const { return item(name)->isEnabled(); }
  void click(const QString& name) { QMetaObject::invokeMethod(item(name), "clicked"); }
  // A click of the mouse in the middle of the item, as a doctor's.
  // Focused first, so the page scrolls it into view.
  void clickWithMouse(const QString& name) {
    QQuickItem* target = item(name);
    target->forceActiveFocus();
    const auto centre = [target] {
      return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    };
    EXPECT_TRUE(waitUntilPlaced([&]() -> std::optional<QPointF> {
      if (target->width() <= 0) return std::nullopt;
      return centre();
    }));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre().toPoint());
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window.get(), key, modifiers);
  }
  // Typed key by key, also characters beyond Latin-1 ("ö").
  void typeKeys(const QString& keys) {
    for (const QChar key : keys) {
      // Printable ASCII keys have their upper-case character as key code.
      const Qt::Key code = key.unicode() >= 0x20 && key.unicode() < 0x7f
                               ? Qt::Key(key.toUpper().unicode())
                               : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, window.get(), code, QString(key), Qt::NoModifier);
    }
  }
  QString focusedName() const {
    QQuickItem* focused = window->activeFocusItem();
    return focused ? focused->objectName() : QString();
  }
  // The object name of the next item Tab reaches; nothing focusable without a name counts.
  QString tabToNextNamed() {
    for (int step = 0; step < 10; ++step) {
      press(Qt::Key_Tab);
      if (!focusedName().isEmpty()) return focusedName();
    }
    return {};
  }
  // Whether the dialog of that name is open (a dialog is no item of the page's tree).
  bool dialogOpen(const QString& name) const {
    QObject* dialog = page()->findChild<QObject*>(name);
    return dialog && dialog->property("opened").toBool();
  }
  bool waitForDialog(const QString& name, bool open = true) {
    return waitUntil([&] { return dialogOpen(name) == open; });
  }
  // The template picker over the account's backup services, made on first use.
  PvsTemplatePickerState* makePvsTemplatePicker() {
    BackupServices& backups = backupServices();
    return new PvsTemplatePickerState(backups.presets, backups.restore, backups.exporter);
  }
  BackupServices& backupServices() {
    if (!backup) {
      resetConfigPathForTesting();
      backup = std::make_unique<BackupServices>(clock, preferences, account.client, setupData,
                                                std::make_unique<FakeMachineIdentity>());
    }
    return *backup;
  }
  bool hasToast(const QString& kind, const QString& title, const QString& text = {}) const {
    return toasts.contains(ShownToast{kind, title, text});
  }
  std::optional<bool> storedBool(const char* key) {
    return runTask(preferences.getBool(QString::fromLatin1(key)));
  }

  HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  HostedAccount account{devstack, clock, kEmail};
  TempFolder folder;
  QString appData = folder.bindVariable("APPDATA", "roaming");
  RecordingPreferences preferences;
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  LocalDataOwners localData;
  AuthService auth{account.client, account.store, localData};
  Navigator navigator;
  ScreenServices services{navigator, *language};
  RecordingLinks links;
  SecretClipboard clipboard{clock};
  SignInServices signIn{navigator, auth,    account.store, *language, clock,
                        clipboard, nullptr, services,      {}};
  QString backendBase = QStringLiteral("http://127.0.0.1:9");
  // Holds the backend calls of the settings pages at their token, for leaving a page meanwhile.
  HeldCalls heldTokens;
  PatientFormService* openForm = nullptr;
  // The practice system recorded for the account.
  std::optional<QString> userPvs;
  CodeCatalogs catalogs{catalogAssetFolder(), hostedRegisterDependencies(account.client)};
  AutomationConfigLoader configLoader{clock};
  AutomationDataService setupData{clock, configLoader, {}};
  std::unique_ptr<BackupServices> backup;
  std::unique_ptr<NoAudioWarning> noAudioWarning;
  std::unique_ptr<SettingsServices> settings;
  std::unique_ptr<FileTransferDependencies> fileTransfer;
  int watcherReloads = 0;
  // The stored mode at each reload of the import the settings' pages asked for.
  QStringList modesAtImportReload;
  // "program argument ..." per start.
  QStringList startedPrograms;
  QList<ShownToast> toasts;
  QStringList qmlWarnings;
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
};

}  // namespace tirva::test
