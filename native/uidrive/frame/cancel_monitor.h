#pragma once

#include "native/uidrive/platform/platform.h"

#include <atomic>
#include <memory>

namespace uidrive {

// Watches the Escape key on a thread of its own while a run goes on: the first time Escape is
// down (sampled every kPollMs) it sets the cancel flag, once per press (while the key stays
// down it looks every kHeldPollMs). The flag belongs to the run it cancelled: the library's own
// steps see it only until the monitor stops, so a detection or a setup test afterwards finds its
// targets; the flag itself is cleared only by the next start. Each thread has a stop flag of its
// own, so a thread that outlived its stop (the wait is bounded) still ends at its next look even
// when a new monitor has started since.
class CancelMonitor {
public:
  static constexpr int kEscapeKey = 27;
  static constexpr int kPollMs = 10;
  static constexpr int kHeldPollMs = 50;
  static constexpr int kStopWaitMs = 300;

  explicit CancelMonitor(Platform& platform) : platform_(platform) {}
  ~CancelMonitor();
  CancelMonitor(const CancelMonitor&) = delete;
  CancelMonitor& operator=(const CancelMonitor&) = delete;

  // Ends a running monitor, clears the flag and starts a new thread (none when the thread
  // cannot be started; the flag then stays clear).
  void start();
  // Asks the thread to end and waits for it at most kStopWaitMs; the flag keeps its value.
  void stop();
  // Asks the thread to end without waiting (the library's unload).
  void requestStop();
  // Escape cancelled the run that is going on (its monitor has not stopped).
  bool cancelled() const { return run_ && flagSet(); }
  // The flag as the run left it, kept after the stop until the next start.
  bool flagSet() const { return flags_->cancelled.load(); }

private:
  struct Flags {
    std::atomic<bool> cancelled{false};
  };
  struct Run {
    std::atomic<bool> stop{false};
  };

  static void watch(Platform& platform, Flags& flags, const Run& run);

  Platform& platform_;
  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
  std::shared_ptr<Run> run_;
  std::unique_ptr<PlatformThread> thread_;
};

}  // namespace uidrive
