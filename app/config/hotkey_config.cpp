/*
 * Translates USB HID key codes into key names, user-visible labels and Windows virtual-key codes,
 * and modifier flags to and from their stored texts. Two separate lookups do the key work:
 * physicalKeyName searches wide name tables, while labelledKey knows a smaller set and feeds both
 * hotkeyLabel and physicalKeyToVirtualKey, so a key has a label exactly when it has a virtual-key
 * code. A key can therefore have a name and still be shown as "Unknown": Minus, 0x7002D, is one.
 * The tables are constant and the functions keep no state, so they can be called in any order.
 */
#include "app/config/hotkey_config.h"

#include "app/core/value_text.h"

#include <QHash>

#include <array>
#include <span>
#include <utility>

namespace tirva {

namespace {

// The usage page 0x07 in the upper 16 bits. The lookups subtract it, which leaves the bare usage
// id for a keyboard-page code; a code below the page turns negative and matches no range.
constexpr qint64 kKeyboardPage = 0x70000;

// Keys of the HID keyboard page by usage id: the standard and international keys, the
// function keys up to F24, editing and volume keys, the language keys and the modifiers.
constexpr const char* kStandardKeys[] = {"Key A",
                                         "Key B",
                                         "Key C",
                                         "Key D",
                                         "Key E",
                                         "Key F",
                                         "Key G",
                                         "Key H",
                                         "Key I",
                                         "Key J",
                                         "Key K",
                                         "Key L",
                                         "Key M",
                                         "Key N",
                                         "Key O",
                                         "Key P",
                                         "Key Q",
                                         "Key R",
                                         "Key S",
                                         "Key T",
                                         "Key U",
                                         "Key V",
                                         "Key W",
                                         "Key X",
                                         "Key Y",
                                         "Key Z",
                                         "Digit 1",
                                         "Digit 2",
                                         "Digit 3",
                                         "Digit 4",
                                         "Digit 5",
                                         "Digit 6",
                                         "Digit 7",
                                         "Digit 8",
                                         "Digit 9",
                                         "Digit 0",
                                         "Enter",
                                         "Escape",
                                         "Backspace",
                                         "Tab",
                                         "Space",
                                         "Minus",
                                         "Equal",
                                         "Bracket Left",
                                         "Bracket Right",
                                         "Backslash",
                                         "Intl Hash",
                                         "Semicolon",
                                         "Quote",
                                         "Backquote",
                                         "Comma",
                                         "Period",
                                         "Slash",
                                         "Caps Lock",
                                         "F1",
                                         "F2",
                                         "F3",
                                         "F4",
                                         "F5",
                                         "F6",
                                         "F7",
                                         "F8",
                                         "F9",
                                         "F10",
                                         "F11",
                                         "F12",
                                         "Print Screen",
                                         "Scroll Lock",
                                         "Pause",
                                         "Insert",
                                         "Home",
                                         "Page Up",
                                         "Delete",
                                         "End",
                                         "Page Down",
                                         "Arrow Right",
                                         "Arrow Left",
                                         "Arrow Down",
                                         "Arrow Up",
                                         "Num Lock",
                                         "Numpad Divide",
                                         "Numpad Multiply",
                                         "Numpad Subtract",
                                         "Numpad Add",
                                         "Numpad Enter",
                                         "Numpad 1",
                                         "Numpad 2",
                                         "Numpad 3",
                                         "Numpad 4",
                                         "Numpad 5",
                                         "Numpad 6",
                                         "Numpad 7",
                                         "Numpad 8",
                                         "Numpad 9",
                                         "Numpad 0",
                                         "Numpad Decimal",
                                         "Intl Backslash",
                                         "Context Menu",
                                         "Power",
                                         "Numpad Equal",
                                         "F13",
                                         "F14",
                                         "F15",
                                         "F16",
                                         "F17",
                                         "F18",
                                         "F19",
                                         "F20",
                                         "F21",
                                         "F22",
                                         "F23",
                                         "F24",
                                         "Execute",
                                         "Help",
                                         "Menu",
                                         "Select",
                                         "Stop",
                                         "Again",
                                         "Undo",
                                         "Cut",
                                         "Copy",
                                         "Paste",
                                         "Find",
                                         "Audio Volume Mute",
                                         "Audio Volume Up",
                                         "Audio Volume Down"};
// Continues at usage id 0x85, not directly after the table above, which ends at 0x81 with "Audio
// Volume Down". Ids 0x82 to 0x84 lie between the two tables and have no name.
constexpr const char* kInternationalKeys[] = {"Numpad Comma",    "Numpad Equal Sign",
                                              "Intl Ro",         "Kana Mode",
                                              "Intl Yen",        "Convert",
                                              "Non Convert",     "International 6",
                                              "International 7", "International 8",
                                              "International 9", "Lang 1",
                                              "Lang 2",          "Lang 3",
                                              "Lang 4",          "Lang 5",
                                              "Lang 6",          "Lang 7",
                                              "Lang 8",          "Lang 9"};
// Usage ids 0xE0 to 0xE7, the left-hand keys before the right-hand ones. These are the modifier
// keys as physical keys with a name of their own; the flags of a HotkeyConfig do not distinguish
// left from right.
constexpr const char* kModifierKeys[] = {"Control Left",  "Shift Left",  "Alt Left",  "Meta Left",
                                         "Control Right", "Shift Right", "Alt Right", "Meta Right"};

// A run of consecutive usage ids with one name for each. The position in `names` is the only link
// between id and name, so inserting or removing a name in the middle shifts every later key of
// that run.
struct KeyRange {
  int firstUsage;
  // A view of one of the arrays above, not a copy. Its length comes from the array, so a name
  // appended there extends the range without a change here.
  std::span<const char* const> names;
};
// The ranges must not overlap, because physicalKeyName answers from the first one that fits. They
// cover 0x04 to 0x81, 0x85 to 0x98 and 0xE0 to 0xE7.
constexpr std::array<KeyRange, 3> kKeyRanges = {{
    {0x04, kStandardKeys},
    {0x85, kInternationalKeys},
    {0xE0, kModifierKeys},
}};

// The stored modifier texts in their stored order, with the flag each one sets.
constexpr std::array<std::pair<const char*, bool HotkeyConfig::*>, 4> kModifiers = {{
    {"control", &HotkeyConfig::control},
    {"alt", &HotkeyConfig::alt},
    {"shift", &HotkeyConfig::shift},
    {"meta", &HotkeyConfig::meta},
}};

// The 63 keys that hotkey labels and the key monitor know: the label and the Windows
// virtual-key code of each.
struct LabelledKey {
  // The text for the user, partly German ("Eingabe", "Leertaste"). It differs from the name
  // physicalKeyName gives the same key ("Enter", "Space"), so the two must not be compared with
  // each other.
  QString label;
  int virtualKey;
};

// A key whose label and virtual-key code do not follow from its usage id by counting and so have
// to be listed.
struct NamedKey {
  // The bare usage id, without the 0x70000 of the keyboard page.
  int usage;
  const char* label;
  int virtualKey;
};
// Only keys outside the computed ranges of labelledKey belong here: that function tries letters,
// digits and F1 to F12 first, so an entry for one of those would never be reached.
constexpr NamedKey kNamedKeys[] = {
    {0x28, "Eingabe", 13},   {0x29, "Esc", 27},    {0x2A, "Backspace", 8},  {0x2B, "Tab", 9},
    {0x2C, "Leertaste", 32}, {0x49, "Insert", 45}, {0x4A, "Home", 36},      {0x4B, "Page Up", 33},
    {0x4C, "Delete", 46},    {0x4D, "End", 35},    {0x4E, "Page Down", 34}, {0x4F, "Right", 39},
    {0x50, "Left", 37},      {0x51, "Down", 40},   {0x52, "Up", 38},
};

// Computes label and virtual-key code together for the regular runs and searches kNamedKeys for
// the rest. Keeping both in one result means that a key added here becomes displayable and usable
// as a virtual key at the same time.
std::optional<LabelledKey> labelledKey(qint64 usageCode) {
  const qint64 id = usageCode - kKeyboardPage;
  // Narrowed for the arithmetic below only. The range checks use the 64-bit `id`, so a huge code
  // cannot be cut down to a value that looks like a valid key.
  const int offset = static_cast<int>(id);
  // Virtual-key codes of letters equal their uppercase ASCII codes. Usage id 0x06 gives letter 2,
  // hence the label "C" and the code 67.
  if (id >= 0x04 && id <= 0x1D) {  // A to Z
    const int letter = offset - 0x04;
    return LabelledKey{QString(QChar(static_cast<char16_t>(u'A' + letter))), 'A' + letter};
  }
  // Digits also use their ASCII codes: usage id 0x1E gives digit 1 and the code 49.
  if (id >= 0x1E && id <= 0x26) {  // 1 to 9
    const int digit = offset - 0x1E + 1;
    return LabelledKey{QString::number(digit), '0' + digit};
  }
  // HID places 0 after 9, while in ASCII it comes before 1, so the formula for 1 to 9 does not fit
  // it.
  if (id == 0x27) return LabelledKey{QStringLiteral("0"), '0'};
  // F1 has the virtual-key code 0x70 and the others follow without a gap. For F3, usage id 0x3C
  // gives number 3 and the code 0x72.
  if (id >= 0x3A && id <= 0x45) {  // F1 to F12
    const int number = offset - 0x3A + 1;
    return LabelledKey{QStringLiteral("F") + QString::number(number), 0x70 + number - 1};
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.usage == id) return LabelledKey{QString::fromLatin1(key.label), key.virtualKey};
  }
  return std::nullopt;
}

}  // namespace

