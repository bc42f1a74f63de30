// "/cdp/configuration" in the shell's window, over stored settings and a stored discovery,
// driven by keyboard and mouse: the first field, the picker, the mapping rows and Save.
#include "app/browser_record/browser_record_services.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/cdp_service.h"
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/platform/cdp_client.h"
#include "app/platform/manual_clock.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/backup/recording_preferences.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kRoute = QStringLiteral("/cdp/configuration");

class CdpConfigurationScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    QObject::connect(
        &services, &ScreenServices::toastRequested,
        [this](const QString& kind, const QString& text, int) { toasts << kind + u':' + text; });
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
    services.addStateFactories(browserRecordScreenStates(deps));
  }
  void TearDown() override {
    window.reset();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
  }

  void show() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The hub below it, shown as a placeholder here.
    navigator.push(QStringLiteral("/automatisierung"));
    navigator.push(kRoute);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->objectName() == "page:" + kRoute; }));
    ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
    QQuickItem* stack = test::findItem(window.get(), QStringLiteral("routeStack"));
    ASSERT_TRUE(waitUntil([&] { return !stack->property("busy").toBool(); }));
  }
  QQuickItem* page() const {
    QQuickItem* stack = test::findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  QObject* screenState() const { return page()->property("screenState").value<QObject*>(); }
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
  bool pickerOpen() const {
    QObject* dialog = page()->findChild<QObject*>(QStringLiteral("fieldPicker"));
    return dialog && dialog->property("opened").toBool();
  }

  ManualClock clock{QDateTime::currentDateTimeUtc()};
  test::RecordingPreferences preferences;
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  Navigator navigator;
  ScreenServices services{navigator, *language};
  CdpService service{preferences};
  QNetworkAccessManager network;
  int backups = 0;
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
  QStringList toasts;
  QStringList qmlWarnings;
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(CdpConfigurationScreenTest, AFieldIsPickedByKeyboardShownInItsRowAndSaved) {
  runTask(preferences.setString(
      CdpConfiguration::kScrapedFieldsKey,
      R"([{"selector":"#reason","stableSelector":"#reason","label":"Reason","type":"INPUT"},)"
      R"({"selector":"#notes > textarea","stableSelector":"#notes > textarea","placeholder":"Notes"}])"));
  show();
  EXPECT_EQ(focusedName(), "emrUrl");
  EXPECT_EQ(item("mappedSummary")->property("text").toString(), "Mapped Fields: 0 / 12");
  EXPECT_EQ(item("scrapedCount")->property("text").toString(), "2 fields available");
  EXPECT_FALSE(item("scrape")->isEnabled()) << "nothing to discover before a connection";

  QMetaObject::invokeMethod(item("mapping:history"), "chosen");
  ASSERT_TRUE(waitUntil([&] { return pickerOpen(); }));
  EXPECT_EQ(focusedName(), "pickerSearch");
  EXPECT_EQ(item("pickerConfirm")->property("text").toString(), "Clear Mapping");
  for (const QChar key : QStringLiteral("REAS"))
    QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key(key.unicode()), QString(key),
                        Qt::NoModifier);
  ASSERT_TRUE(
      waitUntil([&] { return item("pickerCount")->property("text") == "1 fields available"; }));
  QObject* picker =
      page()->findChild<QObject*>("fieldPicker")->property("picker").value<QObject*>();
  QMetaObject::invokeMethod(picker, "select", Q_ARG(QString, "#reason"));
  EXPECT_EQ(item("pickerConfirm")->property("text").toString(), "Select Field");
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !pickerOpen(); }));
  EXPECT_EQ(item("mappedSummary")->property("text").toString(), "Mapped Fields: 1 / 12");
  test::saveScreenshot(window.get(), QStringLiteral("cdp_configuration"));

  QMetaObject::invokeMethod(item("saveButton"), "clicked");
  ASSERT_TRUE(waitUntil([&] { return backups == 1; }));
  EXPECT_TRUE(toasts.contains("success:Configuration saved"));
  const std::optional<QString> mappings =
      runTask(preferences.getString(CdpConfiguration::kFieldMappingsKey));
  EXPECT_EQ(parseJson(mappings->toUtf8())->at("history"), "#reason");

  item("emrUrl")->forceActiveFocus();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return navigator.depth() == 1; }));
}

}  // namespace
}  // namespace tirva
