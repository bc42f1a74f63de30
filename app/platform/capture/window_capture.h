#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

namespace tirva {

// Takes one picture of a window's client area, as the screenshot upload sends it (see
// shrinkForUpload). Blocking: it runs on the capture worker only, never on the UI thread.
class WindowCapture {
public:
  virtual ~WindowCapture() = default;
  // None when the window cannot be captured (the reason is logged).
  virtual std::optional<QByteArray> captureWindow(quint64 windowHandle) = 0;
};

// Windows: the window's own drawing through GDI, with a screen copy as fallback. Elsewhere: a
// synthetic picture for every handle (see SyntheticWindowPictures).
std::unique_ptr<WindowCapture> createPlatformWindowCapture();

}  // namespace tirva