// Walks kModifiers, so the order of the result is that of the table and not that of the struct's
// fields. Equal flags thus give equal lists, and withModifierNames turns the list back into the
// same flags.
QStringList HotkeyConfig::modifierNames() const {
  QStringList names;
  for (const auto& [name, flag] : kModifiers) {
    if (this->*flag) names.append(QString::fromLatin1(name));
  }
  return names;
}

// Starts with all four flags off and only switches flags on, so an empty list gives the key alone.
// The order of `names` does not matter.
HotkeyConfig HotkeyConfig::withModifierNames(qint64 key, const QStringList& names) {
  HotkeyConfig config{key};
  for (const auto& [name, flag] : kModifiers) {
    // The comparison is exact and case-sensitive: "control" sets its flag, "Control" does not.
    if (names.contains(QLatin1String(name))) config.*flag = true;
  }
  return config;
}

// The text for logs and record output. The preferences store the mode under other spellings
// ("press_to_toggle", "hold_to_talk"), so this text cannot be used to read or write them.
QString speechToCursorTriggerModeText(SpeechToCursorTriggerMode mode) {
  return enumText(u"SpeechToCursorTriggerMode", mode == SpeechToCursorTriggerMode::pressToToggle
                                                    ? u"pressToToggle"
                                                    : u"holdToTalk");
}

