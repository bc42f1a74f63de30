// Draws assets/images/zodezod_logo.png: a blue rounded square with a white zigzag and a mint dot.
// Build and run: assets/make_logo.sh
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// Draws from back to front on a 320 pixel canvas, each shape over the one before. The exit code is
// 0 when the image was saved and 1 when it was not.
int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QImage image(320, 320, QImage::Format_ARGB32);
  // A new QImage has undefined pixels; this also leaves the margin and the corners outside the
  // square transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 320, 320);
  fill.setColorAt(0, QColor("#3A6FE8"));
  fill.setColorAt(1, QColor("#1F4AB8"));
  painter.setBrush(fill);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(8, 8, 304, 304), 64, 64);
  QPainterPath zigzag;
  zigzag.moveTo(86, 100);
  zigzag.lineTo(234, 100);
  zigzag.lineTo(86, 220);
  zigzag.lineTo(234, 220);
  painter.setPen(QPen(Qt::white, 26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The gradient brush is still set and would fill the areas the zigzag encloses.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(zigzag);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#7FD1B9"));
  painter.drawEllipse(QPointF(252, 68), 18, 18);
  painter.end();
  return image.save(argc > 1 ? argv[1] : "zodezod_logo.png") ? 0 : 1;
}
