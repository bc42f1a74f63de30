/*
 * Builds two keyboard layouts as flat lists of entries, each joining a character to a virtual key
 * and a shift state, and searches them in both directions. A builder adds letters and digits
 * first, then shifted digits, then punctuation, and the finished list goes into a static layout.
 * Lookups scan from the front, so the first matching entry wins.
 */
#include "native/desktop_sim/keyboard_layout.h"

#include <span>
#include <string_view>
#include <utility>

namespace desktop_sim {

namespace {

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
                       kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC,
                       kOem6 = 0xDD, kOem7 = 0xDE, kOem102 = 0xE2;

// Letters and digits sit on the keys of their own codes in both layouts.
void addLettersAndDigits(std::vector<KeyboardLayout::Entry>& entries) {
  for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
    // Both cases share the capital's code as their key: u'b' gives 0x42, alone for "b" and with
    // Shift for "B".
    const auto key = static_cast<std::uint8_t>(letter - u'a' + 'A');
    entries.push_back({letter, key, 0});
    entries.push_back({static_cast<char16_t>(letter - u'a' + u'A'), key, kShiftHeld});
  }
  for (char16_t digit = u'0'; digit <= u'9'; ++digit)
    entries.push_back({digit, static_cast<std::uint8_t>(digit), 0});
  entries.push_back({u' ', kSpace, 0});
}

// The shifted characters of the digit keys 1, 2, ... 9, 0.
void addShiftedDigits(std::vector<KeyboardLayout::Entry>& entries, std::u16string_view shifted) {
  // The 0 key stands last, so the tenth shifted character lands on it, such as u')' in the United
  // States layout. More than ten characters would index past the end.
  constexpr std::u16string_view kDigitKeys = u"1234567890";
  for (std::size_t i = 0; i < shifted.size(); ++i)
    entries.push_back({shifted[i], static_cast<std::uint8_t>(kDigitKeys[i]), kShiftHeld});
}

// The punctuation keys: each types its first character alone and its second with Shift.
using OemKey = std::pair<std::uint8_t, std::u16string_view>;
void addOemKeys(std::vector<KeyboardLayout::Entry>& entries, std::span<const OemKey> keys) {
  for (const auto& [key, characters] : keys) {
    // Both characters are read by index without a length check, so each string in the table needs
    // two.
    entries.push_back({characters[0], key, 0});
    entries.push_back({characters[1], key, kShiftHeld});
  }
}

std::vector<KeyboardLayout::Entry> unitedStatesEntries() {
  std::vector<KeyboardLayout::Entry> entries;
  addLettersAndDigits(entries);
  addShiftedDigits(entries, u"!@#$%^&*()");
  const OemKey oemKeys[] = {{kOemMinus, u"-_"}, {kOemPlus, u"=+"},  {kOem4, u"[{"},
                            {kOem6, u"]}"},     {kOem5, u"\\|"},    {kOem1, u";:"},
                            {kOem7, u"'\""},    {kOemComma, u",<"}, {kOemPeriod, u".>"},
                            {kOem2, u"/?"},     {kOem3, u"`~"}};
  addOemKeys(entries, oemKeys);
  return entries;
}

std::vector<KeyboardLayout::Entry> germanEntries() {
  std::vector<KeyboardLayout::Entry> entries;
  addLettersAndDigits(entries);
  addShiftedDigits(entries, u"!\"§$%&/()=");
  const OemKey oemKeys[] = {{kOem7, u"äÄ"},     {kOem3, u"öÖ"},     {kOem1, u"üÜ"},
                            {kOem4, u"ß?"},     {kOemComma, u",;"}, {kOemPeriod, u".:"},
                            {kOemMinus, u"-_"}, {kOemPlus, u"+*"},  {kOem2, u"#'"},
                            {kOem102, u"<>"}};
  addOemKeys(entries, oemKeys);
  // AltGr is held as Ctrl and Alt together, 2 | 4 = 6, so keyScan answers 0x651 for u'@'.
  entries.push_back({u'@', 'Q', kCtrlHeld | kAltHeld});
  entries.push_back({u'€', 'E', kCtrlHeld | kAltHeld});
  return entries;
}

}  // namespace

const KeyboardLayout& KeyboardLayout::unitedStates() {
  // Built once, on the first call, and kept until the program ends, so callers may hold a pointer
  // to it.
  static const KeyboardLayout layout(unitedStatesEntries());
  return layout;
}

const KeyboardLayout& KeyboardLayout::german() {
  static const KeyboardLayout layout(germanEntries());
  return layout;
}

std::int16_t KeyboardLayout::keyScan(char16_t character) const {
  // For u'!' in the United States layout, Shift (1) and key 0x31 give 0x131.
  for (const Entry& entry : entries_)
    if (entry.character == character)
      return static_cast<std::int16_t>(entry.shiftState << 8 | entry.virtualKey);
  return -1;
}

std::optional<char16_t> KeyboardLayout::character(std::uint8_t virtualKey,
                                                  unsigned shiftState) const {
  // The shift state must match exactly: the A key with Ctrl alone finds nothing, so a shortcut
  // yields no character.
  for (const Entry& entry : entries_)
    if (entry.virtualKey == virtualKey && entry.shiftState == shiftState) return entry.character;
  return std::nullopt;
}

}  // namespace desktop_sim
