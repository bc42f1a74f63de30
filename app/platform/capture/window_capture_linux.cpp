// The window capture of platforms without GDI: pictures from a WindowPictureSource.
#if !defined(_WIN32)

#include "app/platform/capture/window_capture_linux.h"

#include "app/platform/base/log.h"
#include "app/platform/capture/screenshot_image.h"

#include <QPainter>

#include <algorithm>

namespace tirva {

SyntheticWindowPictures::SyntheticWindowPictures(QSize defaultSize, QHash<quint64, QSize> sizes)
    : defaultSize_(defaultSize), sizes_(std::move(sizes)) {}

std::optional<QImage> SyntheticWindowPictures::clientArea(quint64 windowHandle) {
  const QSize size = sizes_.value(windowHandle, defaultSize_);
  if (size.isEmpty()) return QImage();
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(QColor(0xEC, 0xF1, 0xFC));
  QPainter painter(&picture);
  // A title band and a few form rows, coloured by the handle.
  const QColor accent = QColor::fromHsv(static_cast<int>(windowHandle % 360), 160, 200);
  painter.fillRect(0, 0, size.width(), std::max(1, size.height() / 12), accent);
  for (int row = 1; row <= 5; ++row) {
    const int top = row * size.height() / 7;
    painter.fillRect(size.width() / 10, top, size.width() * 8 / 10, std::max(1, size.height() / 20),
                     Qt::white);
  }
  return picture;
}

PictureWindowCapture::PictureWindowCapture(std::unique_ptr<WindowPictureSource> source)
    : source_(std::move(source)) {}

std::optional<QByteArray> PictureWindowCapture::captureWindow(quint64 windowHandle) {
  if (windowHandle == 0) {
    logWarning(QStringLiteral("ScreenshotService: Invalid window handle (0)."));
    return std::nullopt;
  }
  const std::optional<QImage> picture = source_->clientArea(windowHandle);
  if (!picture) {
    logWarning(QStringLiteral("ScreenshotService: No window with handle %1.").arg(windowHandle));
    return std::nullopt;
  }
  const int width = picture->width();
  const int height = picture->height();
  if (width <= 0 || height <= 0) {
    logWarning(QStringLiteral("ScreenshotService: Invalid window dimensions (%1 x %2). Window "
                              "might be minimized or invalid.")
                   .arg(width)
                   .arg(height));
    return std::nullopt;
  }
  logInfo(QStringLiteral("ScreenshotService: Window dimensions: %1 x %2").arg(width).arg(height));
  return shrinkForUpload(bmpFromImage(*picture));
}

std::unique_ptr<WindowCapture> createPlatformWindowCapture() {
  return std::make_unique<PictureWindowCapture>(std::make_unique<SyntheticWindowPictures>());
}

}  // namespace tirva

#endif
