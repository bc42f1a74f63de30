#pragma once

#include "app/auth/auth_service.h"
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_screen_state.h"
#include "app/auth/update_service.h"
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/auth/screen_glyphs.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_installers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

// The app shell with the sign-in screens over the devstack, driven the way a user would.
class ScreenFixture : public ::testing::Test {
protected:
  static inline const QString kPassword = QStringLiteral("Sprechstunde-9");

  // Without `checksInstallers` the installation can check no installer: an update is only
  // announced.
  explicit ScreenFixture(bool checksInstallers = true) : checksInstallers_(checksInstallers) {}

  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }
  // Every screen test also checks that the pages ran without a QML warning (binding loops,
  // type errors), closing included.
  void TearDown() override {
    window.reset();
    QStringList warnings;
    for (const QQmlError& warning : qmlWarnings) warnings.append(warning.toString());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
  }

  void show(const QString& route, const QVariant& arguments = {}) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    navigator.push(route, arguments);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->objectName() == "page:" + route; }));
  }

  // As show, in a window that has the keyboard focus, for typing and Tab.
  void showActive(const QString& route, const QVariant& arguments = {}) {
    show(route, arguments);
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // The page on top of the shell's stack.
  QQuickItem* page() const {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  QObject* screenState() const { return page()->property("screenState").value<QObject*>(); }
  // Items made by a Repeater or shown in a popup hang only in the visual tree: search it too.
  static QQuickItem* findVisual(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    if (QQuickItem* found = findItem(root, name)) return found;
    for (QQuickItem* child : root->childItems()) {
      if (QQuickItem* found = findVisual(child, name)) return found;
    }
    return nullptr;
  }
  // Anywhere in the window, popups included.
  QQuickItem* windowItem(const QString& name) const {
    QQuickItem* top = window->contentItem();
    while (top->parentItem()) top = top->parentItem();
    return findVisual(top, name);
  }
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = findVisual(page(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  QString text(const QString& name) const { return item(name)->property("text").toString(); }
  bool visible(const QString& name) const { return item(name)->isVisible(); }

  // What a user's typing ends in: the new text and the edit signal.
  void type(const QString& name, const QString& value) {
    QQuickItem* field = item(name);
    field->setProperty("text", value);
    QMetaObject::invokeMethod(field, "textEdited");
  }
  void click(const QString& name) { QMetaObject::invokeMethod(item(name), "clicked"); }
  void press(Qt::Key key) { QTest::keyClick(window.get(), key); }
  // Key by key into the focused item.
  void typeKeys(const QString& keys) {
    for (const QChar key : keys) QTest::keyClick(window.get(), key.toLatin1());
  }
  // Nothing in the window or the page's popups stands in for an icon of the set.
  void expectOnlyIconsOfTheSet(const QString& where = {}) {
    const QStringList problems = glyphProblems(window.get(), page());
    EXPECT_TRUE(problems.isEmpty()) << where.toStdString() << "\n"
                                    << problems.join(u'\n').toStdString();
  }
  // The objectName of the item with the keyboard focus (its TextField for a password field).
  QString focused() const {
    QQuickItem* item = window->activeFocusItem();
    return item ? item->objectName() : QString();
  }
  bool waitForRoute(const QString& route) {
    return waitUntil([&] { return page() && page()->objectName() == "page:" + route; });
  }

  // A confirmed account with `verifiedFactors` verified TOTP factors; answers their secrets.
  QStringList createAccount(const QString& email, int verifiedFactors) {
    devstack.createUser(email, kPassword);
    QStringList secrets;
    if (verifiedFactors == 0) return secrets;
    runTask(auth.signIn(email, kPassword));
    for (int i = 0; i < verifiedFactors; ++i) {
      const TotpEnrollment enrollment =
          runTask(auth.enrollTotp(QStringLiteral("Gerät ") + QString::number(i + 1)));
      runTask(auth.verifyEnrollment(enrollment.factorId, currentTotpCode(enrollment.secret)));
      secrets.append(enrollment.secret);
    }
    runTask(auth.signOut());
    return secrets;
  }

  // What the documentation categories answer: whether users.specialty is set.
  QCoro::Task<bool> userHasSpecialty() {
    HostedQuery query = client.from(QStringLiteral("users"));
    query.select(QStringLiteral("specialty"))
        .eq(QStringLiteral("user_id"), Json(auth.currentUser()->id));
    const std::optional<Json> row = co_await query.maybeSingle(std::chrono::seconds(5));
    co_return row && row->value("specialty", Json()).is_string() &&
        !row->value("specialty", QString()).isEmpty();
  }

  HostedDevstack devstack;
  TempFolder folder;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  MemorySecureStore store;
  HostedClient client{devstack.clientOptions(), clock, store};
  LocalDataOwners localData;
  AuthService auth{client, store, localData};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  Navigator navigator;
  SecretClipboard clipboard{clock};
  // Installers are checked for real against the test publisher; starting them is recorded.
  const bool checksInstallers_;
  AuthenticodeSignatureCheck installerSignature{testInstallerPublisher()};
  RecordingProgramStarter programs;
  UpdateService updates{client,   clock,         checksInstallers_ ? &installerSignature : nullptr,
                        programs, folder.path(), [this] { ++programs.quits; }};
  int categoryReloads = 0;
  ScreenServices services{navigator, *language};
  SignInServices signIn{navigator,
                        auth,
                        store,
                        *language,
                        clock,
                        clipboard,
                        &updates,
                        services,
                        ScreenHooks{[this]() -> QCoro::Task<> {
                                      ++categoryReloads;
                                      co_return;
                                    },
                                    [this] { return userHasSpecialty(); }}};
  const bool factoriesAdded = [this] {
    services.addStateFactories(signInScreenStates(signIn));
    return true;
  }();
  QList<QQmlError> qmlWarnings;
  QQmlEngine engine;
  const QMetaObject::Connection warningsCaught =
      QObject::connect(&engine, &QQmlEngine::warnings,
                       [this](const QList<QQmlError>& warnings) { qmlWarnings += warnings; });
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
};

}  // namespace tirva::test
