#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tirva {

class Clock;
class ClockTimer;

// The running time of a session: the patient's stored duration as the base plus a stopwatch on
// the Clock, reported every kTick while it runs.
class SessionStopwatch {
public:
  static constexpr std::chrono::milliseconds kTick{1000};

  explicit SessionStopwatch(Clock& clock);
  ~SessionStopwatch();

  // Runs from `base` on; `tick` hears every kTick.
  void start(std::chrono::milliseconds base, std::function<void()> tick);
  // Ends the reports; the stopwatch itself goes on.
  void stopTicking();
  // The base plus what the stopwatch ran.
  std::chrono::milliseconds elapsed() const;
  // Stops the stopwatch and its reports; answers the elapsed time. The base stays.
  std::chrono::milliseconds stop();
  // Stopped, from zero (another patient).
  void reset();

private:
  std::chrono::milliseconds running() const;

  Clock& clock_;
  std::unique_ptr<ClockTimer> ticks_;
  std::function<void()> tick_;
  std::optional<qint64> startedAtMs_;
  std::chrono::milliseconds base_{0};
};

}  // namespace tirva
