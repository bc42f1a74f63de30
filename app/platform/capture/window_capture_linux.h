#pragma once

#include "app/platform/capture/window_capture.h"

#if !defined(_WIN32)

#include <QHash>
#include <QImage>
#include <QSize>

namespace tirva {

// What a window shows, for platforms without GDI. Called on the capture worker.
class WindowPictureSource {
public:
  virtual ~WindowPictureSource() = default;
  // The client area's picture; none when there is no such window. A minimised window has an
  // empty picture.
  virtual std::optional<QImage> clientArea(quint64 windowHandle) = 0;
};

// A made-up picture for every window: `defaultSize` unless `sizes` names the handle, drawn
// from the handle so that two windows differ.
class SyntheticWindowPictures final : public WindowPictureSource {
public:
  explicit SyntheticWindowPictures(QSize defaultSize = QSize(1280, 800),
                                   QHash<quint64, QSize> sizes = {});
  std::optional<QImage> clientArea(quint64 windowHandle) override;

private:
  QSize defaultSize_;
  QHash<quint64, QSize> sizes_;
};

// The capture over a picture source: the same checks, BMP and scaling as the GDI capture.
class PictureWindowCapture final : public WindowCapture {
public:
  explicit PictureWindowCapture(std::unique_ptr<WindowPictureSource> source);
  std::optional<QByteArray> captureWindow(quint64 windowHandle) override;

private:
  std::unique_ptr<WindowPictureSource> source_;
};

}  // namespace tirva

#endif
