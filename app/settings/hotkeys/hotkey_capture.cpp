/*
 * Decides whether a key press can serve as a global hotkey and translates its Qt key into a
 * keyboard usage code. captureHotkey first sorts out modifiers and Escape, then looks up the code,
 * and last applies the rules that need the complete combination.
 */
#include "app/settings/hotkeys/hotkey_capture.h"

#include <utility>

namespace tirva {

namespace {

constexpr qint64 kKeyboardPage = 0x70000;

// Return and the keypad's Enter share one code, so they count as the same hotkey. Qt reports Tab
// with Shift held as Backtab, hence the second entry for Tab.
constexpr std::pair<int, int> kNamedKeys[] = {
    {Qt::Key_Return, 0x28},    {Qt::Key_Enter, 0x28},  {Qt::Key_Escape, 0x29},
    {Qt::Key_Backspace, 0x2A}, {Qt::Key_Tab, 0x2B},    {Qt::Key_Backtab, 0x2B},
    {Qt::Key_Space, 0x2C},     {Qt::Key_Insert, 0x49}, {Qt::Key_Home, 0x4A},
    {Qt::Key_PageUp, 0x4B},    {Qt::Key_Delete, 0x4C}, {Qt::Key_End, 0x4D},
    {Qt::Key_PageDown, 0x4E},  {Qt::Key_Right, 0x4F},  {Qt::Key_Left, 0x50},
    {Qt::Key_Down, 0x51},      {Qt::Key_Up, 0x52},
};

bool isFunctionKey(int qtKey) {
  return qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12;
}

}  // namespace

bool isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return true;
    default:
      return false;
  }
}

std::optional<qint64> usageCodeOfQtKey(int qtKey) {
  // The letters run in the same order on both sides: C is two after A, giving 0x70000 + 0x04 + 2 =
  // 0x70006.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return kKeyboardPage + 0x04 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9) return kKeyboardPage + 0x1E + (qtKey - Qt::Key_1);
  // Zero follows 9 in the usage codes (0x26, then 0x27) but precedes 1 in Qt, so the range above
  // cannot cover it.
  if (qtKey == Qt::Key_0) return kKeyboardPage + 0x27;
  if (isFunctionKey(qtKey)) return kKeyboardPage + 0x3A + (qtKey - Qt::Key_F1);
  for (const auto& [key, usage] : kNamedKeys) {
    if (key == qtKey) return kKeyboardPage + usage;
  }
  return std::nullopt;
}

HotkeyCapture captureHotkey(int qtKey, Qt::KeyboardModifiers modifiers,
                            const std::optional<HotkeyConfig>& other) {
  if (isModifierKey(qtKey)) return {};
  // Escape has a usage code, so it must be refused before the lookup would accept it.
  if (qtKey == Qt::Key_Escape)
    return {std::nullopt, QStringLiteral("hotkey.capture.escapeRefused")};
  const std::optional<qint64> usage = usageCodeOfQtKey(qtKey);
  if (!usage) return {std::nullopt, QStringLiteral("hotkey.capture.unsupportedKey")};
  const HotkeyConfig hotkey{
      *usage, modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ShiftModifier),
      modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::MetaModifier)};
  // Shift is left out of the test on purpose: Shift+A is refused, while F5 alone passes.
  if (!isFunctionKey(qtKey) && !hotkey.control && !hotkey.alt && !hotkey.meta)
    return {std::nullopt, QStringLiteral("hotkey.capture.needsModifier")};
  if (other && *other == hotkey)
    return {std::nullopt, QStringLiteral("hotkey.capture.sameAsOther")};
  return {hotkey, {}};
}

}  // namespace tirva
