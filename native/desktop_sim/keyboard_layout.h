#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace desktop_sim {

// The shift-state bits of a key scan, valued as VkKeyScanW values them.
enum ShiftState : unsigned { kShiftHeld = 0x1, kCtrlHeld = 0x2, kAltHeld = 0x4 };

// Which key, with which shift state, types a character: a part of a Windows keyboard layout
// (the printable characters of a practice's texts), enough for a simulated program to tell
// keys from characters and back.
class KeyboardLayout {
public:
  struct Entry {
    char16_t character;
    std::uint8_t virtualKey;
    unsigned shiftState;
  };

  static const KeyboardLayout& unitedStates();
  // German (Germany): umlauts and "ß" on their own keys, "@" and "€" with AltGr (Ctrl+Alt).
  static const KeyboardLayout& german();

  // VkKeyScanW: the key in the low byte and the shift state in the high byte; -1 when no key
  // types the character.
  std::int16_t keyScan(char16_t character) const;
  // The character a key types with the shift state, if any.
  std::optional<char16_t> character(std::uint8_t virtualKey, unsigned shiftState) const;

private:
  explicit KeyboardLayout(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  std::vector<Entry> entries_;
};

}  // namespace desktop_sim
