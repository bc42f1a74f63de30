/*
 * Lends the transfer hotkey to target capture and gives it back. `start` diverts the key first and
 * arms the capture only when that worked; `end` disarms and restores. The presence of `type_` is
 * what marks the mode as on.
 */
#include "app/automation_setup/setup_capture_mode.h"

#include "app/automation_setup/setup_screen_services.h"
#include "app/platform/base/log.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

namespace tirva {

namespace {

constexpr int kCaptureErrorToastMs = 4000;

}  // namespace

SetupCaptureMode::SetupCaptureMode(const SetupScreenDependencies& deps, TargetCaptureHost& host,
                                   QObject* owner)
    : hotkey_(deps.hotkey),
      toasts_(deps.toasts),
      owner_(owner),
      capture_(deps.automation, host, deps.toasts, deps.clock, owner) {}

bool SetupCaptureMode::start(const QString& type, std::optional<WindowHandle> window) {
  const QPointer<QObject> owner(owner_);
  // The handler may be called after the page is gone, so it tests the owner before it touches
  // `this`. This object must therefore live as long as its owner. A hotkey without a divert
  // function counts as not diverted.
  const bool diverted = hotkey_.divert && hotkey_.divert([this, owner] {
    if (owner) capture_.captureTargetAtCursor();
  });
  if (!diverted) {
    // No key press could ever reach a capture: arming it would leave the page stuck.
    logInfo(QStringLiteral("HotkeyService not available"));
    toasts_.showToast(
        QStringLiteral("error"),
        QStringLiteral("Target capture needs the global hotkey, which is not available"),
        kCaptureErrorToastMs);
    return false;
  }
  type_ = type;
  capture_.arm(type, window);
  logInfo(QStringLiteral("Setup screen: Hotkey handler registered for target capture"));
  return true;
}

bool SetupCaptureMode::end() {
  capture_.disarm();
  // Read before the reset below, which would make the answer false each time. The hotkey is
  // restored even when the mode was off.
  const bool wasCapturing = capturing();
  type_.reset();
  if (hotkey_.restore) {
    hotkey_.restore();
    logInfo(QStringLiteral("Setup screen: Hotkey handler cleared"));
  }
  return wasCapturing;
}

}  // namespace tirva
