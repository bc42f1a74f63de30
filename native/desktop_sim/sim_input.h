#pragma once

#include "native/desktop_sim/elements.h"

#include <cstdint>

namespace desktop_sim {

// One keyboard event of SendInput: a virtual key going down or up, or with `unicode` a
// character (KEYEVENTF_UNICODE) that reaches the focus without any key.
struct KeyInput {
  std::uint16_t virtualKey = 0;
  char16_t character = 0;
  bool unicode = false;
  bool up = false;
};

enum class MouseButtonEvent { leftDown, leftUp };

// One event of the input log: what arrived, where, and when on the desktop's clock.
struct InputRecord {
  enum class Kind { keyDown, keyUp, characterDown, characterUp, leftDown, leftUp };
  Kind kind = Kind::keyDown;
  std::uint16_t virtualKey = 0;  // key events
  char16_t character = 0;        // character events
  int x = 0;                     // mouse events: the cursor
  int y = 0;
  std::uint64_t window = 0;  // keys: the foreground window; mouse: the window under the cursor
  ElementId element = 0;     // keys: the focused element; mouse: the element under the cursor
  std::int64_t atMs = 0;

  bool operator==(const InputRecord&) const = default;
};

}  // namespace desktop_sim
