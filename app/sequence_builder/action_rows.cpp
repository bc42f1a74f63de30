/*
 * Turns a recorded action into the title and subtitle of its row, and does the arithmetic for
 * target ids and delays. The title is chosen by the action's type and filled from its JSON
 * parameters through small readers that accept missing or mistyped values, so a half-filled action
 * still gets a title. The delay functions share one rule, a remainder of 23 after division by 100,
 * and must change together. Nothing here keeps state between calls; results depend on the
 * arguments alone.
 */
#include "app/sequence_builder/action_rows.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tirva {

namespace {

// Yields an empty text for a missing key or a value of another type; the type test must come
// before get, which would throw on a mismatch.
QString textParameter(const Json& parameters, const char* key) {
  if (!parameters.contains(key) || !parameters.at(key).is_string()) return {};
  return parameters.at(key).get<QString>();
}

// A number parameter as written ("500"), or `fallback` when it is missing.
QString numberParameter(const Json& parameters, const char* key, const QString& fallback) {
  // A null value counts as missing, so it takes the fallback instead of being shown as "null".
  if (!parameters.contains(key) || parameters.at(key).is_null()) return fallback;
  const Json& value = parameters.at(key);
  // A string is returned without its JSON quotes; other values appear as their JSON text, so 500
  // and "500" both show as 500.
  return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
}

QString quoted(const QString& text) {
  return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// An integer code goes through keyName, so 13 gives "Enter"; a code stored as the string "13"
// stays "13", and a missing one gives "Unknown".
QString sendKeyTitle(const Json& parameters) {
  if (parameters.contains("vkCode") && parameters.at("vkCode").is_number_integer()) {
    return keyName(parameters.at("vkCode").get<qint64>());
  }
  return numberParameter(parameters, "vkCode", QStringLiteral("Unknown"));
}

}  // namespace

// The length counts UTF-16 units: 50 stay whole, while 51 become 47 plus three dots, so the result
// never exceeds 50.
QString shortenForTitle(const QString& text) {
  return text.size() > 50 ? text.left(47) + QStringLiteral("...") : text;
}

// Looks in the table first, then derives letters and function keys from their ranges, and falls
// back to the number. Negative codes stand for key combinations and have names only through the
// table.
QString keyName(qint64 vkCode) {
  // The size must equal the number of entries: a spare slot would hold code 0 without a name, and
  // keyName(0) would return an empty text instead of "0".
  static const std::array<std::pair<qint64, const char*>, 25> kNames{{
      {13, "Enter"},
      {9, "Tab"},
      {27, "Escape"},
      {32, "Space"},
      {8, "Backspace"},
      {46, "Delete"},
      {38, "Up Arrow"},
      {40, "Down Arrow"},
      {37, "Left Arrow"},
      {39, "Right Arrow"},
      {-1, "Ctrl+A (Select All)"},
      {-2, "Ctrl+S (Save)"},
      {-3, "Ctrl+V (Paste)"},
      {-4, "Shift+F2"},
      {-5, "Shift+F4"},
      {-6, "Ctrl+N"},
      {-15, "Ctrl+L"},
      {-7, "Ctrl+Alt+N"},
      {-8, "Ctrl+Shift+F3"},
      {-9, "Alt+A"},
      {-10, "Alt+B"},
      {-11, "Alt+T"},
      {-12, "Alt+P"},
      {-13, "Alt+D"},
      {-14, "Alt+Z"},
  }};
  for (const auto& [code, name] : kNames) {
    if (code == vkCode) return QString::fromLatin1(name);
  }
  if (vkCode >= 65 && vkCode <= 90) return QString(QChar(char16_t(vkCode)));
  // Code 112 gives 112 - 111 = 1, so "F1", and 123 gives "F12".
  if (vkCode >= 112 && vkCode <= 123) return QStringLiteral("F%1").arg(vkCode - 111);
  return QString::number(vkCode);
}

QString actionTitle(const SequenceAction& action) {
  const Json& p = action.parameters;
  const QString target = action.targetId.value_or(QStringLiteral("Unknown"));
  // Builds label, target and quoted text, as in: Click here: box1 - "abc". The text is shortened
  // before quoting, so the closing quote is kept.
  const auto withText = [&](const char* label, const char* key) {
    return QString::fromUtf8(label) + target + QStringLiteral(" - ") +
           quoted(shortenForTitle(textParameter(p, key)));
  };
  const auto onlyText = [&](const char* label, const char* key) {
    return QString::fromUtf8(label) + quoted(shortenForTitle(textParameter(p, key)));
  };
  const auto timeout = [&] {
    return QStringLiteral(" (") + numberParameter(p, "timeout", QStringLiteral("0")) +
           QStringLiteral("ms)");
  };
  const QString& type = action.type;
  if (type == QLatin1String("ensureWindowFocus")) return QStringLiteral("Ensure Window Focus");
  if (type == QLatin1String("clickTarget")) return QStringLiteral("Click Target: ") + target;
  if (type == QLatin1String("pasteToTargetSimple")) return withText("Paste to Target: ", "text");
  if (type == QLatin1String("pasteToTargetWithVerify"))
    return withText("Paste to Target (Verify): ", "text");
  if (type == QLatin1String("pasteShiftInsert")) return withText("Paste (Shift+Insert): ", "text");
  if (type == QLatin1String("pasteToTargetDirect")) return withText("Paste Direct: ", "text");
  if (type == QLatin1String("verifySimple"))
    return onlyText("Verify Focused Element: ", "expectedText");
  if (type == QLatin1String("pasteToFocused"))
    return onlyText("Paste to Focused Element: ", "text");
  if (type == QLatin1String("pasteToFocusedShiftInsert"))
    return onlyText("Paste to Focused (Shift+Insert): ", "text");
  if (type == QLatin1String("sendKey")) return QStringLiteral("Send Key: ") + sendKeyTitle(p);
  if (type == QLatin1String("sendKeySequence")) {
    return QStringLiteral("Send Key Sequence: ") + quoted(textParameter(p, "sequence")) +
           QStringLiteral(" (") +
           numberParameter(p, "delayMs", QString::number(kDefaultKeySequenceDelayMs)) +
           QStringLiteral("ms delay)");
  }
  if (type == QLatin1String("delay")) {
    return QStringLiteral("Delay: ") + numberParameter(p, "milliseconds", QStringLiteral("0")) +
           QStringLiteral("ms");
  }
  if (type == QLatin1String("waitForFieldEmpty"))
    return QStringLiteral("Wait for Field Empty: ") + target + timeout();
  if (type == QLatin1String("waitForFieldChange"))
    return QStringLiteral("Wait for Field Change: ") + target + timeout();
  if (type == QLatin1String("waitForTargetContainsPartialText"))
    return withText("Wait for Target Contains: ", "searchText") + timeout();
  if (type == QLatin1String("setClipboardText")) return onlyText("Set Clipboard: ", "text");
  if (type == QLatin1String("targetContainsPartialText"))
    return withText("Target Contains: ", "searchText");
  // A type without a branch above is still shown by its raw name, so the row stays identifiable.
  return QStringLiteral("Unknown Action: ") + type;
}

QString actionSubtitle(const SequenceAction& action) {
  QString subtitle = QStringLiteral("Type: ") + action.type;
  if (const std::optional<QString> skip = action.skipCondition()) {
    subtitle += QStringLiteral(" • Skip: ") + *skip;
  }
  return subtitle;
}

std::optional<QString> incrementTrailingNumber(const std::optional<QString>& targetId) {
  if (!targetId) return std::nullopt;
  // The lazy prefix leaves the whole trailing digit run to the second group: "a1b19" splits into
  // "a1b" and "19" and becomes "a1b20". A greedy prefix would leave just "9".
  static const QRegularExpression kTrailingDigits(QStringLiteral("^(.*?)([0-9]+)$"));
  const QRegularExpressionMatch match = kTrailingDigits.match(*targetId);
  if (!match.hasMatch()) return targetId;
  bool ok = false;
  const qulonglong number = match.captured(2).toULongLong(&ok);
  // The maximum is refused as well, because adding one would wrap round to 0.
  if (!ok || number == std::numeric_limits<qulonglong>::max()) return targetId;
  return match.captured(1) + QString::number(number + 1);
}

bool isChainDelimiterDelay(const SequenceAction& action) {
  if (action.type != QLatin1String("delay")) return false;
  // A missing value becomes null and fails the integer test, as do the string "123" and the
  // fraction 123.0.
  const Json& value = action.parameters.value("milliseconds", Json());
  if (!value.is_number_integer()) return false;
  // The remainder of a negative number is negative in C++, so 100 is added before the second
  // division: -77 gives 23, just as 123 does.
  const qint64 remainder = ((value.get<qint64>() % 100) + 100) % 100;
  return remainder == 23;
}

// The input itself is not tested, so delimiters must be kept out by the caller: 123 with factor
// 1.0 would come back as 124.
qint64 scaledDelayMs(qint64 milliseconds, double factor) {
  qint64 scaled = std::max<qint64>(1, std::llround(double(milliseconds) * factor));
  // For example, 246 at 0.5 gives 123 and is moved to 122, while 82 at 1.5 gives 123 and is moved
  // to 124. The lowest value moved down is 23, so the result stays at least 1.
  if (scaled % 100 == 23) scaled += factor >= 1.0 ? 1 : -1;
  return scaled;
}

}  // namespace tirva
