// The execution and group pages in a window of their own, over their real states: what they
// show and that they load without a QML warning.
#include "app/sequence_execution/group_configuration_screen_state.h"
#include "tests/sequence_execution/execution_fixture.h"
#include "tests/support/qml_window.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QTest>

namespace tirva::test {
namespace {

class ExecutionPageTest : public SequenceExecutionScreenTest {
protected:
  // `page` ("SequenceExecutionScreen" or "GroupConfigurationScreen") over `state`.
  void show(const QString& page, QObject* state) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Connected before the page is created, so that warnings raised during loading are collected
    // too.
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
      for (const QQmlError& warning : list) warnings << warning.toString();
    });
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tirva.SequenceExecution
ApplicationWindow {
    id: window
    required property var state
    width: 1000; height: 800; visible: true
    QtObject {
        id: services
        function createState(name) { return window.state }
    }
    %1 { anchors.fill: parent; services: services }
})")
                          .arg(page)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/harness.qml")));
    // The state is a required property and has to be given at creation. If creation fails or the
    // root is no window, the pointer is null and the assertion below prints the component's
    // errors.
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{"state", QVariant::fromValue(state)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  QString text(const char* name) const {
    QQuickItem* item = findWindowItem(window.get(), QString::fromLatin1(name));
    EXPECT_TRUE(item) << name;
    // A missing item has already failed the test above; the empty string keeps the check from
    // dereferencing null.
    return item ? item->property("text").toString() : QString();
  }
  void TearDown() override {
    // The window is destroyed before the warnings are checked, so those raised while it closes
    // count as well, and before the base deletes the screen it shows.
    window.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    SequenceExecutionScreenTest::TearDown();
  }

  // Declared before the window, so that the engine is still there when the window is destroyed.
  QQmlEngine engine;
  QStringList warnings;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(ExecutionPageTest, ThreeGroupsShowTheirChoiceAndPlay) {
  // Two pauses split five steps into three groups. The status counts the pauses as actions, hence
  // 5, while the title counts groups.
  save(Json::array({clickOn("anamnese"), pause(123), pasteInto("diagnose", "{diagnosis}"),
                    pause(123), step("ensureWindowFocus", Json::object())}));
  show(QStringLiteral("SequenceExecutionScreen"), &open());
  EXPECT_EQ(text("statusText"), "Ready to execute 5 actions");
  EXPECT_EQ(text("groupTitle"), "Select Groups to Execute (3 of 3 selected)");
  EXPECT_TRUE(findWindowItem(window.get(), "playButton")->isEnabled());
  // Changed on the state and not by a click: the title has to follow without the page being loaded
  // again.
  screen->deselectAll();
  EXPECT_EQ(text("groupTitle"), "Select Groups to Execute (0 of 3 selected)");
  saveScreenshot(window.get(), QStringLiteral("sequence_execution"));
}

TEST_F(ExecutionPageTest, TheGroupPageShowsOneCardPerGroup) {
  navigator.push(QStringLiteral("/automatisierung/group-configuration"));
  QList<SequenceAction> actions;
  // This page takes its actions directly, so no setup is saved and no execution screen is opened.
  for (const Json& action : kTwoGroups) actions.append(SequenceAction::fromJson(action));
  GroupConfigurationScreenState state(compose(), {actions, {}});
  show(QStringLiteral("GroupConfigurationScreen"), &state);
  // Cards are numbered from 0, so finding number 1 shows that the second group has its card.
  EXPECT_TRUE(findWindowItem(window.get(), "groupCard:1"));
  EXPECT_FALSE(findWindowItem(window.get(), "noGroups")->isVisible());
  // Choosing the split for the first group must bring up the length field of that same card.
  state.setExecutionType(0, SplitLongTextConfig::kType);
  EXPECT_TRUE(findWindowItem(window.get(), "maxLength:0")->isVisible());
  saveScreenshot(window.get(), QStringLiteral("group_configuration"));
}

}  // namespace
}  // namespace tirva::test
