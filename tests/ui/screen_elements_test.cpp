#include "app/ui/dash_path.h"
#include "app/ui/line_painters.h"

#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>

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
  ASSERT_TRUE(test::waitUntil([&] { return icon->property("font").value<QFont>().family() ==
                                           QStringLiteral("Material Icons"); }));
  EXPECT_NEAR(icon->implicitWidth(), 24, 2);
  EXPECT_NEAR(icon->implicitHeight(), 24, 4);
  ASSERT_TRUE(test::findItem(window, "button"));
  test::saveScreenshot(window, "icons");
}

}  // namespace
}  // namespace tirva
