#include "app/platform/capture/window_capture_worker.h"

#include "app/platform/base/clock.h"

#include <QPointer>

namespace tirva {

namespace {

// The worker's side: the capture it made, used on that thread only.
class CaptureContext final : public QObject {
public:
  explicit CaptureContext(WindowCaptureWorker::Factory factory) : factory_(std::move(factory)) {}

  std::optional<QByteArray> capture(quint64 windowHandle) {
    if (!capture_) capture_ = factory_();
    return capture_->captureWindow(windowHandle);
  }

private:
  WindowCaptureWorker::Factory factory_;
  std::unique_ptr<WindowCapture> capture_;
};

}  // namespace

WindowCaptureWorker::WindowCaptureWorker(Clock& clock, Factory factory, QObject* parent)
    : QObject(parent), clock_(clock), factory_(std::move(factory)) {
  thread_.setObjectName(QStringLiteral("window-capture"));
}

WindowCaptureWorker::~WindowCaptureWorker() {
  thread_.quit();
  thread_.wait();
  for (const std::shared_ptr<Outcome>& outcome : std::as_const(waiting_)) {
    outcome->setError(
        std::make_exception_ptr(WindowCaptureError(QStringLiteral("The capture worker ended"))));
  }
}

void WindowCaptureWorker::ensureStarted() {
  if (context_) return;
  auto* context = new CaptureContext(factory_);
  context->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, context, &QObject::deleteLater);
  context_ = context;
  thread_.start();
}

QCoro::Task<std::optional<QByteArray>> WindowCaptureWorker::capture(quint64 windowHandle) {
  ensureStarted();
  const quint64 id = ++nextId_;
  auto outcome = std::make_shared<Outcome>();
  waiting_.insert(id, outcome);
  auto* context = static_cast<CaptureContext*>(context_);
  WindowCaptureWorker* worker = this;
  QMetaObject::invokeMethod(
      context,
      [context, windowHandle, id, worker] {
        std::optional<QByteArray> picture;
        QString failure;
        try {
          picture = context->capture(windowHandle);
        } catch (const std::exception& error) {
          failure = QString::fromUtf8(error.what());
        } catch (...) {
          failure = QStringLiteral("unknown error");
        }
        // Back to the UI thread as a message. The worker outlives this call (its destructor
        // waits for the thread); the message is dropped when the worker goes before it arrives.
        QMetaObject::invokeMethod(
            worker, [worker, id, picture, failure] { worker->settle(id, picture, failure); },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  QPointer<WindowCaptureWorker> self(this);
  Clock& clock = clock_;
  try {
    QCoro::Task<std::optional<QByteArray>> waiting = outcome->wait();
    co_return co_await withTimeout(clock, kCaptureLimit, std::move(waiting),
                                   QStringLiteral("Window capture"));
  } catch (...) {
    if (self) self->waiting_.remove(id);
    throw;
  }
}

void WindowCaptureWorker::settle(quint64 id, std::optional<QByteArray> picture,
                                 const QString& failure) {
  const std::shared_ptr<Outcome> outcome = waiting_.take(id);
  if (!outcome) return;
  if (!failure.isEmpty()) {
    outcome->setError(std::make_exception_ptr(WindowCaptureError(failure)));
  } else {
    outcome->setValue(std::move(picture));
  }
}

}  // namespace tirva
