// "/automatisierung/setup" in the shell's window: what a first start shows, the capture
// buttons while armed, and a covered page giving the hotkey back.
#include "tests/automation_setup/setup_screen_fixture.h"

#include "app/core/qml_translations.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"
#include "tests/support/qml_window.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace tirva::test {
namespace {

const QString kRoute = QStringLiteral("/automatisierung/setup");

class SetupScreenPageTest : public SetupScreenFixture {
protected:
  void SetUp() override {
    SetupScreenFixture::SetUp();
    services.addStateFactories(setupScreenStates(pageDeps));
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
  }
  void TearDown() override {
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
    window.reset();
    SetupScreenFixture::TearDown();
  }
  void showPage() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&shellNavigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    shellNavigator.push(QStringLiteral("/home"));
    shellNavigator.push(kRoute);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->objectName() == "page:" + kRoute; }));
    ASSERT_TRUE(pageState()) << "the route shows a placeholder, not its screen";
    ASSERT_TRUE(waitUntil([&] { return !pageState()->loading(); }));
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    ASSERT_TRUE(waitUntil([&] { return !stack->property("busy").toBool(); }));
  }
  QQuickItem* page() const {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  SetupScreenState* pageState() const {
    return qobject_cast<SetupScreenState*>(page()->property("screenState").value<QObject*>());
  }
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = findVisualItem(page(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  bool shows(const QString& name) const { return item(name) && item(name)->isVisible(); }

  Navigator shellNavigator;
  ScreenServices services{shellNavigator, *language};
  SetupScreenDependencies pageDeps = dependencies(shellNavigator, services, services, automation);
  QStringList qmlWarnings;
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(SetupScreenPageTest, AFirstStartShowsNothingRecordedThePresetAndNoWayOn) {
  preset = Json{{"targets", Json::object()}};
  showPage();

  EXPECT_TRUE(shows(QStringLiteral("noEmrWindow")));
  EXPECT_TRUE(shows(QStringLiteral("noTargets")));
  EXPECT_TRUE(shows(QStringLiteral("presetBox")));
  EXPECT_EQ(item(QStringLiteral("applyPreset"))->property("text"),
            "Praxisplus-Einstellungen übernehmen");
  EXPECT_FALSE(item(QStringLiteral("toSequenceBuilder"))->isEnabled());
  EXPECT_TRUE(findVisualItem(page(), QStringLiteral("patientNameCardPlace")));
  saveScreenshot(window.get(), QStringLiteral("automation_setup_first_start"));
}

TEST_F(SetupScreenPageTest, AnUnreadableConfigurationShowsThePageWithItsErrorAndThePreset) {
  preset = Json{{"targets", Json::object()}};
  ensureConfigDirectory();
  writeFile(automationConfigPath(), "{\"targets\": [");
  showPage();

  EXPECT_FALSE(shows(QStringLiteral("errorView")));
  EXPECT_TRUE(shows(QStringLiteral("configurationError")));
  EXPECT_TRUE(shows(QStringLiteral("presetBox")));
  saveScreenshot(window.get(), QStringLiteral("automation_setup_unreadable_configuration"));
}

TEST_F(SetupScreenPageTest, WhileArmedTheButtonsSayWhatToPressAndACoveredPageDisarms) {
  addPracticeWindow();
  showPage();

  QMetaObject::invokeMethod(item(QStringLiteral("record:generic")), "clicked");
  ASSERT_TRUE(pageState()->capturing());
  EXPECT_EQ(item(QStringLiteral("record:generic"))->property("text"), "Press F3 over target...");
  EXPECT_FALSE(item(QStringLiteral("record:patient_name"))->isEnabled());
  EXPECT_EQ(item(QStringLiteral("record:patient_name"))->property("text"),
            "Record Patient Name Target");
  ASSERT_TRUE(transferHotkey.handler);

  SetupScreenState* state = pageState();
  shellNavigator.push(QStringLiteral("/settings"));
  ASSERT_TRUE(waitUntil([&] { return !transferHotkey.handler; }));
  EXPECT_FALSE(state->capturing());
}

}  // namespace
}  // namespace tirva::test
