#pragma once

#include "app/core/value_record.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// One global hotkey: a physical key, as its USB HID usage code on the keyboard page (0x70000
// plus the usage id: 458812 = 0x7003C is F3), and the four modifier flags ("meta" is the
// Windows key).
struct HotkeyConfig {
  qint64 key = 0;
  bool alt = false;
  bool shift = false;
  bool control = false;
  bool meta = false;

  static constexpr qint64 kF3 = 0x7003C;
  static constexpr qint64 kF7 = 0x70040;
  // The transfer hotkey: F3 alone. The dictation hotkey: Control+F7.
  static HotkeyConfig transferDefault() { return {kF3}; }
  static HotkeyConfig dictationDefault() { return {kF7, false, false, true, false}; }

  // The stored modifier list: "control", "alt", "shift", "meta" in this order, for the set flags.
  QStringList modifierNames() const;
  // `key` with the flags of `names`: each of the four texts sets its flag, anything else is
  // ignored, repeats change nothing.
  static HotkeyConfig withModifierNames(qint64 key, const QStringList& names);

  bool operator==(const HotkeyConfig&) const = default;
  auto fields() const {
    return std::tuple(field(u"key", key), field(u"alt", alt), field(u"shift", shift),
                      field(u"control", control), field(u"meta", meta));
  }
  friend size_t qHash(const HotkeyConfig& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"HotkeyConfig", *this); }
};

// The hotkey as shown to the user: the set modifiers as "Strg", "Alt", "Shift", "Win" in this
// order, then the key's label, joined with "+" (control and F7 give "Strg+F7"). Keys without a
// label show "Unknown".
QString hotkeyLabel(const HotkeyConfig& hotkey);

// The Windows virtual-key code of a key that hotkey labels know (letters, digits, Enter,
// Escape, Backspace, Tab, Space, F1 to F12, the editing and arrow keys); none for any other
// key, which the key monitor and the global hotkey registration cannot use.
std::optional<int> physicalKeyToVirtualKey(qint64 usageCode);

// How the dictation hotkey works: held while speaking (the default) or pressed to start and
// pressed again to stop.
enum class SpeechToCursorTriggerMode { holdToTalk, pressToToggle };
// "SpeechToCursorTriggerMode.holdToTalk".
QString speechToCursorTriggerModeText(SpeechToCursorTriggerMode mode);

// The name of a key of the keyboard page that the application knows ("F3", "Key A"); none for
// any other code. Only known keys can be stored as hotkeys.
std::optional<QString> physicalKeyName(qint64 usageCode);

}  // namespace tirva
