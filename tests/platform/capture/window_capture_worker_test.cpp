// The capture worker: the capture runs off the UI thread, its picture or failure comes back.
#include "app/platform/base/manual_clock.h"
#include "app/platform/capture/window_capture_worker.h"
#include "tests/support/run_task.h"

#include <QThread>

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Answers the handle as the picture and notes the thread it ran on.
class ThreadNotingCapture final : public WindowCapture {
public:
  explicit ThreadNotingCapture(std::atomic<QThread*>& ranOn) : ranOn_(ranOn) {}
  std::optional<QByteArray> captureWindow(quint64 windowHandle) override {
    ranOn_ = QThread::currentThread();
    if (windowHandle == 13) throw std::runtime_error("the window went away");
    if (windowHandle == 0) return std::nullopt;
    return QByteArray::number(windowHandle);
  }

private:
  std::atomic<QThread*>& ranOn_;
};

TEST(WindowCaptureWorker, CapturesOnItsOwnThreadAndAnswersOnTheCallers) {
  ManualClock clock;
  std::atomic<QThread*> ranOn{nullptr};
  WindowCaptureWorker worker(clock,
                             [&ranOn] { return std::make_unique<ThreadNotingCapture>(ranOn); });
  EXPECT_EQ(test::runTask(worker.capture(42)), QByteArray("42"));
  EXPECT_NE(ranOn.load(), nullptr);
  EXPECT_NE(ranOn.load(), QThread::currentThread());
  EXPECT_EQ(test::runTask(worker.capture(0)), std::nullopt);
}

TEST(WindowCaptureWorker, AFailureInTheWorkerComesBackAsItsError) {
  ManualClock clock;
  std::atomic<QThread*> ranOn{nullptr};
  WindowCaptureWorker worker(clock,
                             [&ranOn] { return std::make_unique<ThreadNotingCapture>(ranOn); });
  try {
    test::runTask(worker.capture(13));
    ADD_FAILURE() << "the capture did not fail";
  } catch (const WindowCaptureError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("the window went away"));
  }
  // The worker goes on serving.
  EXPECT_EQ(test::runTask(worker.capture(7)), QByteArray("7"));
}

}  // namespace
}  // namespace tirva
