/*
 * Loads the QML dialog frame into a window of its own and checks its texts, buttons, ways of
 * closing and layout from C++. Each test calls open, which builds the window from a QML text and
 * waits for the dialog, and then reaches the parts by object name. QML warnings are collected for
 * the whole test and fail it in TearDown.
 */
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tirva {
namespace {

// The frame alone in a window, with two sections and, optionally, many more.
class ActionEditorFrameTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The window goes first, so that warnings raised while it is torn down are still collected
    // before the check.
    window.reset();
    QStringList texts;
    for (const QQmlError& warning : warnings) texts.append(warning.toString());
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
  }

  // May be called several times in a test. Each call replaces the window, so items and the frame
  // pointer from an earlier call must not be used afterwards.
  void open(bool editing, bool valid, int width = 750, int height = 600, int extraSections = 0) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
      import QtQuick
      import QtQuick.Controls
      import QtQuick.Layouts
      import Tirva.Ui
      ApplicationWindow {
        width: %1; height: %2; visible: true
        property alias frame: frame
        ActionEditorDialogFrame {
          id: frame
          editing: %3
          valid: %4
          Label { objectName: "typeSection"; text: "Action Type" }
          Label { objectName: "targetSection"; text: "Target" }
          Repeater { model: %5; delegate: Rectangle { implicitHeight: 80; Layout.fillWidth: true } }
        }
      })")
                          .arg(width)
                          .arg(height)
                          .arg(editing ? "true" : "false")
                          .arg(valid ? "true" : "false")
                          .arg(extraSections)
                          .toUtf8(),
                      QUrl());
    // The cast gives null when the QML does not load or its root is no window; the assertion below
    // then prints the component's errors.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    frame = window->property("frame").value<QObject*>();
    QMetaObject::invokeMethod(frame, "open");
    // "opened" turns true only once the popup has finished opening, so the tests do not measure or
    // click during a transition.
    ASSERT_TRUE(test::waitUntil([&] { return frame->property("opened").toBool(); }));
  }
  QQuickItem* item(const char* name) {
    QQuickItem* found = test::findWindowItem(window.get(), QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  QString text(const char* name) { return item(name)->property("text").toString(); }
  // Emits the signal directly, without a mouse event. A disabled button would react as well, so
  // the enabled state has to be checked separately.
  void click(const char* name) { QMetaObject::invokeMethod(item(name), "clicked"); }

  // The order of the members matters: the list must exist before the engine whose warnings are
  // written into it and outlive it, and the window must be destroyed before the engine.
  QList<QQmlError> warnings;
  QQmlEngine engine;
  const QMetaObject::Connection warningsCaught = QObject::connect(
      &engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& more) { warnings += more; });
  std::unique_ptr<QQuickWindow> window;
  QObject* frame = nullptr;
};

TEST_F(ActionEditorFrameTest, TitleIconAndPrimaryButtonNameANewOrAnEditedAction) {
  const struct {
    bool editing;
    const char* title;
    const char* icon;
    const char* primary;
  } cases[] = {{false, "Add Action", "add", "Add Action"},
               {true, "Edit Action", "edit", "Save Changes"}};
  for (const auto& [editing, title, icon, primary] : cases) {
    open(editing, true);
    EXPECT_EQ(text("actionEditorTitle"), QLatin1String(title));
    EXPECT_EQ(text("actionEditorIcon"), QLatin1String(icon));
    EXPECT_EQ(text("actionEditorPrimary"), QLatin1String(primary));
    EXPECT_EQ(text("actionEditorCancel"), QStringLiteral("Cancel"));
    test::saveScreenshot(window.get(), editing ? "action_editor_edit" : "action_editor_add");
  }
}

TEST_F(ActionEditorFrameTest, ThePrimaryButtonFollowsTheValidationAndAsksTheEditorToSave) {
  open(false, false);
  // The frame is known here only as a QObject, so its signals are looked up by name at run time.
  QSignalSpy saves(frame, SIGNAL(saveRequested()));
  EXPECT_FALSE(item("actionEditorPrimary")->isEnabled());
  frame->setProperty("valid", true);
  EXPECT_TRUE(item("actionEditorPrimary")->isEnabled());
  click("actionEditorPrimary");
  EXPECT_EQ(saves.count(), 1);
  // Saving and closing are the editor's: the frame stays until it is accepted.
  EXPECT_TRUE(frame->property("visible").toBool());
}

TEST_F(ActionEditorFrameTest, CloseCancelAndEscapeCloseWithoutAResult) {
  for (const char* way : {"actionEditorClose", "actionEditorCancel", "Escape"}) {
    // A new window for each way of closing, with new spies, so every count starts at zero.
    open(true, true);
    QSignalSpy rejected(frame, SIGNAL(rejected()));
    QSignalSpy accepted(frame, SIGNAL(accepted()));
    if (QLatin1String(way) == QLatin1String("Escape")) {
      // Key events reach the dialog through the focus of an active window; the other two ways need
      // no focus.
      window->requestActivate();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
      QTest::keyClick(window.get(), Qt::Key_Escape);
    } else {
      click(way);
    }
    EXPECT_TRUE(test::waitUntil([&] { return !frame->property("visible").toBool(); })) << way;
    EXPECT_EQ(rejected.count(), 1) << way;
    EXPECT_EQ(accepted.count(), 0) << way;
  }
}

TEST_F(ActionEditorFrameTest, SizeFollowsTheScreenAndSectionsSitSixteenApart) {
  open(false, true, 500, 600);
  // 80 % of 500 is 400, below the limit.
  EXPECT_DOUBLE_EQ(frame->property("width").toDouble(), 400);  // 80 % of a narrow screen
  open(false, true, 1400, 900, 20);
  // 80 % of 1400 would be 1120, so the limit of 600 applies.
  EXPECT_DOUBLE_EQ(frame->property("width").toDouble(), 600);  // at most 600
  EXPECT_LE(frame->property("height").toDouble(), 900 * 0.8);
  QQuickItem* type = item("typeSection");
  QQuickItem* target = item("targetSection");
  EXPECT_DOUBLE_EQ(target->y() - (type->y() + type->height()), 16);
  EXPECT_DOUBLE_EQ(type->mapToItem(item("actionEditorBody"), QPointF(0, 0)).x(), 16);
  // The sections scroll inside the limited height.
  QQuickItem* body = item("actionEditorBody");
  // The 20 extra sections alone need 20 * 80 = 1600, far more than the 720 that 80 % of the window
  // height allows.
  EXPECT_GT(body->property("contentHeight").toDouble(), body->height());
}

}  // namespace
}  // namespace tirva
