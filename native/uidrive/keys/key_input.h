#pragma once

#include "native/uidrive/platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Keyboard input through SendInput into whatever has the focus: each chord, and each character
// of a typed text, is one SendInput call, so the system keeps its events together.
namespace uidrive {

constexpr std::uint16_t kShiftKey = 16;
constexpr std::uint16_t kCtrlKey = 17;
constexpr std::uint16_t kAltKey = 18;
constexpr std::uint16_t kInsertKey = 45;
constexpr std::uint16_t kF2Key = 113;
constexpr std::uint16_t kF3Key = 114;
constexpr std::uint16_t kF4Key = 115;
// Not a key: sendKey sends Ctrl+A for it.
constexpr std::int32_t kSelectAllCode = 9999;

// The modifiers go down in the order given, then the key goes down and up, then the modifiers
// go up in reverse order. 0 when every event was inserted, else -3.
int sendChord(Platform& platform, std::initializer_list<std::uint16_t> modifiers,
              std::uint16_t key);

// The same, answering how many events the one SendInput call was given and how many it inserted.
struct ChordSent {
  std::size_t events = 0;
  std::size_t inserted = 0;
};
ChordSent sendChordEvents(Platform& platform, std::initializer_list<std::uint16_t> modifiers,
                          std::uint16_t key);

// One key down and up (its low 16 bits); -2 below 1; kSelectAllCode sends Ctrl+A.
int sendKey(Platform& platform, std::int32_t virtualKey);

// Types the text unit by unit with the keys of the calling thread's layout, pausing the delay
// (1 ms when below 1) after every character but the last. A character no key types goes as a
// Unicode key event (a surrogate pair as one character), so nothing is dropped. -2 for a null
// or empty text; -3 as soon as SendInput inserts fewer events than sent, the rest untyped.
int sendKeySequence(Platform& platform, const char16_t* text, std::int32_t delayMs);

}  // namespace uidrive
