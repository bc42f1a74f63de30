#pragma once

#include "app/automation/sequence_action.h"
#include "app/automation/sequence_executor.h"
#include "app/automation/target_info.h"
#include "app/config/setup_data.h"
#include "app/detection/emr_info.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tirva {

class AutomationDataService;
class Clock;
class NativeAutomationService;
class WindowUtils;

struct SequenceRunServices {
  NativeAutomationService& automation;
  AutomationDataService& data;
  WindowUtils& windows;
  // Finds the practice system's window afresh (the patient detection with a forced search).
  std::function<QCoro::Task<EMRInfo>()> detectPracticeWindow;
  Clock& clock;
};

// A status code of the library (0 success, -1 not found, -2 invalid parameter, -3 failure,
// -4 cancelled, 1 "contains") and the window found again during the action, if any.
struct ActionOutcome {
  int code = 0;
  std::optional<WindowHandle> refreshedWindow;
};

// Performs the actions of one run in the practice system's window: builds each target's native
// record once per run, and finds the window again once per action when a call fails because
// the window went away. Every record it allocated is released when it ends. Action-log lines
// carry the length of a pasted or searched text, never the text.
class SequenceActionRunner {
public:
  static constexpr std::chrono::milliseconds kRetryPause{100};

  // A window found again during the run is used only while `showsRunPatient` (when given)
  // accepts the patient it shows.
  SequenceActionRunner(SequenceRunServices services, WindowHandle window,
                       std::optional<SetupData> setup, RunPatientCheck showsRunPatient = {});
  ~SequenceActionRunner();
  SequenceActionRunner(const SequenceActionRunner&) = delete;
  SequenceActionRunner& operator=(const SequenceActionRunner&) = delete;

  // The action with its placeholders filled. Throws ConfigFormatError for a parameter that is
  // missing or of another type.
  QCoro::Task<ActionOutcome> executeAction(SequenceAction action);

  WindowHandle window() const { return window_; }
  void useWindow(WindowHandle window) { window_ = window; }
  // The window found again showed another patient than the run's: nothing was retried there.
  bool foundOtherPatient() const { return foundOtherPatient_; }
  // Releases every record of the run ("[CACHE] Freeing cached TargetInfo for <id>").
  void freeCachedTargetInfos();

private:
  // Calls are handed to the coroutines as named locals: GCC 12 destroys a lambda temporary
  // inside a co_await expression twice.
  using NativeCall = std::function<int(WindowHandle)>;
  using TargetCall = std::function<NativeCall(TargetInfo&)>;

  // The target's stored object in the run's setup; null when there is none.
  const Json* storedTarget(const QString& targetId) const;
  TargetInfo* resolveTargetInfo(const QString& targetId);
  TargetInfoRecord buildTargetInfo(const QString& targetId, const Json& entry);
  // A browser target (method 4 with a CSS selector) cannot be driven here.
  bool refusesBrowserTarget(const SequenceAction& action, bool logRefusal);
  QCoro::Task<ActionOutcome> withHwndRetry(NativeCall call);
  QCoro::Task<std::optional<WindowHandle>> refreshEmrWindow();
  QCoro::Task<ActionOutcome> onTarget(const SequenceAction& action, TargetCall call);
  int setClipboardLogged(const QString& prefix, const QString& text);
  void actionLog(const QString& line, int code = 0);

  SequenceRunServices services_;
  WindowHandle window_;
  std::optional<SetupData> setup_;
  RunPatientCheck showsRunPatient_;
  bool foundOtherPatient_ = false;
  std::vector<std::pair<QString, TargetInfoRecord>> targets_;
  // Records a window refresh took out of use; they live until the run ends.
  std::vector<std::pair<QString, TargetInfoRecord>> retired_;
};

// "[redacted, N characters]": what a log line shows of a pasted or compared text.
QString redactedText(const QString& text);
// The action's description with its texts redacted; never throws.
QString describeForLog(const SequenceAction& action);
// The stored action's description; one whose parameters cannot be read is described by its
// type. Never throws.
QString describeSafely(const SequenceAction& action);

}  // namespace tirva
