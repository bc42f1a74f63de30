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

// The shell's page for this route carries the object name "page:" followed by this text, which
// showPage waits for.
const QString kRoute = QStringLiteral("/automatisierung/setup");

// Runs the page in the real shell window. The shell's Navigator and ScreenServices take the place
// of the recording navigation, toasts and name dialogs, so the recording members of the base stay
// empty here. The state is made by the registered factory and belongs to the page: reach it
// through pageState(), not through the state member, which stays null.
class SetupScreenPageTest : public SetupScreenFixture {
protected:
  void SetUp() override {
    SetupScreenFixture::SetUp();
    // Registered before showPage pushes the route; without a factory the route would show a
    // placeholder instead of the screen.
    services.addStateFactories(setupScreenStates(pageDeps));
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
  }
  // A QML warning fails the test even when its own expectations hold. The list is checked before
  // the window goes, so warnings raised while it is torn down do not count.
  void TearDown() override {
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
    window.reset();
    SetupScreenFixture::TearDown();
  }
  // Opens the page above "/home" and returns once it is at rest. It waits in turn for the page to
  // be current, for its state to finish loading and for the stack's transition to end, so clicks
  // and screenshots meet a settled page.
  void showPage() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    // Creation gives null when the QML cannot be loaded; the check below then prints the
    // component's errors.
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
  // Needs a current page, because page() is dereferenced unchecked. The result is null when the
  // page has no screen state of this type.
  SetupScreenState* pageState() const {
    return qobject_cast<SetupScreenState*>(page()->property("screenState").value<QObject*>());
  }
  // A missing item is recorded as a failure and returned as null.
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = findVisualItem(page(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // Expecting false means present but hidden: a name that is not on the page fails the test
  // through item() instead of passing as not shown.
  bool shows(const QString& name) const { return item(name) && item(name)->isVisible(); }
  // Searches the whole window, not just the page. A dialog that does not exist simply counts as
  // not shown, so this can be polled while waiting.
  bool dialogShown(const QString& dialog) const {
    const QQuickItem* field = findWindowItem(window.get(), dialog + QStringLiteral(":field"));
    return field && field->isVisible();
  }
  // Emits the accept button's clicked signal directly, without a mouse event. Wait for dialogShown
  // first, since the field must exist.
  void answerDialog(const QString& dialog, const QString& text) {
    typeInto(findWindowItem(window.get(), dialog + QStringLiteral(":field")), text);
    QMetaObject::invokeMethod(findWindowItem(window.get(), dialog + QStringLiteral(":accept")),
                              "clicked");
  }

  // The order of these members matters: services needs the navigator, pageDeps needs both, and the
  // engine's warning handler writes to qmlWarnings, which is therefore declared before the engine
  // and outlives it.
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
  // No window is stored, so the way on to the sequence builder is closed.
  EXPECT_FALSE(item(QStringLiteral("toSequenceBuilder"))->isEnabled());
  EXPECT_TRUE(findVisualItem(page(), QStringLiteral("patientNameCardPlace")));
  saveScreenshot(window.get(), QStringLiteral("automation_setup_first_start"));
}

TEST_F(SetupScreenPageTest, AnUnreadableConfigurationShowsThePageWithItsErrorAndThePreset) {
  preset = Json{{"targets", Json::object()}};
  // The file is written directly, so its folder has to exist first.
  ensureConfigDirectory();
  // The array and the object are left open, so the text cannot be parsed.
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
  // The key name comes from the hotkey's label, F3 in the fixture. The other record button below
  // is disabled but keeps its usual text.
  EXPECT_EQ(item(QStringLiteral("record:generic"))->property("text"), "Press F3 over target...");
  EXPECT_FALSE(item(QStringLiteral("record:patient_name"))->isEnabled());
  EXPECT_EQ(item(QStringLiteral("record:patient_name"))->property("text"),
            "Record Patient Name Target");
  ASSERT_TRUE(transferHotkey.handler);

  // Taken before the push, because afterwards page() is the settings page. The covered page stays
  // alive on the stack, so its state can still be asked.
  SetupScreenState* state = pageState();
  shellNavigator.push(QStringLiteral("/settings"));
  ASSERT_TRUE(waitUntil([&] { return !transferHotkey.handler; }));
  EXPECT_FALSE(state->capturing());
}

// The hotkey over a field while the window query is open: the name dialog opens only once the
// query is answered, so each text goes to the question on screen.
TEST_F(SetupScreenPageTest, TheNameDialogWaitsForTheOpenWindowQuery) {
  addPracticeWindow();
  showPage();
  QMetaObject::invokeMethod(item(QStringLiteral("record:generic")), "clicked");
  QMetaObject::invokeMethod(item(QStringLiteral("selectEmrWindow")), "clicked");
  ASSERT_TRUE(waitUntil([&] { return dialogShown(QStringLiteral("windowQueryDialog")); }));
  ASSERT_TRUE(transferHotkey.press());
  // Gives a name dialog that opened too early the chance to appear, so that the check below means
  // something.
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialogShown(QStringLiteral("targetNameDialog")));
  saveScreenshot(window.get(), QStringLiteral("automation_setup_query_while_capturing"));

  answerDialog(QStringLiteral("windowQueryDialog"), QStringLiteral("praxis"));
  ASSERT_TRUE(waitUntil([&] { return dialogShown(QStringLiteral("targetNameDialog")); }));
  answerDialog(QStringLiteral("targetNameDialog"), QStringLiteral("Befund"));
  ASSERT_TRUE(waitUntil([&] { return !pageState()->capturing(); }));
  const Json stored = storedDocument();
  // The text typed into each dialog ended in its own place: "praxis" as the search and "Befund" as
  // the target, stored under the key befund.
  EXPECT_EQ(stored["emrWindow"]["searchCriteria"], "praxis");
  EXPECT_EQ(stored["targets"]["befund"]["friendlyName"], "Befund");
}

// "Back to Automatisierung" on the group or execution screen opens the page anew above home: the
// old page goes after the new one started, and the library stays set up for the new one.
TEST_F(SetupScreenPageTest, APageOpenedAnewAboveTheOldOneKeepsTheLibrarySetUp) {
  const desktop_sim::Handle practice = addPracticeWindow();
  // A second field, found by its automation id, whose value the target test at the end has to
  // read.
  desktop.addElement(practice, {.controlType = desktop_sim::kEditControlType,
                                .automationId = u"txtBefund",
                                .value = u"Husten seit drei Tagen",
                                .bounds = {300, 300, 500, 330}});
  writeAutomationConfig(
      {{"emrWindow",
        {{"id", "emr_window"},
         {"searchCriteria", "praxis"},
         {"hwnd", practice},
         {"status", "valid"}}},
       {"targets",
        {{"befund",
          {{"friendlyName", "Befund"},
           {"type", "generic"},
           {"nativeTarget", {{"automationId", "txtBefund"}, {"identificationMethod", 0}}},
           {"status", "valid"}}}}}});
  showPage();
  // Turns null by itself when the old page's state is deleted, which is how the test sees the old
  // page go.
  const QPointer<SetupScreenState> old = pageState();
  shellNavigator.push(QStringLiteral("/automatisierung/group-configuration"));
  // Removal goes on from the top while this holds. The group page and the old setup page are
  // removed, "/home" stops it, and the new setup page ends up directly above home.
  shellNavigator.pushRemovingWhile(kRoute, {}, [](const Route& above) {
    return above.name != QLatin1String("/home") && above.name != QLatin1String("/");
  });
  // Old and new page share one object name, so the name alone cannot tell them apart; the old
  // state must be gone as well.
  ASSERT_TRUE(waitUntil([&] { return !old && page()->objectName() == "page:" + kRoute; }));
  SetupScreenState* fresh = pageState();
  ASSERT_TRUE(waitUntil([&] { return !fresh->loading(); }));

  std::optional<QVariantMap> result;
  QObject::connect(fresh, &SetupScreenState::testResultReady,
                   [&](const QVariantMap& shown) { result = shown; });
  // Reading the field needs a working library. Had the old page's end shut it down for the new
  // page too, the value would not arrive.
  fresh->testTarget(QStringLiteral("befund"));
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ((*result)["text"].toString().toStdString(), "Husten seit drei Tagen");
}

}  // namespace
}  // namespace tirva::test
