#pragma once

namespace tirva {

// Whether a send has just completed: set by the completion after a send, read and cleared once
// by the home screen.
class JustSentFlag {
public:
  void set() { set_ = true; }
  // The flag's value; it is cleared.
  bool consume() {
    const bool was = set_;
    set_ = false;
    return was;
  }

private:
  bool set_ = false;
};

}  // namespace tirva
