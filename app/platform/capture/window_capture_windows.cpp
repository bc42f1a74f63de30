// The window capture on Windows: GDI, then the same BMP and scaling as everywhere. Compiled
// only on Windows.
#if defined(_WIN32)

#include "app/platform/base/log.h"
#include "app/platform/capture/gdi_window_capture_windows.h"
#include "app/platform/capture/screenshot_image.h"
#include "app/platform/capture/window_capture.h"

namespace tirva {

namespace {

class GdiWindowCapture final : public WindowCapture {
public:
  std::optional<QByteArray> captureWindow(quint64 windowHandle) override {
    const std::optional<GdiDib> dib = captureClientArea(
        static_cast<std::uintptr_t>(windowHandle), [](bool warning, const std::string& line) {
          const QString text = QString::fromStdString(line);
          if (warning) {
            logWarning(text);
          } else {
            logInfo(text);
          }
        });
    if (!dib) return std::nullopt;
    const auto bytes = [](const std::vector<unsigned char>& data) {
      return QByteArray(reinterpret_cast<const char*>(data.data()),
                        static_cast<qsizetype>(data.size()));
    };
    return shrinkForUpload(bmpFile(bytes(dib->infoHeader), bytes(dib->pixels)));
  }
};

}  // namespace

std::unique_ptr<WindowCapture> createPlatformWindowCapture() {
  return std::make_unique<GdiWindowCapture>();
}

}  // namespace tirva

#endif
