#pragma once

#include <QHash>
#include <QString>

namespace tirva {

// One global hotkey: a physical key, identified by its USB HID usage on the keyboard page
// (0x70000 plus the usage id: 0x70040 is F7), and the four modifier flags ("meta" is the
// Windows key).
struct HotkeyConfig {
  static constexpr qint64 kF3 = 0x7003C;
  static constexpr qint64 kF7 = 0x70040;

  qint64 key = kF7;
  bool alt = false;
  bool shift = false;
  bool control = false;
  bool meta = false;

  bool operator==(const HotkeyConfig&) const = default;
  QString toString() const;
};

size_t qHash(const HotkeyConfig& hotkey, size_t seed = 0);

// Whether `usage` is a key of the keyboard usage page that a hotkey can be stored with.
bool isKeyboardUsage(qint64 usage);

// The hotkey as shown to the user: the set modifiers as "Strg", "Alt", "Shift", "Win" in this
// order, then the key's label, joined with "+" (control and F7 give "Strg+F7"). Keys without a
// label show "Unknown".
QString hotkeyLabel(const HotkeyConfig& hotkey);

// How the dictation hotkey works: held while speaking, or pressed once to start and once to
// stop.
enum class SpeechToCursorTriggerMode { holdToTalk, pressToToggle };

}  // namespace tirva
