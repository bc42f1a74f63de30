/*
 * Holds the fixed tables behind the action editor: the action types with their inputs and
 * defaults, the traits of each parameter key, and the keys that can be sent. The type and key
 * tables are built on first use and kept until the program ends, so references and pointers into
 * them stay valid. Drop-downs work with positions in these tables, while actions carry the type
 * name or the key code.
 */
#include "app/sequence_editor/action_catalog.h"

#include <QHash>

namespace tirva {

const QList<ActionTypeEntry>& actionTypeCatalog() {
  const QString text = QStringLiteral("text");
  const QString timeout = QStringLiteral("timeout");
  const QString searchText = QStringLiteral("searchText");
  // A whole-number key without a default starts out missing: a new sendKey action has no vkCode,
  // so the form stays invalid until a key is chosen.
  static const QList<ActionTypeEntry> catalog{
      {"ensureWindowFocus", "Ensure Window Focus", false, {}, {}},
      {"clickTarget", "Click Target", true, {}, {}},
      {"pasteToTargetSimple", "Paste to Target (Simple)", true, {text}, {}},
      {"pasteToTargetWithVerify",
       "Paste to Target (With Verify)",
       true,
       {text, "timeoutMs"},
       {{"timeoutMs", 500}}},
      {"pasteShiftInsert", "Paste to Target (Shift+Insert)", true, {text}, {}},
      {"pasteToTargetDirect", "Paste Direct (WM_SETTEXT)", true, {text}, {}},
      {"verifySimple", "Verify Simple (Focused Element)", false, {"expectedText"}, {}},
      {"sendKey", "Send Key", false, {"vkCode"}, {}},
      {"sendKeySequence", "Send Key Sequence", false, {"sequence", "delayMs"}, {{"delayMs", 2}}},
      {"delay", "Delay", false, {"milliseconds"}, {{"milliseconds", 50}}},
      {"waitForFieldEmpty", "Wait for Field Empty", true, {timeout}, {{timeout, 150}}},
      {"waitForFieldChange", "Wait for Field Change", true, {timeout}, {{timeout, 150}}},
      {"waitForTargetContainsPartialText",
       "Wait for Target Contains Partial Text",
       true,
       {searchText, timeout},
       {{timeout, 150}}},
      {"setClipboardText", "Set Clipboard Text", false, {text}, {}},
      {"pasteToFocused", "Paste to Focused Element", false, {text}, {}},
      {"pasteToFocusedShiftInsert", "Paste to Focused Element (Shift+Insert)", false, {text}, {}},
      // The runner checks a recorded target for the search text, so both are asked for.
      {"targetContainsPartialText", "Target Contains Partial Text", true, {searchText}, {}},
  };
  return catalog;
}

const ActionTypeEntry* findActionType(const QString& type) {
  for (const ActionTypeEntry& entry : actionTypeCatalog())
    if (entry.type == type) return &entry;
  return nullptr;
}

// Decides how the editor keeps and checks a value, so a new numeric parameter has to be added here
// or it is treated as a text input.
bool isWholeNumberParameter(const QString& key) {
  static const QStringList kWholeNumbers{"vkCode", "milliseconds", "timeout", "timeoutMs",
                                         "delayMs"};
  return kWholeNumbers.contains(key);
}

QString parameterLabel(const QString& key) {
  static const QHash<QString, QString> kLabels{
      {"text", "Text"},
      {"searchText", "Search Text"},
      {"expectedText", "Expected Text"},
      {"vkCode", "Virtual Key Code"},
      {"milliseconds", "Milliseconds"},
      {"timeout", "Timeout (ms)"},
      {"timeoutMs", "Verification Timeout (ms)"},
      {"sequence", "Key Sequence"},
      {"delayMs", "Inter-key Delay"},
  };
  return kLabels.value(key, key);
}

QString parameterSuffix(const QString& key) {
  // vkCode is a whole number but no duration, so it is the one numeric key left without a unit.
  return isWholeNumberParameter(key) && key != u"vkCode" ? QStringLiteral("ms") : QString();
}

bool offersPlaceholderMenu(const QString& key) {
  static const QStringList kKeys{"text", "searchText", "sequence", "expectedText"};
  return kKeys.contains(key);
}

bool isMultiLineParameter(const QString& key) {
  return key == u"text" || key == u"expectedText";
}

const QList<KeyChoice>& actionEditorKeyTable() {
  static const QList<KeyChoice> table = [] {
    QList<KeyChoice> keys{{"Enter", 13},      {"Tab", 9},         {"Escape", 27},
                          {"Space", 32},      {"Backspace", 8},   {"Delete", 46},
                          {"Up Arrow", 38},   {"Down Arrow", 40}, {"Left Arrow", 37},
                          {"Right Arrow", 39}};
    // Digits take the codes 48 to 57, so 7 becomes 55.
    for (int digit = 0; digit <= 9; ++digit) keys.append({QString::number(digit), 48 + digit});
    // Negative codes keep the chords apart from the key codes around them. The numbers do not
    // follow the list order and end up in saved actions, so each must stay with its label when the
    // list is rearranged.
    keys.append({{"Ctrl+A (Select All)", -1},
                 {"Ctrl+S (Save)", -2},
                 {"Ctrl+V (Paste)", -3},
                 {"Ctrl+N", -6},
                 {"Ctrl+L", -15},
                 {"Ctrl+Q", -16},
                 {"Ctrl+Alt+N", -7},
                 {"Ctrl+Shift+F3", -8},
                 {"Shift+F2", -4},
                 {"Shift+F4", -5},
                 {"Alt+A", -9},
                 {"Alt+B", -10},
                 {"Alt+T", -11},
                 {"Alt+P", -12},
                 {"Alt+D", -13},
                 {"Alt+Z", -14},
                 {"Alt+E", -17}});
    // The code is that of the capital letter itself, from 65 for A to 90 for Z.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      keys.append({QString(QChar::fromLatin1(letter)), int(letter)});
    // F1 gets 111 + 1 = 112 and F12 gets 123.
    for (int f = 1; f <= 12; ++f) keys.append({u'F' + QString::number(f), 111 + f});
    return keys;
  }();
  return table;
}

// The code stays 64 bits wide for the comparison: 4294967309, which would be 13 if cut to 32 bits,
// does not pass for Enter.
int keyChoiceIndex(qint64 code) {
  const QList<KeyChoice>& table = actionEditorKeyTable();
  for (int index = 0; index < table.size(); ++index)
    if (table[index].code == code) return index;
  return -1;
}

}  // namespace tirva
