#pragma once

#include "app/automation/target_capture_controller.h"
#include "app/automation_setup/capture_hotkey.h"
#include "app/platform/desktop/desktop.h"

#include <QString>

#include <optional>

namespace tirva {

class ToastSink;
struct SetupScreenDependencies;

// The setup page's capture mode: while it is on, the transfer hotkey captures the target under
// the cursor for `host`, and the hotkey is given back when the mode ends.
class SetupCaptureMode {
public:
  SetupCaptureMode(const SetupScreenDependencies& deps, TargetCaptureHost& host, QObject* owner);

  bool capturing() const { return type_.has_value(); }
  const std::optional<QString>& type() const { return type_; }
  // Turns the mode on for `type`; false (with an error toast) when no hotkey press could reach
  // a capture.
  bool start(const QString& type, std::optional<WindowHandle> window);
  // Turns the mode off and gives the hotkey back; answers whether it was on.
  bool end();

private:
  const CaptureHotkey& hotkey_;
  ToastSink& toasts_;
  QObject* owner_;
  TargetCaptureController capture_;
  std::optional<QString> type_;
};

}  // namespace tirva
