/*
 * Turns keys, chords and text into lists of down and up events and compares the number inserted
 * with the number built. Text goes through characterEvents, which picks real keys or Unicode
 * events for each character; chords and single keys skip the layout lookup. Nothing here sets or
 * checks the focus, so the right window must have it beforehand.
 */
#include "native/uidrive/keys/key_input.h"

#include "native/uidrive/exports/uidrive_exports.h"

#include <string_view>
#include <vector>

namespace uidrive {

namespace {

int sendEvents(Platform& platform, const std::vector<KeyEvent>& events) {
  return platform.sendInput(events) == events.size() ? kUidriveSuccess : kUidriveFailure;
}

void pressAndRelease(std::vector<KeyEvent>& events, std::uint16_t key) {
  events.push_back({.virtualKey = key});
  events.push_back({.virtualKey = key, .keyUp = true});
}

void typeUnit(std::vector<KeyEvent>& events, char16_t unit) {
  events.push_back({.unicode = unit, .isUnicode = true});
  events.push_back({.unicode = unit, .keyUp = true, .isUnicode = true});
}

// The events of one character: its key with the shift state VkKeyScanW gives (bit 0 Shift,
// bit 1 Ctrl, bit 2 Alt), or Unicode events when no key types it.
std::vector<KeyEvent> characterEvents(Platform& platform, std::u16string_view character) {
  std::vector<KeyEvent> events;
  // A surrogate pair has no single unit to look up, so it gets the -1 that VkKeyScanW gives for a
  // character without a key and takes the Unicode path.
  const std::int16_t scan = character.size() == 1 ? platform.keyScan(character[0]) : -1;
  if (scan == -1) {
    for (const char16_t unit : character) typeUnit(events, unit);
    return events;
  }
  // The low byte is the key, the high byte the shift state. On a German layout "@" gives 0x0651:
  // key 0x51 (Q) and state 6, so Ctrl and Alt are held, which is AltGr.
  const auto key = static_cast<std::uint16_t>(scan & 0xFF);
  const unsigned shiftState = static_cast<unsigned>(scan >> 8) & 0x7;
  std::vector<std::uint16_t> held;
  if (shiftState & 0x2) held.push_back(kCtrlKey);
  if (shiftState & 0x4) held.push_back(kAltKey);
  if (shiftState & 0x1) held.push_back(kShiftKey);
  for (const std::uint16_t modifier : held) events.push_back({.virtualKey = modifier});
  pressAndRelease(events, key);
  for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
    events.push_back({.virtualKey = *modifier, .keyUp = true});
  return events;
}

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

ChordSent sendChordEvents(Platform& platform, std::initializer_list<std::uint16_t> modifiers,
                          std::uint16_t key) {
  std::vector<KeyEvent> events;
  for (const std::uint16_t modifier : modifiers) events.push_back({.virtualKey = modifier});
  pressAndRelease(events, key);
  for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
    events.push_back({.virtualKey = *modifier, .keyUp = true});
  return {events.size(), platform.sendInput(events)};
}

int sendChord(Platform& platform, std::initializer_list<std::uint16_t> modifiers,
              std::uint16_t key) {
  const ChordSent sent = sendChordEvents(platform, modifiers, key);
  return sent.inserted == sent.events ? kUidriveSuccess : kUidriveFailure;
}

int sendKey(Platform& platform, std::int32_t virtualKey) {
  if (virtualKey < 1) return kUidriveInvalidParameter;
  // Tested before the mask below, which would let 9999 through unchanged as a key code.
  if (virtualKey == kSelectAllCode) return sendChord(platform, {kCtrlKey}, 'A');
  std::vector<KeyEvent> events;
  pressAndRelease(events, static_cast<std::uint16_t>(virtualKey & 0xFFFF));
  return sendEvents(platform, events);
}

int sendKeySequence(Platform& platform, const char16_t* text, std::int32_t delayMs) {
  if (!text || !*text) return kUidriveInvalidParameter;
  const std::u16string_view units(text);
  const int pause = delayMs < 1 ? 1 : delayMs;
  for (std::size_t i = 0; i < units.size();) {
    // The bounds test comes before the second unit is read. A lone surrogate counts as one
    // character of length 1, so the loop still moves on.
    const bool pair =
        isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]);
    const std::size_t length = pair ? 2 : 1;
    // Characters before the failing one stay typed, so a retry with the whole text would repeat
    // them.
    if (sendEvents(platform, characterEvents(platform, units.substr(i, length))) != 0)
      return kUidriveFailure;
    i += length;
    if (i < units.size()) platform.sleep(pause);
  }
  return kUidriveSuccess;
}

}  // namespace uidrive
