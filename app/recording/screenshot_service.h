#pragma once

#include "app/platform/base/errors.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tirva {

class Clock;
class WindowCaptureWorker;

// The capture step could not run (a patient id that is no whole number).
class ScreenshotError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// One picture of the practice system's window for a patient just created from it, posted to
// the backend's screenshot recognition without waiting for the answer. The consultation screen
// makes one when it opens.
class ScreenshotService {
public:
  static inline const QString kPath = QStringLiteral("/patient-screenshot-recognition/");
  static constexpr std::chrono::milliseconds kUploadLimit{60'000};

  // `baseUrl`: the HTTP base of the server mode, fixed for the service's life. `accessToken`:
  // the current session's token as it is (none when signed out).
  ScreenshotService(Clock& clock, WindowCaptureWorker& worker,
                    std::function<std::optional<QString>()> accessToken, QString baseUrl);
  ~ScreenshotService();

  // Captures the window in the worker and starts the upload. Throws ScreenshotError for a
  // patient id that is no whole number; a failed capture or upload is only logged.
  QCoro::Task<> captureAndSend(std::optional<quint64> windowHandle, QString patientId);
  // The picture, or none when the capture failed (logged).
  QCoro::Task<std::optional<QByteArray>> captureWindow(quint64 windowHandle);
  // Starts the upload and returns; its outcome is only logged.
  void sendScreenshot(const QByteArray& image, qint64 patientId);

private:
  Clock& clock_;
  WindowCaptureWorker& worker_;
  std::function<std::optional<QString>()> accessToken_;
  const QString baseUrl_;
  // Shared with the uploads still under way, which may outlive the service.
  std::shared_ptr<QNetworkAccessManager> network_;
};

}  // namespace tirva
