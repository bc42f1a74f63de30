#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;
class Desktop;

// Both edges of one hotkey, whichever application has the focus: the key state is read every
// 5 ms through the desktop. A required modifier is satisfied by its left or right key, extra
// modifiers do not prevent a match, and a key already down when monitoring starts gives no
// key-down edge. The dictation hotkey's hold-to-talk needs the release, which a registered
// global hotkey does not report.
class KeyboardService {
public:
  static constexpr std::chrono::milliseconds kPollInterval{5};
  // Windows virtual-key codes of the generic modifiers and of the two Windows keys.
  static constexpr int kShiftKey = 16;
  static constexpr int kControlKey = 17;
  static constexpr int kAltKey = 18;
  static constexpr int kLeftWinKey = 0x5B;
  static constexpr int kRightWinKey = 0x5C;

  struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
  };

  KeyboardService(Desktop& desktop, Clock& clock);
  ~KeyboardService();

  // Watches `virtualKey` with the required modifiers, replacing what was watched. Answers true.
  bool startMonitoring(int virtualKey, Modifiers required, std::function<void()> keyDown,
                       std::function<void()> keyUp);
  void stopMonitoring();
  void dispose();
  bool isMonitoring() const;
  // One poll; the timer runs it every kPollInterval.
  void poll();

private:
  bool modifiersHeld() const;

  static constexpr int kLoggedPolls = 5;

  Desktop& desktop_;
  Clock& clock_;
  int virtualKey_ = 0;
  Modifiers required_;
  std::unique_ptr<ClockTimer> timer_;
  bool wasDown_ = false;
  int polls_ = 0;
  std::function<void()> keyDown_;
  std::function<void()> keyUp_;
};

}  // namespace tirva
