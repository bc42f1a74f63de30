#pragma once

#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/category_configurations_state.h"
#include "app/documentation/documentation_services.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"
#include "tests/support/temp_folder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

// The app shell with the profile and text-block screens over the devstack, for a signed-in
// account at aal2, driven the way a doctor would.
class DocumentationScreenFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    CategoryConfigurationService::clearCache();
    QObject::connect(&services, &ScreenServices::toastRequested,
                     [this](const QString& kind, const QString& title, const QString& text, int) {
                       toasts.append({kind, title, text});
                     });
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
  }
  void TearDown() override {
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
    window.reset();
    CategoryConfigurationService::clearCache();
  }

  // Opens `route` on top of a first page, as a screen reached from elsewhere.
  void show(const QString& route) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    navigator.push(QStringLiteral("/home"));
    navigator.push(route);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->objectName() == "page:" + route; }));
    ASSERT_TRUE(screenState()) << "the route shows a placeholder, not its screen";
    settle();
  }
  // Until the stack's page transition has ended, so pictures show the page in place.
  void settle() {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    ASSERT_TRUE(waitUntil([&] { return !stack->property("busy").toBool(); }));
  }
  // `scrolledTo` 0 shows the top of the page, 1 its end.
  void screenshot(const QString& name, double scrolledTo = 0) {
    settle();
    QQuickItem* body = item(QStringLiteral("screenBody"));
    const double range = body->property("contentHeight").toDouble() - body->height();
    body->setProperty("contentY", std::max(0.0, range * scrolledTo));
    saveScreenshot(window.get(), name);
  }

  QQuickItem* page() const {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  QObject* screenState() const { return page()->property("screenState").value<QObject*>(); }
  QQuickItem* item(const QString& name, QQuickItem* root = nullptr) const {
    QQuickItem* found = findVisualItem(root ? root : page(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // Anywhere in the window: the items of open dialogs hang in its overlay.
  QQuickItem* windowItem(const QString& name) const {
    QQuickItem* found = findWindowItem(window.get(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  void clickInWindow(const QString& name) {
    QMetaObject::invokeMethod(windowItem(name), "clicked");
  }
  // Whether the page's dialog `name` is open (a dialog is no item of the page's tree).
  bool dialogOpen(const QString& name) const {
    QObject* dialog = page()->findChild<QObject*>(name);
    EXPECT_TRUE(dialog) << name.toStdString();
    return dialog && dialog->property("opened").toBool();
  }
  QString text(const QString& name, QQuickItem* root = nullptr) const {
    return item(name, root)->property("text").toString();
  }
  bool visible(const QString& name, QQuickItem* root = nullptr) const {
    return item(name, root)->isVisible();
  }
  bool enabled(const QString& name, QQuickItem* root = nullptr) const {
    return item(name, root)->isEnabled();
  }
  void type(const QString& name, const QString& value, QQuickItem* root = nullptr) {
    typeInto(item(name, root), value);
  }
  void click(const QString& name, QQuickItem* root = nullptr) {
    QMetaObject::invokeMethod(item(name, root), "clicked");
  }
  bool hasToast(const QString& kind, const QString& title, const QString& text = {}) const {
    return toasts.contains(ShownToast{kind, title, text});
  }

  // The account's row of "users" and other tables, past the policies. The account's "users"
  // row exists from its creation on: seeding it updates it.
  void seedRows(const char* table, const Json& rows) {
    Json request{{"table", table}, {"rows", rows}};
    if (QLatin1String(table) == QLatin1String("users")) request["on_conflict"] = "user_id";
    devstack.control("POST", "/rows", request);
  }
  // The account's "users" row goes, as for an account whose row was removed.
  void removeProfileRow() {
    devstack.removeRows(QStringLiteral("users"), QStringLiteral("user_id"), account.id);
  }
  Json rows(const QString& table) {
    return devstack.control("GET", QStringLiteral("/rows?table=") + table);
  }

  HostedDevstack devstack;
  TempFolder folder;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  HostedAccount account{devstack, clock, QStringLiteral("aerztin@praxis.example")};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  Navigator navigator;
  ScreenServices services{navigator, *language};
  CategoryConfigurationService categoryService{account.client};
  CategoryConfigurationsState categories{categoryService};
  DocumentationServices documentation{navigator,   *language,      services,  clock,
                                      preferences, account.client, categories};
  const bool factoriesAdded = [this] {
    services.addStateFactories(documentationScreenStates(documentation));
    return true;
  }();
  QList<ShownToast> toasts;
  QStringList qmlWarnings;
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
};

}  // namespace tirva::test
