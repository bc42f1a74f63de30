/*
 * Draws tree connectors, a dashed frame and underlines as thin lines. Each paint builds a path
 * from the item's current size, dashes it where needed and strokes it through one shared helper.
 * The setters return early on an unchanged value; otherwise they store it, notify and ask for a
 * repaint.
 */
#include "app/ui/line_painters.h"

#include "app/ui/dash_path.h"

#include <QPainter>

namespace tirva {

namespace {

void strokeWith(QPainter* painter, const QPainterPath& path, const QColor& color, qreal width) {
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(color, width);
  // Flat caps end a stroke exactly where its path ends; square or round ones would lengthen each
  // dash by the pen width and eat into the gaps.
  pen.setCapStyle(Qt::FlatCap);
  painter->strokePath(path, pen);
}

}  // namespace

void ColoredLineItem::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit colorChanged();
  update();
}

TreeConnector::TreeConnector(QQuickItem* parent) : ColoredLineItem(parent) {}

void TreeConnector::paint(QPainter* painter) {
  const qreal middleX = width() / 2;
  const qreal middleY = height() / 2;
  QPainterPath lines;
  lines.moveTo(middleX, 0);
  lines.lineTo(middleX, lastChild_ ? middleY : height());
  lines.moveTo(middleX, middleY);
  lines.lineTo(width(), middleY);
  strokeWith(painter, lines, color(), 1.5);
}

void TreeConnector::setLastChild(bool lastChild) {
  if (lastChild_ == lastChild) return;
  lastChild_ = lastChild;
  emit lastChildChanged();
  update();
}

DashedBorder::DashedBorder(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void DashedBorder::paint(QPainter* painter) {
  QPainterPath border;
  // The inset keeps the stroke inside the item: its outer edge lies at 0 and at the full width.
  border.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 6, 6);
  strokeWith(painter, dashPath(border), QColor(0xCB, 0xC3, 0xB2), 1);
}

Underline::Underline(QQuickItem* parent) : ColoredLineItem(parent) {}

void Underline::paint(QPainter* painter) {
  const qreal stroke = dashed_ ? 1 : 2;
  // At a height of 20 the solid line is centred at 19 and the dashed one at 19.5, so both end at
  // the bottom edge.
  const qreal y = height() - stroke / 2;
  QPainterPath line;
  line.moveTo(0, y);
  line.lineTo(width(), y);
  strokeWith(painter, dashed_ ? dashPath(line) : line, color(), stroke);
}

void Underline::setDashed(bool dashed) {
  if (dashed_ == dashed) return;
  dashed_ = dashed;
  emit dashedChanged();
  update();
}

}  // namespace tirva
