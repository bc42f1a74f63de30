#include "native/uidrive/frame/automation_session.h"

#include "native/uidrive/exports/uidrive_exports.h"

#include <utility>

namespace uidrive {

int AutomationSession::initialize() {
  if (automation_) return kUidriveSuccess;
  const ComStart start = platform_.initializeCom();
  if (start == ComStart::failed)
    return log_.error(kUidriveFailure, "InitializeAutomation", "COM initialization failed");
  // S_FALSE also counts the thread's COM up once and must be balanced; a thread in another
  // apartment is used as the host set it up and left alone.
  holdsCom_ = start == ComStart::started || start == ComStart::alreadyStarted;
  automation_ = platform_.createUiAutomation();
  if (automation_) return kUidriveSuccess;
  if (std::exchange(holdsCom_, false)) platform_.uninitializeCom();
  return log_.error(kUidriveFailure, "InitializeAutomation", "UI Automation creation failed");
}

void AutomationSession::release() {
  automation_.reset();
  if (std::exchange(holdsCom_, false)) platform_.uninitializeCom();
}

}  // namespace uidrive
