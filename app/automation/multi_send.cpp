/*
 * Splits one content into the values a group is repeated for. applyMultiSendStrategy validates the
 * rule, then either cuts a long text into pieces or parses a code list into entries, whose codes
 * shapedCode formats by the rule's flags. The helpers can also be called directly and check their
 * own input, throwing AutomationArgumentError.
 */
#include "app/automation/multi_send.h"

#include "app/automation/automation_errors.h"
#include "app/platform/base/json.h"

#include <QRegularExpression>

namespace tirva {

namespace {

// Anchored at the start only, so it takes the code and leaves the rest: "I10.90+G" gives "I10.90".
const QRegularExpression& icdCodeStart() {
  static const QRegularExpression pattern(QStringLiteral("^[A-Z]\\d{2,3}\\.?\\d*"));
  return pattern;
}

// A code list stored as a JSON text inside quotes: "[{\"code\": ...}]".
QString unquoted(const QString& trimmed) {
  if (trimmed.size() >= 3 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"')) {
    QString inner = trimmed.mid(1, trimmed.size() - 2);
    // Only escaped quotes are turned back; other backslash sequences reach the JSON parser as they
    // stand.
    inner.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return inner;
  }
  return trimmed;
}

// Strings come out without their JSON quotes, null as empty text, and other values as JSON text,
// so 12 gives "12".
QString jsonText(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

QList<JsonKeyEntry> entriesOf(const Json& json) {
  QList<JsonKeyEntry> entries;
  if (json.is_array()) {
    if (json.empty()) throw AutomationArgumentError(QStringLiteral("JSON array cannot be empty"));
    for (const Json& element : json) {
      if (element.is_object()) {
        // A missing "code" or "description" defaults to null and so to empty text; the entry is
        // still sent.
        entries.append({jsonText(element.value("code", Json())),
                        jsonText(element.value("description", Json()))});
      } else {
        entries.append({jsonText(element), QString()});
      }
    }
    return entries;
  }
  if (json.is_object()) {
    if (json.empty()) throw AutomationArgumentError(QStringLiteral("JSON object cannot be empty"));
    for (const auto& [key, value] : json.items())
      entries.append({QString::fromStdString(key), jsonText(value)});
    return entries;
  }
  throw AutomationArgumentError(
      QStringLiteral("Content must be a JSON object or array, not a primitive value"));
}

// The order of the steps matters. With albisIcdFormat, "I10.90GR" first becomes "I10.90+R+G";
// extraction would then leave "I10.90", plus removal "I10.90RG". The description and braces are
// added last, so neither step touches them.
QString shapedCode(QString code, const QString& description, const SendEachJsonKeyConfig& config) {
  if (config.albisIcdFormat) code = formatIcdForAlbis(code);
  if (config.extractIcdCodesOnly) {
    const QRegularExpressionMatch match = icdCodeStart().match(code);
    // A text that does not start like a code is kept whole.
    if (match.hasMatch()) code = match.captured(0);
  } else if (config.removePlusSigns) {
    code.remove(u'+');
  }
  if (config.albisIcdFormat)
    code = description + QStringLiteral(" {") + code + QStringLiteral("} ;");
  return code;
}

}  // namespace

QList<MultiSendValue> applyMultiSendStrategy(const QString& content,
                                             const MultiSendConfig& config) {
  if (const std::optional<QString> problem = validateMultiSend(config)) {
    throw AutomationArgumentError(QStringLiteral("Invalid multi-send configuration: ") + *problem);
  }
  // Must precede the strategies: a blank content yields one value here, whereas
  // extractJsonKeyEntries would throw.
  if (content.trimmed().isEmpty()) return {content};
  QList<MultiSendValue> values;
  if (const auto* split = std::get_if<SplitLongTextConfig>(&config)) {
    for (const QString& piece : splitLongText(content, split->maxLength)) values.append(piece);
  } else {
    for (const JsonKeyEntry& entry :
         extractJsonKeyEntries(content, std::get<SendEachJsonKeyConfig>(config)))
      values.append(entry);
  }
  return values;
}

QStringList splitLongText(const QString& text, qint64 maxLength) {
  if (maxLength < 1)
    throw AutomationArgumentError(QStringLiteral("Max length must be greater than 0"));
  if (text.size() <= maxLength) return {text};
  QStringList pieces;
  qsizetype start = 0;
  while (start + maxLength < text.size()) {
    // The search begins one past the longest piece, because the space itself is dropped: "aaa bbb
    // ccc" with length 7 finds the space at 7 and gives "aaa bbb" and "ccc".
    const qsizetype space = text.lastIndexOf(u' ', start + maxLength);
    // A space at the start itself would give an empty piece, and an earlier one belongs to the
    // previous piece; both lead to the hard cut.
    if (space > start) {
      pieces.append(text.mid(start, space - start));
      start = space + 1;
    } else {
      pieces.append(text.mid(start, maxLength));
      start += maxLength;
    }
  }
  // A cut at a final space leaves nothing over: "aaa " with length 3 gives just "aaa".
  if (start < text.size()) pieces.append(text.mid(start));
  return pieces;
}

QList<JsonKeyEntry> extractJsonKeyEntries(const QString& content,
                                          const SendEachJsonKeyConfig& config) {
  if (content.trimmed().isEmpty()) {
    throw AutomationArgumentError(
        QStringLiteral("Content cannot be empty for JSON key extraction"));
  }
  // Without this check shapedCode would let extraction win and ignore the other flag.
  if (config.removePlusSigns && config.extractIcdCodesOnly) {
    throw AutomationArgumentError(QStringLiteral(
        "Cannot enable both removePlusSigns and extractIcdCodesOnly simultaneously"));
  }
  QString whyRefused;
  const std::optional<Json> json = parseJson(unquoted(content.trimmed()).toUtf8(), whyRefused);
  if (!json) throw AutomationArgumentError(QStringLiteral("Invalid JSON format: ") + whyRefused);
  QList<JsonKeyEntry> entries = entriesOf(*json);
  for (JsonKeyEntry& entry : entries)
    entry.code = shapedCode(entry.code, entry.description, config);
  return entries;
}

QString formatIcdForAlbis(const QString& code) {
  static const QRegularExpression shape(QStringLiteral("^([A-Z]\\d{2,3}\\.?\\d*)(.*)$"));
  static const QRegularExpression letter(QStringLiteral("\\+?([A-Z])"));
  const QRegularExpressionMatch match = shape.match(code);
  // A code with nothing after its digits is already in shape.
  if (!match.hasMatch() || match.captured(2).isEmpty()) return code;
  QChar side;
  QChar certainty;
  for (const QRegularExpressionMatch& found : letter.globalMatch(match.captured(2))) {
    const QChar l = found.captured(1).front();
    // The first letter of each kind wins and a null QChar means none yet, so "I10.90+G+L" ends as
    // "I10.90+L+G", whatever the order in the input.
    if (side.isNull() && QStringLiteral("RLB").contains(l)) side = l;
    if (certainty.isNull() && QStringLiteral("AGVZ").contains(l)) certainty = l;
  }
  QString result = match.captured(1);
  if (!side.isNull()) result += u'+' + QString(side);
  if (!certainty.isNull()) result += u'+' + QString(certainty);
  return result;
}

}  // namespace tirva
