#pragma once

#include <QString>

namespace tirva {

// Where screens send their toasts; the shell shows them at the top of the window: the title,
// and beneath it the text when there is one.
class ToastSink {
public:
  virtual ~ToastSink() = default;
  // `kind` is "info", "success", "warning" or "error".
  virtual void showToast(const QString& kind, const QString& title, const QString& text,
                         int durationMs) = 0;
  // A toast with its title alone.
  void showToast(const QString& kind, const QString& title, int durationMs) {
    showToast(kind, title, QString(), durationMs);
  }
};

}  // namespace tirva
