#pragma once

#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/platform.h"

#include <memory>

namespace uidrive {

// COM on the thread that first needs UI Automation, and the one UI Automation object.
class AutomationSession {
public:
  AutomationSession(Platform& platform, ActionLog& log) : platform_(platform), log_(log) {}

  // Answers 0 at once while the object exists; otherwise enters a single-threaded apartment
  // (a thread already in a multithreaded one is used as it is) and creates the object. -3 when
  // either fails; then the next call starts again.
  int initialize();
  // Releases the object, then balances the library's own COM initialisation.
  void release();

  UiAutomation* automation() const { return automation_.get(); }
  // Whether the library holds a COM initialisation of its own, which release() balances.
  bool holdsCom() const { return holdsCom_; }

private:
  Platform& platform_;
  ActionLog& log_;
  std::unique_ptr<UiAutomation> automation_;
  bool holdsCom_ = false;
};

}  // namespace uidrive
