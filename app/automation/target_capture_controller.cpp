/*
 * Turns one hotkey press into a stored automation target. arm sets the type and window, and
 * captureTargetAtCursor takes both, disarms, lets the automation service fill a record and passes
 * a copy to processCapturedTarget. That step settles the name and id, builds the JSON entry and
 * gives it to the host to store. The host and the toasts are used after a co_await only if the
 * owner still exists, because the controller lives inside it.
 */
#include "app/automation/target_capture_controller.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/target_info.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// The identificationMethod value for which the captured tree path is stored with the target.
constexpr int kTreePathMethod = 3;

// The fixed name of a target whose id is its type; none for a generic one.
std::optional<QString> fixedName(const QString& captureType) {
  if (captureType == QLatin1String("patient_name")) return QStringLiteral("Patient Name Field");
  if (captureType == QLatin1String("insurance_type")) return QStringLiteral("Insurance Type Field");
  return std::nullopt;
}

}  // namespace

TargetCaptureController::TargetCaptureController(NativeAutomationService& automation,
                                                 TargetCaptureHost& host, ToastSink& toasts,
                                                 Clock& clock, QObject* owner)
    : automation_(automation), host_(host), toasts_(toasts), clock_(clock), owner_(owner) {}

void TargetCaptureController::arm(QString captureType, std::optional<WindowHandle> practiceWindow) {
  captureType_ = std::move(captureType);
  practiceWindow_ = practiceWindow;
}

// Both fields are reset together, so a window handle from one arming is not carried into the next;
// isCapturing looks at the type alone.
void TargetCaptureController::disarm() {
  captureType_.reset();
  practiceWindow_.reset();
}

void TargetCaptureController::toast(const QString& kind, const QString& title, int durationMs) {
  toasts_.showToast(kind, title, durationMs);
}

QCoro::Task<> TargetCaptureController::captureTargetAtCursor() {
  if (!captureType_) co_return;
  // A copy in the coroutine frame, because owner_ itself is gone with the controller and could not
  // be asked after a co_await.
  const QPointer<QObject> owner = owner_;
  // The type and window are copied out first, since disarm empties both members.
  const QString captureType = *captureType_;
  const std::optional<WindowHandle> window = practiceWindow_;
  disarm();
  try {
    toast(QStringLiteral("info"), QStringLiteral("Capturing target..."), 500);
    // The frame owns this record, so it is released on each way out, including an exception.
    const TargetInfoRecord record = allocateTargetInfo();
    if (window)
      logInfo(QStringLiteral("Using EMR window handle: %1").arg(*window));
    else
      logInfo(QStringLiteral("No EMR window handle available for capture"));
    logInfo(QStringLiteral("Calling captureTargetAtCursor for ") + captureType);
    // Nothing is awaited between the press and this call, so the owner needs no check until
    // processCapturedTarget has been awaited.
    const int code = automation_.captureTargetAtCursor(*record, window);
    logInfo(QStringLiteral("captureTargetAtCursor result: %1").arg(code));
    // Zero means the record was filled; with another code its content is not used.
    if (code != 0) {
      toast(QStringLiteral("error"), QStringLiteral("Failed to capture target. Please try again."),
            3000);
    } else {
      logInfo(QStringLiteral("Target captured successfully, processing..."));
      co_await processCapturedTarget(*record, captureType);
      // Leaves before host_ is reached, as this controller may no longer exist.
      if (!owner) co_return;
    }
  } catch (...) {
    if (!owner) co_return;
    toast(QStringLiteral("error"),
          QStringLiteral("Error during capture: ") + describeError(std::current_exception()), 3000);
  }
  // Reached after success, a failed capture, an exception, a dismissed prompt or a name already
  // taken, so the host leaves its capture mode in each of these cases. Only a press while disarmed
  // or a vanished owner skips it.
  host_.captureModeEnded();
}

// Both parameters are taken by value, so they stay valid in this coroutine's frame while it waits
// for the prompt and the save.
QCoro::Task<> TargetCaptureController::processCapturedTarget(TargetInfo record,
                                                             QString captureType) {
  const QPointer<QObject> owner = owner_;
  logInfo(QStringLiteral("Processing captured target:"));
  logInfo(QStringLiteral("  automationId: \"%1\"").arg(automationIdOf(record)));
  logInfo(QStringLiteral("  hwnd: %1").arg(record.hwnd));
  logInfo(QStringLiteral("  x: %1, y: %2").arg(record.x).arg(record.y));
  logInfo(QStringLiteral("  identificationMethod: %1").arg(record.identificationMethod));

  const AutomationTargets recorded = host_.recordedTargets();
  // For a fixed type the id stays the type itself; a generic target gets its id from the name
  // below.
  QString id = captureType;
  QString name;
  if (const std::optional<QString> fixed = fixedName(captureType)) {
    name = *fixed;  // an earlier target of this type is replaced
  } else {
    const std::optional<QString> answer = co_await host_.promptTargetName();
    if (!owner) co_return;
    // A dismissed prompt and an answer of blanks both end as an empty name and cancel the capture.
    name = answer.value_or(QString()).trimmed();
    if (name.isEmpty()) {
      toast(QStringLiteral("warning"),
            QStringLiteral("Target capture cancelled - no name provided"), 2000);
      co_return;
    }
    for (const AutomationTargetData& target : recorded) {
      // The comparison is exact and case-sensitive, on the trimmed name: "Field" and "field" count
      // as different names.
      if (target.friendlyName != name) continue;
      toast(QStringLiteral("warning"),
            QStringLiteral("A target with name \"%1\" already exists. Please choose a different "
                           "name.")
                .arg(name),
            3000);
      co_return;
    }
    id = targetIdFromName(name, recorded.keys());
  }

  Json native = {{"automationId", automationIdOf(record)},
                 {"hwnd", record.hwnd},
                 {"x", record.x},
                 {"y", record.y},
                 {"identificationMethod", record.identificationMethod}};
  if (record.identificationMethod == kTreePathMethod) {
    Json levels = treePathToJson(record);
    // Empty when the record's pathLength is 0 or less; the target is then stored without path
    // keys.
    if (levels.empty()) {
      logWarning(QStringLiteral("WARNING: Method 3 used but no tree path data available"));
    } else {
      native["pathLength"] = record.pathLength;
      native["treePath"] = std::move(levels);
      // The level count is read back from native because levels has been moved from.
      logInfo(QStringLiteral("Tree path data captured: pathLength %1, %2 levels")
                  .arg(record.pathLength)
                  .arg(native["treePath"].size()));
    }
  }
  Json entry = {{"id", id},
                {"friendlyName", name},
                {"type", captureType},
                {"nativeTarget", std::move(native)},
                {"recordedAt", localIsoTime(clock_.now())},
                {"status", "valid"}};
  logInfo(QStringLiteral("Created target data: ") + QString::fromUtf8(toJsonBytes(entry)));
  // The owner is tested after the await, in the same condition: a failed save or a vanished owner
  // ends here without the success toast.
  if (!co_await host_.storeTarget(id, std::move(entry)) || !owner) co_return;
  toast(QStringLiteral("success"),
        QStringLiteral("Captured! \"%1\" recorded successfully.").arg(name), 1500);
}

}  // namespace tirva
