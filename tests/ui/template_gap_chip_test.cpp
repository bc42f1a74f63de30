// The template gap chip under the mouse, and the icons the settings draw.
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tirva {
namespace {

// Owns one engine, one window with five chips and the warnings they raise. Four chips have a
// tapAction that counts up the window's taps, "plain" has none. Tests reach a chip by its
// objectName, move the real pointer over it and then read the properties QML computed, so a chip
// renamed in the QML must be renamed in the tests as well.
class TemplateGapChipTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Connected before the component is loaded, so that warnings raised while the chips are being
    // created are collected too and not just those from later hovering.
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Tirva.Ui
      Window {
        property int taps: 0
        width: 480; height: 120; visible: true; color: "white"
        Row {
          x: 20; y: 40; spacing: 24
          TemplateGapChip { objectName: "open"; label: "Seitenangabe"; kind: "open"
                            tapAction: function() { taps++ } }
          TemplateGapChip { objectName: "filled"; label: "rechts"; kind: "filled"
                            tapAction: function() { taps++ } }
          TemplateGapChip { objectName: "option"; label: "beidseits"; kind: "option"
                            tapAction: function() { taps++ } }
          TemplateGapChip { objectName: "gender"; label: "er/sie"; kind: "gender"
                            tapAction: function() { taps++ } }
          TemplateGapChip { objectName: "plain"; label: "ohne Aktion"; kind: "open" }
        }
      })",
                      QUrl());
    // Null when creation fails or the root is no window. The assertion then prints the component's
    // errors and ends the set-up, and GoogleTest skips the test body, so no test runs with a null
    // window.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The window goes first, so that a binding that complains while its items are being destroyed
    // still adds to the list checked on the next line.
    window.reset();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
  }

  // A missing chip is reported but does not stop the test, and the helpers below use the result at
  // once. The name therefore has to be one of the objectNames in SetUp.
  QQuickItem* chip(const char* name) const {
    QQuickItem* found = test::findItem(window.get(), QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  // Scene coordinates are the window's own coordinates, which is what the QTest mouse functions
  // expect. The centre is rounded to whole pixels and is computed anew on each call, so it follows
  // the layout.
  QPoint centreOf(const char* name) const {
    QQuickItem* item = chip(name);
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  bool highlighted(const char* name) const { return chip(name)->property("highlighted").toBool(); }
  QColor labelColour(const char* name) const {
    return test::findItem(chip(name), QStringLiteral("gapLabel"))
        ->property("color")
        .value<QColor>();
  }
  QColor backgroundColour(const char* name) const {
    return test::findItem(chip(name), QStringLiteral("gapBackground"))
        ->property("color")
        .value<QColor>();
  }
  // Has a lasting effect: the pointer stays over the chip after the call. The short wait lets the
  // hover events arrive before the cursor shape is read, because the shape follows from them.
  Qt::CursorShape cursorOver(const char* name) {
    QTest::mouseMove(window.get(), centreOf(name));
    QTest::qWait(20);
    return window->cursor().shape();
  }

  // Members are destroyed in reverse order, so the engine has to stand before the window whose
  // items still depend on it.
  QQmlEngine engine;
  QStringList qmlWarnings;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(TemplateGapChipTest, ATappableChipLightsUpUnderTheMouseAndGoesBackWhenLeft) {
  // A filled chip keeps its text colour when lit, so just its background tells the hover. The
  // colours are in lower case because QColor::name() answers in the form "#rrggbb" and the
  // comparison is by text.
  const struct {
    const char* name;
    const char* restingText;
    const char* litText;
    const char* litBackground;
  } kinds[] = {
      {"open", "#8a7b5c", "#8a5c10", "#fdf3d9"},
      {"option", "#8a7b5c", "#8a5c10", "#fdf3d9"},
      {"filled", "#1b1b1f", "#1b1b1f", "#eef9f4"},
  };
  for (const auto& kind : kinds) {
    EXPECT_EQ(labelColour(kind.name).name(), QString::fromLatin1(kind.restingText)) << kind.name;
    EXPECT_EQ(cursorOver(kind.name), Qt::PointingHandCursor) << kind.name;
    // Polled, since the hover may need more than one turn of the event loop. The lit colours are
    // read once, after this has come true.
    EXPECT_TRUE(test::waitUntil([&] { return highlighted(kind.name); })) << kind.name;
    EXPECT_EQ(labelColour(kind.name).name(), QString::fromLatin1(kind.litText)) << kind.name;
    EXPECT_EQ(backgroundColour(kind.name).name(), QString::fromLatin1(kind.litBackground))
        << kind.name;
    if (std::string(kind.name) == "open") test::saveScreenshot(window.get(), "template_gap_chips");
    // The row of chips starts at x 20 and y 40, so the point 2, 2 is outside them all and the
    // pointer leaves the chip.
    QTest::mouseMove(window.get(), QPoint(2, 2));
    EXPECT_TRUE(test::waitUntil([&] { return !highlighted(kind.name); })) << kind.name;
    EXPECT_EQ(labelColour(kind.name).name(), QString::fromLatin1(kind.restingText)) << kind.name;
  }
  // The loop above only moved the pointer, so exactly one tap also shows that hovering alone never
  // triggers the action.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf("option"));
  EXPECT_EQ(window->property("taps").toInt(), 1);
}

TEST_F(TemplateGapChipTest, WithoutAnActionOrAsAGenderChoiceNothingChangesUnderTheMouse) {
  EXPECT_EQ(cursorOver("plain"), Qt::ArrowCursor);
  EXPECT_FALSE(highlighted("plain"));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf("plain"));
  EXPECT_EQ(window->property("taps").toInt(), 0);

  cursorOver("gender");
  // Something that must not happen cannot be polled for, so the test allows a fixed time in which
  // a wrong highlight would show. This chip does have a tapAction: its kind alone keeps it unlit.
  QTest::qWait(20);
  EXPECT_FALSE(highlighted("gender"));
  EXPECT_EQ(labelColour("gender").name(), QStringLiteral("#a49a86"));
}

// Every icon the settings draw is a ligature of the bundled font: one square glyph, no word.
TEST(SettingsIconsTest, EveryIconIsOneGlyphOfTheBundledSet) {
  const char* names[] = {"person",
                         "groups",
                         "keyboard",
                         "short_text",
                         "fiber_manual_record",
                         "open_in_full",
                         "link",
                         "tune",
                         "expand_more",
                         "expand_less",
                         "language",
                         "mic_off",
                         "fact_check",
                         "timer",
                         "auto_delete",
                         "list_alt",
                         "integration_instructions",
                         "security",
                         "delete_forever",
                         "chevron_right",
                         "logout",
                         "developer_mode",
                         "check",
                         "close",
                         "mail"};
  QQmlEngine engine;
  // One engine serves all the names, and a failed expectation lets the loop go on, so a single run
  // lists each name the font lacks.
  for (const char* name : names) EXPECT_TRUE(test::isBundledIcon(engine, name)) << name;
}

}  // namespace
}  // namespace tirva
