#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/capture/window_capture.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// The capture failed inside the worker (the message names why).
class WindowCaptureError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// Runs window captures on a thread of their own that shares no memory with the UI thread:
// the capture is made by `factory` on that thread and lives there; only the window handle goes
// in and only the picture's bytes (or a failure text) come back, as messages. The thread starts
// with the first capture. Lives on the UI thread.
class WindowCaptureWorker : public QObject {
  Q_OBJECT
public:
  using Factory = std::function<std::unique_ptr<WindowCapture>()>;
  static constexpr std::chrono::milliseconds kCaptureLimit{10'000};

  WindowCaptureWorker(Clock& clock, Factory factory, QObject* parent = nullptr);
  // Ends the thread once its running capture returned; waiting captures fail.
  ~WindowCaptureWorker() override;

  // The picture, or none when the window cannot be captured. Throws WindowCaptureError when
  // the capture failed in the worker and TimeoutError after kCaptureLimit.
  QCoro::Task<std::optional<QByteArray>> capture(quint64 windowHandle);

private:
  using Outcome = Settlement<std::optional<QByteArray>>;
  void ensureStarted();
  void settle(quint64 id, std::optional<QByteArray> picture, const QString& failure);

  Clock& clock_;
  Factory factory_;
  QThread thread_;
  QObject* context_ = nullptr;  // lives on the thread; deleted there when it finishes
  quint64 nextId_ = 0;
  QHash<quint64, std::shared_ptr<Outcome>> waiting_;
};

}  // namespace tirva