// Finds the range that holds the usage id and takes the name at the distance from its first id.
// For F3, 0x7003C leaves 0x3C; minus 0x04 that is index 56, where "F3" stands.
std::optional<QString> physicalKeyName(qint64 usageCode) {
  const qint64 usage = usageCode - kKeyboardPage;
  for (const KeyRange& range : kKeyRanges) {
    const qint64 index = usage - range.firstUsage;
    // The lower bound also rejects codes below the range or below the keyboard page, whose index
    // is negative. It has to be checked before the cast to the unsigned size_t.
    if (index >= 0 && index < static_cast<qint64>(range.names.size()))
      return QString::fromLatin1(range.names[static_cast<size_t>(index)]);
  }
  return std::nullopt;
}

// Spells the modifiers for display and does not use kModifiers, whose texts are the stored ones. A
// new modifier has to be added in both places.
QString hotkeyLabel(const HotkeyConfig& hotkey) {
  QStringList parts;
  if (hotkey.control) parts << QStringLiteral("Strg");
  if (hotkey.alt) parts << QStringLiteral("Alt");
  if (hotkey.shift) parts << QStringLiteral("Shift");
  if (hotkey.meta) parts << QStringLiteral("Win");
  const std::optional<LabelledKey> key = labelledKey(hotkey.key);
  // The key part is always appended, so the label is never empty: Control with a key that has no
  // label gives "Strg+Unknown".
  parts << (key ? key->label : QStringLiteral("Unknown"));
  return parts.join(QLatin1Char('+'));
}

std::optional<int> physicalKeyToVirtualKey(qint64 usageCode) {
  const std::optional<LabelledKey> key = labelledKey(usageCode);
  return key ? std::optional<int>(key->virtualKey) : std::nullopt;
}

}  // namespace tirva
