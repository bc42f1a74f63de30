// The screenshot upload against the backend stand-in: what arrives, and every case in which
// nothing goes up.
#include "app/platform/base/manual_clock.h"
#include "app/platform/capture/window_capture_linux.h"
#include "app/platform/capture/window_capture_worker.h"
#include "app/recording/screenshot_service.h"
#include "devstack/backend/screenshot_endpoint.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QHttpServer>
#include <QImage>

#include <stdexcept>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

const QString kToken = QStringLiteral("token-of-dr-weber");
constexpr quint64 kPracticeWindow = 42;
constexpr quint64 kMinimisedWindow = 7;
constexpr quint64 kFailingWindow = 13;

// The synthetic windows, and one whose capture fails inside the worker.
class TestWindows final : public WindowCapture {
public:
  // The failing handle throws instead of returning nullopt, so the test reaches the path on which
  // an exception has to be caught and turned into a log line. The other handles go to the
  // synthetic pictures.
  std::optional<QByteArray> captureWindow(quint64 windowHandle) override {
    if (windowHandle == kFailingWindow) throw std::runtime_error("GDI went away");
    return pictures_.captureWindow(windowHandle);
  }

private:
  // The minimised window is listed with its own size of 0 x 0; the practice window is not listed
  // and gets the general 400 x 300.
  PictureWindowCapture pictures_{std::make_unique<SyntheticWindowPictures>(
      QSize(400, 300), QHash<quint64, QSize>{{kMinimisedWindow, QSize(0, 0)}})};
};

class ScreenshotServiceTest : public ::testing::Test {
protected:
  // Port 0 lets the system pick a free port. The assignment runs in the constructor body, after
  // the members have been initialised, so the default of port_ cannot overwrite it.
  ScreenshotServiceTest() { port_ = server_.listen(QHostAddress::LocalHost, 0); }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  // The service asks a function for its token instead of holding one. A nullopt here stands for a
  // signed-out user.
  std::unique_ptr<ScreenshotService> service(std::optional<QString> token, QString baseUrl) {
    return std::make_unique<ScreenshotService>(
        clock_, worker_, [token] { return token; }, std::move(baseUrl));
  }
  std::unique_ptr<ScreenshotService> service() { return service(kToken, base()); }

  LogCapture logs;
  ManualClock clock_;
  // Must stay ahead of the endpoint, which is built on this server.
  QHttpServer server_;
  devstack::ScreenshotEndpoint endpoint{server_, [](const QString& t) { return t == kToken; }};
  // The worker gets a factory for the capture, not a finished object.
  WindowCaptureWorker worker_{clock_, [] { return std::make_unique<TestWindows>(); }};
  quint16 port_ = 0;
};

