#pragma once

#include "app/platform/desktop/desktop.h"

#include <QString>

#include <optional>

namespace tirva {

struct AutomationTargetData;

// What the application uses of the UI automation library: the default target window, reading
// a recorded target's text, the clipboard, a synthetic Ctrl+V, focusing a window and the
// execution log. Every call runs on the UI thread and blocks it until the library answers.
// Status codes: 0 success, kAutomationUnavailable when the library cannot be loaded, anything
// else a failure of the call.
class AutomationService {
public:
  static constexpr int kAutomationUnavailable = -3;

  virtual ~AutomationService() = default;

  // Loads and binds the library once; false when it cannot be loaded.
  virtual bool initialize() = 0;
  // Starts the library's automation (loading it first when needed): its code, or
  // kAutomationUnavailable when it cannot be loaded.
  virtual int initializeAutomation() = 0;
  // Does nothing when the library cannot be loaded.
  virtual void setTargetWindow(WindowHandle window) = 0;
  // The target's text in the window; none when the library cannot be loaded or finds nothing.
  virtual std::optional<QString> getTargetText(const AutomationTargetData& target,
                                               WindowHandle window) = 0;
  virtual int setClipboardText(const QString& text) = 0;
  virtual int setClipboardTextAndHtml(const QString& text, const QString& htmlFragment) = 0;
  virtual int sendCtrlV() = 0;
  virtual int ensureWindowFocus(WindowHandle window) = 0;
  // Appends one line to the automation execution log.
  virtual int logAction(const QString& line, int resultCode, int durationMs) = 0;
};

}  // namespace tirva
