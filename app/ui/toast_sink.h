#pragma once

#include <QString>

namespace tirva {

// Where screens send their toasts; the shell shows them at the top of the window.
class ToastSink {
public:
  virtual ~ToastSink() = default;
  // `kind` is "info", "success", "warning" or "error".
  virtual void showToast(const QString& kind, const QString& title, int durationMs) = 0;
};

}  // namespace tirva
