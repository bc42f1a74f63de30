/*
 * Translates between a catalogue array and the brace block that carries it inside a prompt.
 * Building writes the usable elements as JSON-escaped pairs and places the block at the marker or
 * at the end; parsing finds a block, turns it back into plain JSON and judges by the look of names
 * and values which side holds the codes. Both directions work on their arguments alone and keep
 * nothing between calls except compiled patterns.
 */
#include "app/codes/code_catalog_prompt.h"

#include "app/config/config_json_fields.h"

#include <QRegularExpression>
#include <QStringList>

namespace tirva {

namespace {

const QString kMarker = QStringLiteral("$code_catalog");
constexpr qsizetype kMaxCodeLength = 15;
constexpr double kMinUpperShare = 0.6;

QString jsonLiteral(const QString& text) {
  return toJsonText(Json(text));
}

}  // namespace

QString buildCodeCatalogPrompt(const std::optional<QString>& systemPrompt, const Json& catalog) {
  QString base = systemPrompt.value_or(QString());
  if (!catalog.is_array()) return base;
  QStringList lines;
  for (const Json& element : catalog) {
    if (!element.is_object()) continue;
    // Elements that are not objects, or have no code or an empty one, are skipped, while a missing
    // description is still written as an empty text.
    const Json* code = config_json::find(element, "code");
    if (!code) continue;
    const QString codeText = config_json::plainText(*code);
    if (codeText.isEmpty()) continue;
    const Json* description = config_json::find(element, "description");
    lines << QStringLiteral("  ") + jsonLiteral(codeText) + QStringLiteral(": ") +
                 jsonLiteral(description ? config_json::plainText(*description) : QString());
  }
  const QString block =
      QStringLiteral("{{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}}");
  // Only the first marker is replaced; a later one stays in the prompt as text.
  if (const qsizetype at = base.indexOf(kMarker); at >= 0)
    return base.replace(at, kMarker.size(), block);
  if (base.isEmpty()) return block;
  while (base.endsWith(u'\n')) base.chop(1);
  return base + u'\n' + block;
}

CodeTextPairs parseCodeCatalogBlock(const QString& text) {
  if (text.isEmpty()) return {};
  static const QRegularExpression doubleBraces(QStringLiteral(R"(\{\{(.*?)\}\})"),
                                               QRegularExpression::DotMatchesEverythingOption);
  // This pattern is greedy and runs from the first "{" to the last "}", whereas the double-brace
  // one is lazy and stops at the first "}}".
  static const QRegularExpression braces(QStringLiteral(R"(\{(.*)\})"),
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression trailingComma(QStringLiteral(R"(,\s*\})"));
  QRegularExpressionMatch match = doubleBraces.match(text);
  if (!match.hasMatch()) match = braces.match(text);
  if (!match.hasMatch()) return {};
  QString json = u'{' + match.captured(1) + u'}';
  // JSON allows no comma before a closing brace, so a block ending in one would otherwise fail to
  // decode.
  json.replace(trailingComma, QStringLiteral("}"));
  const std::optional<Json> decoded = parseJson(json.toUtf8());
  if (!decoded || !decoded->is_object() || decoded->empty()) return {};

  CodeTextPairs written;
  int codeNames = 0;
  int codeValues = 0;
  for (const auto& [name, value] : decoded->items()) {
    const QString nameText = QString::fromStdString(name);
    const QString valueText = config_json::plainText(value);
    codeNames += looksLikeCode(nameText) ? 1 : 0;
    codeValues += looksLikeCode(valueText) ? 1 : 0;
    written.append({nameText, valueText});
  }
  // For "Otitis media": "H66.9" the name has a space and does not count, the value does, so 0 < 1
  // swaps the pair. A tie keeps the names as codes.
  const bool textFirst = codeNames < codeValues;
  CodeTextPairs pairs;
  for (const auto& [name, value] : written) {
    if (textFirst) {
      insertOrReplace(pairs, value, name);
    } else {
      insertOrReplace(pairs, name, value);
    }
  }
  return pairs;
}

bool looksLikeCode(const QString& text) {
  if (text.isEmpty() || text.contains(u' ') || text.size() > kMaxCodeLength) return false;
  int letters = 0;
  int upper = 0;
  bool digit = false;
  for (const QChar c : text) {
    digit = digit || (c >= u'0' && c <= u'9');
    // Digits, dots and other characters without case are not letters, so they do not lower the
    // upper-case share.
    if (c.toLower() == c.toUpper()) continue;
    ++letters;
    if (c == c.toUpper()) ++upper;
  }
  if (letters == 0) return digit;
  // "J30.1G" has 2 upper-case letters of 2, and 2 >= 1.2 passes; "Abc" has 1 of 3, and 1 < 1.8
  // fails.
  return upper >= kMinUpperShare * letters;
}

}  // namespace tirva
