/*
 * Each start gives a new thread shared ownership of the cancel flag and of a fresh stop flag, so
 * both outlive the monitor if the thread does. The platform is captured by reference and must live
 * longer than either.
 */
#include "native/uidrive/frame/cancel_monitor.h"

namespace uidrive {

CancelMonitor::~CancelMonitor() {
  stop();
}

void CancelMonitor::start() {
  stop();
  flags_->cancelled.exchange(false);
  auto run = std::make_shared<Run>();
  thread_ = platform_.startThread(
      [&platform = platform_, flags = flags_, run] { watch(platform, *flags, *run); });
  // Set only together with a thread, so stop() may use run_ once it has seen thread_.
  if (thread_) run_ = std::move(run);
}

void CancelMonitor::watch(Platform& platform, Flags& flags, const Run& run) {
  while (!run.stop.load()) {
    if (platform.isKeyDown(kEscapeKey) && !flags.cancelled.load()) {
      flags.cancelled.exchange(true);
      while (platform.isKeyDown(kEscapeKey) && !run.stop.load()) platform.sleep(kHeldPollMs);
    }
    platform.sleep(kPollMs);
  }
}

void CancelMonitor::stop() {
  if (!thread_) return;
  run_->stop.exchange(true);
  thread_->waitForEnd(kStopWaitMs);
  thread_.reset();
  run_.reset();
}

void CancelMonitor::requestStop() {
  if (run_) run_->stop.exchange(true);
}

}  // namespace uidrive
