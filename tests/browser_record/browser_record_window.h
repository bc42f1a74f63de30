/*
 * Loads AppWindow.qml with a navigator and screen services held by the fixture, opens a route in
 * it and finds items for a test to operate or inspect. SetUp registers the page states built from
 * deps, so show() has to come after it. Toasts, QML warnings and calls of the backup callback are
 * collected in members along the way. TearDown destroys the window and then checks the warnings.
 */
#pragma once

// The browser-record pages in the shell's window over recorded preferences and a manual clock,
// failing on any QML warning.
#include "app/browser_record/browser_record_services.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/detection/active_cdp_connection.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/browser/cdp_client.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/backup/recording_preferences.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"

#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace tirva {

class BrowserRecordWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    QObject::connect(&services, &ScreenServices::toastRequested,
                     [this](const QString& kind, const QString& title, const QString& text, int) {
                       toasts.append({kind, title, text});
                     });
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
    services.addStateFactories(browserRecordScreenStates(deps, {connection, validator}));
  }
  void TearDown() override {
    // Destroyed before the check so that warnings raised while the page goes away count too.
    window.reset();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
  }

  void show(const QString& route) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    // A load error or a root that isn't a QQuickWindow leaves window null, and the assertion below
    // then prints the component's errors.
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    window->requestActivate();
    // Key events and activeFocusItem() depend on the window being active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The hub below it, shown as a placeholder here.
    navigator.push(QStringLiteral("/automatisierung"));
    navigator.push(route);
    ASSERT_TRUE(test::waitUntil([&] { return page() && page()->objectName() == "page:" + route; }));
    QQuickItem* stack = test::findItem(window.get(), QStringLiteral("routeStack"));
    // The new page can already be the current item while the stack is still moving it in, so the
    // name check alone would return too early.
    ASSERT_TRUE(test::waitUntil([&] { return !stack->property("busy").toBool(); }));
  }
  // Null while there is no stack or no current page, which lets show() poll it.
  QQuickItem* page() const {
    QQuickItem* stack = test::findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  QObject* screenState() const { return page()->property("screenState").value<QObject*>(); }
  // The page is searched before the rest of the window, so a name on the page wins. A miss is
  // recorded as a failure and returns null.
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = test::findVisualItem(page(), name);
    if (!found) found = test::findWindowItem(window.get(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  QString focusedName() const {
    QQuickItem* focused = window->activeFocusItem();
    return focused ? focused->objectName() : QString();
  }

  ManualClock clock{QDateTime::currentDateTimeUtc()};
  test::RecordingPreferences preferences;
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  Navigator navigator;
  ScreenServices services{navigator, *language};
  CdpService service{preferences};
  QNetworkAccessManager network;
  int backups = 0;
  ActiveCdpConnection connection;
  CdpPatientValidator validator{preferences, connection, clock};
  // Built from the members above, so it must stay below them: members are initialised in
  // declaration order. No categories are supplied, and the last callback just counts its calls.
  BrowserRecordDependencies deps{navigator,
                                 *language,
                                 services,
                                 clock,
                                 preferences,
                                 service,
                                 [this] { return std::make_shared<CdpClient>(clock, network); },
                                 []() -> QCoro::Task<bool> { co_return false; },
                                 [] { return std::optional<CategoryList>(); },
                                 []() -> QCoro::Task<CategoryList> { co_return CategoryList{}; },
                                 [this] { ++backups; }};
  QList<test::ShownToast> toasts;
  QStringList qmlWarnings;
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  // Declared after the engine so that it is destroyed first, even where TearDown has not reset it.
  std::unique_ptr<QQuickWindow> window;
};

}  // namespace tirva