TEST_F(ScreenshotServiceTest, TheBackendGetsTheScaledPictureAndThePatientWithTheBearerHeader) {
  runTask(service()->captureAndSend(kPracticeWindow, QStringLiteral("4711")));
  // The upload is waited for separately, so the test does not rely on the request having arrived
  // when the task ends.
  ASSERT_TRUE(waitUntil([this] { return !endpoint.uploads().empty(); }));
  const devstack::ReceivedUpload& upload = endpoint.uploads().front();
  EXPECT_EQ(upload.token, kToken);
  EXPECT_TRUE(upload.accepted);
  EXPECT_EQ(upload.address, ScreenshotService::kPath);
  ASSERT_TRUE(upload.parts);
  ASSERT_EQ(upload.parts->size(), 2);
  const std::optional<devstack::FormPart> file = upload.part("file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->fileName, QByteArray("screenshot.bmp"));
  EXPECT_EQ(file->contentType, QByteArray("application/octet-stream"));
  // The 400 x 300 picture arrives at 240 x 180, which is 0.6 of each side. Naming the format
  // forces the PNG decoder, so data in another format would give a null image of size 0 x 0.
  EXPECT_EQ(QImage::fromData(file->data, "PNG").size(), QSize(240, 180));
  const std::optional<devstack::FormPart> patient = upload.part("patient_id");
  ASSERT_TRUE(patient);
  EXPECT_EQ(patient->data, QByteArray("4711"));
  // Without a file name the part is a plain form field, not a second file.
  EXPECT_FALSE(patient->fileName);
  ASSERT_TRUE(waitUntil([this] {
    return logs.contains(
        QStringLiteral("ScreenshotService: Screenshot request sent (status: 200)"));
  }));
  // Checked after the status line has been logged, so the lines written while sending are covered
  // too. The token must not appear in any of them.
  for (const QString& line : logs.lines())
    EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
}

// The 503 must not surface as an exception, since runTask would pass it on and fail the test. The
// log line with the status is what remains of it.
TEST_F(ScreenshotServiceTest, AnErrorStatusIsOnlyLogged) {
  endpoint.setAnswerStatus(503);
  runTask(service()->captureAndSend(kPracticeWindow, QStringLiteral("4711")));
  EXPECT_TRUE(waitUntil([this] {
    return logs.contains(
        QStringLiteral("ScreenshotService: Screenshot request sent (status: 503)"));
  }));
}

TEST_F(ScreenshotServiceTest, NothingGoesUpWithoutAPictureASessionOrAnAddress) {
  // Each case takes away one thing the upload needs and names the line that must be logged for it.
  // Handle 0 is treated like a missing handle.
  struct Case {
    const char* name;
    std::optional<quint64> window;
    std::optional<QString> token;
    bool withBase;
    QString logged;
  } cases[] = {
      {"no window", std::nullopt, kToken, true,
       QStringLiteral("No window handle available for screenshot capture")},
      {"window 0", 0, kToken, true,
       QStringLiteral("No window handle available for screenshot capture")},
      {"minimised", kMinimisedWindow, kToken, true,
       QStringLiteral("ScreenshotService: Invalid window dimensions (0 x 0). Window might be "
                      "minimized or invalid.")},
      {"capture fails in the worker", kFailingWindow, kToken, true,
       QStringLiteral("ScreenshotService: Screenshot capture failed in the worker: GDI went "
                      "away")},
      {"signed out", kPracticeWindow, std::nullopt, true,
       QStringLiteral("ScreenshotService: Not authenticated. Cannot send screenshot.")},
      {"no address", kPracticeWindow, kToken, false,
       QStringLiteral("ScreenshotService: Base URL is empty. Cannot send screenshot.")},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ScreenshotService> screenshots =
        service(c.token, c.withBase ? base() : QString());
    // These cases end quietly: the caller gets no exception, not even when the capture throws in
    // the worker.
    EXPECT_NO_THROW(runTask(screenshots->captureAndSend(c.window, QStringLiteral("4711"))))
        << c.name;
    EXPECT_TRUE(logs.contains(c.logged)) << c.name;
  }
  // The log and the endpoint are shared by all the cases, so these two checks after the loop cover
  // every one of them.
  EXPECT_FALSE(logs.contains(QStringLiteral("ScreenshotService: Sending screenshot")));
  EXPECT_TRUE(endpoint.uploads().empty());
  EXPECT_TRUE(logs.contains(QStringLiteral(
      "ScreenshotService: WARNING - AppConfig.baseApiUrl is not set or is empty. Endpoint calls "
      "will likely fail.")));
}

// Unlike the cases above, a malformed patient id is reported to the caller as a ScreenshotError.
// The missing "Capturing" line shows that the id is checked before the window is touched.
TEST_F(ScreenshotServiceTest, APatientIdThatIsNoNumberFailsBeforeTheCapture) {
  EXPECT_THROW(runTask(service()->captureAndSend(kPracticeWindow, QStringLiteral("47a11"))),
               ScreenshotError);
  EXPECT_FALSE(logs.contains(QStringLiteral("Capturing screenshot for window")));
  EXPECT_TRUE(logs.contains(
      QStringLiteral("Error capturing screenshot: the patient id is no whole number")));
}

}  // namespace
}  // namespace tirva::test
