#pragma once

#include "app/config/automation_config_loader.h"
#include "app/platform/desktop/desktop.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

struct TargetInfo;

namespace tirva {

class Clock;
class NativeAutomationService;
class ToastSink;

// What the setup screen lends the capture: its name prompt, its recorded targets, storing and
// saving a new one, and the end of its capture mode.
class TargetCaptureHost {
public:
  virtual ~TargetCaptureHost() = default;
  // The user's answer; none when the prompt was dismissed.
  virtual QCoro::Task<std::optional<QString>> promptTargetName() = 0;
  virtual AutomationTargets recordedTargets() const = 0;
  // Shows the entry under the id and saves the configuration; answers whether the save
  // succeeded (a failed save shows its own toast and leaves the entry shown).
  virtual QCoro::Task<bool> storeTarget(QString id, Json entry) = 0;
  // The capture mode ended: the screen shows it off and gives the hotkey back.
  virtual void captureModeEnded() = 0;
};

// Records one target when the transfer hotkey is pressed while armed: the element under the
// mouse cursor, named by the user ("generic") or under the fixed id of its type
// ("patient_name", "insurance_type"). `owner` is the object the controller lives in (the
// screen state that is also its host): once it is gone, a capture waiting for the prompt or the
// save touches nothing more.
class TargetCaptureController {
public:
  TargetCaptureController(NativeAutomationService& automation, TargetCaptureHost& host,
                          ToastSink& toasts, Clock& clock, QObject* owner);

  // `captureType` is "generic", "patient_name" or "insurance_type"; `practiceWindow` the
  // stored practice-system window, when there is one.
  void arm(QString captureType, std::optional<WindowHandle> practiceWindow);
  void disarm();
  bool isCapturing() const { return captureType_.has_value(); }

  // One hotkey press. Only the first press of an armed mode captures: the mode ends before
  // anything else happens, so a second press while this one is processed does nothing.
  QCoro::Task<> captureTargetAtCursor();

private:
  QCoro::Task<> processCapturedTarget(TargetInfo record, QString captureType);
  void toast(const QString& kind, const QString& title, int durationMs);

  NativeAutomationService& automation_;
  TargetCaptureHost& host_;
  ToastSink& toasts_;
  Clock& clock_;
  QPointer<QObject> owner_;
  std::optional<QString> captureType_;
  std::optional<WindowHandle> practiceWindow_;
};

}  // namespace tirva
