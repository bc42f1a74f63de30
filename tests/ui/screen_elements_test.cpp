#include "app/ui/dash_path.h"
#include "app/ui/line_painters.h"

#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The dashes of a path as (start, end) x or y ranges of its straight pieces.
QList<QPair<qreal, qreal>> dashRanges(const QPainterPath& dashes, bool vertical = false) {
  QList<QPair<qreal, qreal>> ranges;
  for (const QPolygonF& dash : dashes.toSubpathPolygons()) {
    const auto coordinate = [vertical](QPointF p) { return vertical ? p.y() : p.x(); };
    ranges.append({coordinate(dash.first()), coordinate(dash.last())});
  }
  return ranges;
}

TEST(DashPathTest, CutsEveryContourIntoFourPixelDashesWithThreePixelGaps) {
  QPainterPath line;
  line.moveTo(0, 0);
  line.lineTo(10, 0);
  EXPECT_EQ(dashRanges(dashPath(line)), (QList<QPair<qreal, qreal>>{{0, 4}, {7, 10}}));

  QPainterPath shortLine;
  shortLine.moveTo(0, 0);
  shortLine.lineTo(0, 2.5);
  EXPECT_EQ(dashRanges(dashPath(shortLine), true), (QList<QPair<qreal, qreal>>{{0, 2.5}}));

  // Each contour starts its own pattern.
  QPainterPath two = line;
  two.moveTo(0, 5);
  two.lineTo(5, 5);
  EXPECT_EQ(dashRanges(dashPath(two)), (QList<QPair<qreal, qreal>>{{0, 4}, {7, 10}, {0, 4}}));
}

TEST(DashPathTest, DashesFollowCorners) {
  QPainterPath corner;
  corner.moveTo(0, 0);
  corner.lineTo(2, 0);
  corner.lineTo(2, 5);
  const QList<QPolygonF> dashes = dashPath(corner).toSubpathPolygons();
  ASSERT_EQ(dashes.size(), 1);  // 7 px: one dash 0..4 around the corner, then the gap runs out
  EXPECT_EQ(dashes[0], (QPolygonF{{0, 0}, {2, 0}, {2, 2}}));
}

QImage paintedBy(QQuickPaintedItem& item, QSize size) {
  item.setSize(size);
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  item.paint(&painter);
  return image;
}

TEST(TreeConnectorTest, TheLastChildDrawsTheVerticalLineOnlyToTheMiddle) {
  TreeConnector row;
  row.setColor(Qt::black);
  const QImage middle = paintedBy(row, QSize(20, 20));
  EXPECT_GT(qAlpha(middle.pixel(10, 16)), 0);  // below the middle
  EXPECT_GT(qAlpha(middle.pixel(18, 10)), 0);  // horizontal line to the right edge
  EXPECT_EQ(qAlpha(middle.pixel(4, 10)), 0);   // nothing left of the vertical line

  row.setLastChild(true);
  const QImage last = paintedBy(row, QSize(20, 20));
  EXPECT_GT(qAlpha(last.pixel(10, 4)), 0);
  EXPECT_EQ(qAlpha(last.pixel(10, 16)), 0);
}

TEST(UnderlineTest, SolidIsTwoPixelsOnTheBottomEdgeAndDashedLeavesGaps) {
  Underline underline;
  underline.setColor(Qt::black);
  const QImage solid = paintedBy(underline, QSize(14, 10));
  EXPECT_GT(qAlpha(solid.pixel(5, 9)), 0);
  EXPECT_GT(qAlpha(solid.pixel(5, 8)), 0);
  EXPECT_EQ(qAlpha(solid.pixel(5, 7)), 0);

  underline.setDashed(true);
  const QImage dashed = paintedBy(underline, QSize(14, 10));
  EXPECT_GT(qAlpha(dashed.pixel(1, 9)), 0);
  EXPECT_EQ(qAlpha(dashed.pixel(5, 9)), 0);  // in the gap from 4 to 7
  EXPECT_EQ(qAlpha(dashed.pixel(1, 8)), 0);  // one pixel high
}

TEST(ScreenElementsTest, AppBarContentLinesUpWithAWidthLimitedBody) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Tirva.Ui
      ApplicationWindow {
          width: 1000; height: 600; visible: true
          header: GradientAppBar { title: "Profil"; maxContentWidth: 600 }
          GradientPageBackground {
              anchors.fill: parent
              ConstrainedToWidth {
                  anchors.fill: parent
                  maxWidth: 600
                  Label { text: "Inhalt" }
              }
          }
      })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* title = test::findItem(window, "appBarTitle");
  ASSERT_TRUE(title);
  EXPECT_EQ(window->findChild<QQuickItem*>("constrainedContent")->width(), 600);
  const QPointF titleInWindow = title->mapToScene(QPointF(0, 0));
  EXPECT_GE(titleInWindow.x(), 200);  // (1000 - 600) / 2
  EXPECT_LT(titleInWindow.x(), 300);  // after the back button
  test::saveScreenshot(window, "screen_elements");
}

