/*
 * Takes a picture of one window through the capture worker and posts it as a multipart form
 * without awaiting the answer. captureAndSend checks the window handle and patient id, awaits
 * captureWindow, then hands the bytes to sendScreenshot, which needs a base URL and a token before
 * it builds the request. The detached upload coroutine owns the request and a share of the network
 * manager, but holds the clock only by reference, so the clock must outlive it.
 */
#include "app/recording/screenshot_service.h"

#include "app/platform/base/log.h"
#include "app/platform/capture/window_capture_worker.h"
#include "app/platform/http/http_request.h"
#include "app/platform/http/multipart_form.h"

#include <QNetworkAccessManager>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("ScreenshotService: ");

// `network` comes by value so that the coroutine frame keeps the manager alive while the request
// runs. Everything is caught here because the caller drops the task, so an exception would reach
// nobody.
QCoro::Task<> upload(std::shared_ptr<QNetworkAccessManager> network, Clock& clock,
                     HttpRequest request) {
  try {
    const HttpResponse response =
        co_await sendHttpRequest(*network, clock, ScreenshotService::kUploadLimit,
                                 std::move(request), QStringLiteral("Screenshot upload"));
    logInfo(kTag + QStringLiteral("Screenshot request sent (status: %1)").arg(response.status));
  } catch (...) {
    logWarning(kTag + QStringLiteral("Error sending screenshot request: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace

ScreenshotService::ScreenshotService(Clock& clock, WindowCaptureWorker& worker,
                                     std::function<std::optional<QString>()> accessToken,
                                     QString baseUrl)
    : clock_(clock),
      worker_(worker),
      accessToken_(std::move(accessToken)),
      baseUrl_(std::move(baseUrl)),
      network_(std::make_shared<QNetworkAccessManager>()) {
  // An empty base is only reported here: the object can still capture, and sendScreenshot returns
  // early.
  if (baseUrl_.isEmpty())
    logWarning(kTag + QStringLiteral("WARNING - AppConfig.baseApiUrl is not set or is empty. "
                                     "Endpoint calls will likely fail."));
}

ScreenshotService::~ScreenshotService() = default;

QCoro::Task<> ScreenshotService::captureAndSend(std::optional<quint64> windowHandle,
                                                QString patientId) {
  // A handle of 0 counts as no window, just like an absent one.
  if (!windowHandle || *windowHandle == 0) {
    logInfo(QStringLiteral("No window handle available for screenshot capture"));
    co_return;
  }
  // Checked before the capture: a picture without its patient would be taken for nothing.
  bool whole = false;
  // "42" gives 42, while "12a" or an empty text leaves `whole` false.
  const qint64 id = patientId.toLongLong(&whole);
  if (!whole) {
    logWarning(QStringLiteral("Error capturing screenshot: the patient id is no whole number"));
    throw ScreenshotError(QStringLiteral("The patient id is no whole number"));
  }
  logInfo(QStringLiteral("Capturing screenshot for window HWND: %1").arg(*windowHandle));
  const std::optional<QByteArray> image = co_await captureWindow(*windowHandle);
  if (!image) {
    logInfo(QStringLiteral("Screenshot capture returned null"));
    co_return;
  }
  logInfo(QStringLiteral("Screenshot captured successfully (%1 bytes)").arg(image->size()));
  sendScreenshot(*image, id);
}

QCoro::Task<std::optional<QByteArray>> ScreenshotService::captureWindow(quint64 windowHandle) {
  try {
    // An empty result of the worker is passed on, so the caller treats it like a capture that
    // threw.
    std::optional<QByteArray> image = co_await worker_.capture(windowHandle);
    co_return image;
  } catch (...) {
    logWarning(kTag + QStringLiteral("Screenshot capture failed in the worker: ") +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

void ScreenshotService::sendScreenshot(const QByteArray& image, qint64 patientId) {
  if (baseUrl_.isEmpty()) {
    logWarning(kTag + QStringLiteral("Base URL is empty. Cannot send screenshot."));
    return;
  }
  const QString url = baseUrl_ + kPath;
  // The token is fetched for each send and not kept, so a later picture uses the session of its
  // own time. An unset function counts as signed out.
  const std::optional<QString> token = accessToken_ ? accessToken_() : std::nullopt;
  if (!token || token->isEmpty()) {
    logWarning(kTag + QStringLiteral("Not authenticated. Cannot send screenshot."));
    return;
  }
  // The picture goes as a file part with name and type, the id as a plain field without either.
  const MultipartBody form = encodeMultipartForm(
      {{"file", image, QByteArray("screenshot.bmp"), QByteArray("application/octet-stream")},
       {"patient_id", QByteArray::number(patientId), std::nullopt, std::nullopt}});
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(url);
  request.headers = {{"Authorization", "Bearer " + token->toUtf8()},
                     {"Content-Type", form.contentType}};
  request.body = form.body;
  logInfo(kTag + QStringLiteral("Sending screenshot (BMP) for patient_id [redacted] to ") + url +
          QStringLiteral("..."));
  // The returned task is dropped on purpose; the coroutine has already started and keeps its own
  // arguments.
  upload(network_, clock_, std::move(request));
  logInfo(kTag + QStringLiteral("Screenshot request fired (not waiting for response)"));
}

}  // namespace tirva
