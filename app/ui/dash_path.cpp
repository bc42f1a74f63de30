/*
 * Cuts a path into short open strokes, so that a solid pen draws it dashed. Each contour is
 * flattened to a polyline and measured, then walked in steps of dash plus gap; the stretch of each
 * dash is cut out and added as a subpath of its own.
 */
#include "app/ui/dash_path.h"

#include <QList>

#include <algorithm>

namespace tirva {

namespace {

constexpr qreal kDash = 4.0;
constexpr qreal kGap = 3.0;

// The contours of `path` as polylines (curves flattened).
QList<QPolygonF> contoursOf(const QPainterPath& path) {
  return path.toSubpathPolygons();
}

qreal lengthOf(const QPolygonF& polyline) {
  qreal length = 0;
  for (qsizetype i = 1; i < polyline.size(); ++i) {
    length += QLineF(polyline[i - 1], polyline[i]).length();
  }
  return length;
}

// The piece of `polyline` between the distances `from` and `to` along it.
QPolygonF pieceOf(const QPolygonF& polyline, qreal from, qreal to) {
  QPolygonF piece;
  qreal travelled = 0;
  for (qsizetype i = 1; i < polyline.size(); ++i) {
    const QLineF segment(polyline[i - 1], polyline[i]);
    const qreal length = segment.length();
    const qreal start = travelled;
    const qreal end = travelled + length;
    travelled = end;
    // A segment of zero length is skipped too, as its length is a divisor below.
    if (end < from || start > to || length == 0) continue;
    const qreal a = std::max(from, start);
    const qreal b = std::min(to, end);
    const QPointF pa = segment.pointAt((a - start) / length);
    // Where a dash runs over a corner, the next segment starts at the point just added, which is
    // not added twice.
    if (piece.isEmpty() || piece.last() != pa) piece << pa;
    piece << segment.pointAt((b - start) / length);
  }
  return piece;
}

}  // namespace

QPainterPath dashPath(const QPainterPath& path) {
  QPainterPath dashes;
  for (const QPolygonF& contour : contoursOf(path)) {
    const qreal length = lengthOf(contour);
    // A contour of length 10 gives the dashes 0 to 4 and 7 to 10, the last one cut off by the
    // contour's end.
    for (qreal distance = 0; distance < length; distance += kDash + kGap) {
      const QPolygonF dash = pieceOf(contour, distance, std::min(distance + kDash, length));
      if (dash.size() < 2) continue;
      dashes.moveTo(dash.first());
      for (qsizetype i = 1; i < dash.size(); ++i) dashes.lineTo(dash[i]);
    }
  }
  return dashes;
}

}  // namespace tirva
