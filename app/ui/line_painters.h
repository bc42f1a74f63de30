#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace tirva {

// A painted line element with one colour.
class ColoredLineItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
  using QQuickPaintedItem::QQuickPaintedItem;

  QColor color() const { return color_; }
  void setColor(const QColor& color);

signals:
  void colorChanged();

private:
  QColor color_ = Qt::gray;
};

// The connector lines in front of a row of a tree: a vertical line at half the width (to half
// the height for the last child) and a horizontal line from the middle to the right edge.
// The base is named with its namespace so that the QML type description knows it.
class TreeConnector : public tirva::ColoredLineItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool lastChild READ lastChild WRITE setLastChild NOTIFY lastChildChanged)
public:
  explicit TreeConnector(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  bool lastChild() const { return lastChild_; }
  void setLastChild(bool lastChild);

signals:
  void lastChildChanged();

private:
  bool lastChild_ = false;
};

// A dashed rounded rectangle (radius 6 px, 1 px #CBC3B2) inset by half a pixel.
class DashedBorder : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
public:
  explicit DashedBorder(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

// A line along the bottom edge: dashed 1 px or solid 2 px, centred half a stroke above it.
class Underline : public tirva::ColoredLineItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY dashedChanged)
public:
  explicit Underline(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  bool dashed() const { return dashed_; }
  void setDashed(bool dashed);

signals:
  void dashedChanged();

private:
  bool dashed_ = false;
};

}  // namespace tirva