// A window of `qml` below the imports of the shared elements; nothing when it cannot be made.
std::unique_ptr<QObject> createWindow(QQmlEngine& engine, const QByteArray& qml) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport QtQuick.Controls\nimport Tirva.Ui\n" + qml, QUrl());
  std::unique_ptr<QObject> root(component.create());
  EXPECT_TRUE(root) << component.errorString().toStdString();
  return root;
}

// The back button sits at the bar's left end on every page, narrow or wide; the title lines up
// with the page's content where there is room and stays clear of the button where there is
// none.
TEST(ScreenElementsTest, TheBackButtonStaysAtTheBarsLeftEndWhateverTheContentWidth) {
  QQmlEngine engine;
  std::unique_ptr<QObject> root = createWindow(engine, R"(
      ApplicationWindow {
          id: window
          property real maxContentWidth
          property var navigator: QtObject { property int depth: 2 }
          width: 1000; height: 600; visible: true
          header: GradientAppBar { title: "Profil"; maxContentWidth: window.maxContentWidth }
      })");
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* back = test::findItem(window, "appBarBack");
  QQuickItem* title = test::findItem(window, "appBarTitle");
  ASSERT_TRUE(back);
  ASSERT_TRUE(title);
  struct Case {
    qreal maxContentWidth;
    qreal titleX;
  };
  for (const Case& c :
       {Case{600, 216}, Case{900, 66}, Case{960, 60}, Case{1000, 60}, Case{qInf(), 60}}) {
    SCOPED_TRACE(c.maxContentWidth);
    root->setProperty("maxContentWidth", c.maxContentWidth);
    const auto titleX = [&] { return title->mapToScene(QPointF(0, 0)).x(); };
    EXPECT_TRUE(test::waitUntil([&] { return titleX() == c.titleX; })) << titleX();
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->mapToScene(QPointF(0, 0)).x(), 4);
  }
}

// The font a button's text is drawn in: that of the text item showing it.
QFont drawnFont(QQuickItem* button) {
  const QString text = button->property("text").toString();
  for (QQuickItem* child : button->findChildren<QQuickItem*>()) {
    if (child->inherits("QQuickText") && child->property("text").toString() == text)
      return child->property("font").value<QFont>();
  }
  ADD_FAILURE() << "no label " << text.toStdString();
  return {};
}

// Both buttons of a question in one case: the confirming one draws its own label in its own
// colour, yet keeps the case the style gives the cancel button. Tab reaches it, Enter answers.
TEST(ScreenElementsTest, AConfirmDialogsButtonsShareOneCaseAndEnterAnswersWithTheFocusedOne) {
  QQmlEngine engine;
  std::unique_ptr<QObject> root = createWindow(engine, R"(
      ApplicationWindow {
          width: 600; height: 400; visible: true
          property int answers: 0
          ConfirmDialog {
              objectName: "dialog"; message: "Vorlage ersetzen?"; confirmText: "Ersetzen"
              destructive: false
              Component.onCompleted: open()
              onConfirmed: answers++
          }
      })");
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* cancel = nullptr;
  QQuickItem* accept = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    cancel = test::findWindowItem(window, "confirmCancel");
    accept = test::findWindowItem(window, "confirmAccept");
    return cancel && accept && accept->isVisible();
  }));
  const QFont::Capitalization style = drawnFont(cancel).capitalization();
  EXPECT_EQ(drawnFont(accept).capitalization(), style);
  EXPECT_EQ(accept->property("font").value<QFont>().capitalization(), style);
  test::saveScreenshot(window, "confirm_dialog");

  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(test::waitUntil([&] { return cancel->hasActiveFocus(); }));
  QTest::keyClick(window, Qt::Key_Tab);
  ASSERT_TRUE(accept->hasActiveFocus());
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_TRUE(test::waitUntil([&] { return root->property("answers").toInt() == 1; }));
}

// An icon name is a ligature of the bundled font: it draws as one square glyph, not as a word.
TEST(ScreenElementsTest, IconNamesDrawAsOneGlyphOfTheBundledFont) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Tirva.Ui
      ApplicationWindow {
          width: 200; height: 100; visible: true
          Row {
              AppIcon { objectName: "icon"; name: "visibility_off"; size: 24 }
              IconButton { objectName: "button"; iconName: "logout"; toolTipText: "Abmelden" }
          }
      })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* icon = test::findItem(window, "icon");
  ASSERT_TRUE(icon);
  ASSERT_TRUE(test::waitUntil([&] {
    return icon->property("font").value<QFont>().family() == QStringLiteral("Material Icons");
  }));
  EXPECT_NEAR(icon->implicitWidth(), 24, 2);
  EXPECT_NEAR(icon->implicitHeight(), 24, 4);
  ASSERT_TRUE(test::findItem(window, "button"));
  test::saveScreenshot(window, "icons");
}

}  // namespace
}  // namespace tirva
