#pragma once

#include "app/config/hotkey_config.h"

#include <Qt>

#include <optional>

namespace tirva {

// Control, Alt, Shift and Meta (the Windows key), either side: held before the main key.
bool isModifierKey(int qtKey);

// The keyboard-page usage code of a Qt key that a global hotkey can use (letters, digits,
// Enter, Escape, Backspace, Tab, Space, F1 to F12, the editing and arrow keys); none else.
std::optional<qint64> usageCodeOfQtKey(int qtKey);

// What one key press in the capture dialog gives: nothing yet (a modifier), a hotkey, or a
// refusal as a translation key.
struct HotkeyCapture {
  std::optional<HotkeyConfig> hotkey;
  QString refusalKey;
};

// A hotkey needs Control, Alt or Win unless its key is a function key (Shift alone would take
// a capital letter from every text field); Escape, which closes every dialog, and the other
// hotkey (`other`) are refused.
HotkeyCapture captureHotkey(int qtKey, Qt::KeyboardModifiers modifiers,
                            const std::optional<HotkeyConfig>& other);

}  // namespace tirva
