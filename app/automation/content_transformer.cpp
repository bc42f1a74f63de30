/*
 * Rewrites one text according to a configured transformation. ContentTransformer::apply validates
 * the configuration first, then picks the branch by the variant's type: newline replacement, or
 * the joining of JSON codes, which parses, collects the items, adjusts each certainty suffix and
 * joins. Problems leave as AutomationArgumentError through invalid(), and no state is kept between
 * calls.
 */
#include "app/automation/content_transformer.h"

#include "app/automation/automation_errors.h"
#include "app/automation/content_validation.h"
#include "app/config/config_json_fields.h"
#include "app/platform/base/json.h"

#include <QRegularExpression>
#include <QStringList>

namespace tirva {

namespace {

[[noreturn]] void invalid(const QString& message) {
  throw AutomationArgumentError(message);
}

QString replaceNewlines(const QString& content, const NewlineReplacementConfig& config) {
  // JSON stays untouched even when it is a bare value: "42" followed by a line break parses as
  // JSON, so its line break remains.
  if (content.isEmpty() || isJsonContent(content)) return content;
  QString replaced = content;
  // CR LF shrinks to LF first, so "a\r\nb" gets one replacement text and no stray CR. A CR without
  // LF is left alone.
  replaced.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  replaced.replace(u'\n', config.replacementText);
  return replaced;
}

Json parseJoinContent(const QString& content) {
  QString whyRefused;
  std::optional<Json> json = parseJson(content.toUtf8(), whyRefused);
  if (!json) invalid(QStringLiteral("Invalid JSON format: ") + whyRefused);
  return std::move(*json);
}

QStringList joinItems(const Json& json) {
  QStringList items;
  if (json.is_array()) {
    if (json.empty()) invalid(QStringLiteral("JSON array cannot be empty"));
    for (const Json& element : json) {
      if (!element.is_object()) {
        items.append(config_json::plainText(element));
      } else if (const Json* code = config_json::find(element, "code")) {
        items.append(config_json::plainText(*code));
      } else {
        // An object without "code" keeps its place as an empty item: A, none, B joined with ","
        // gives "A,,B".
        items.append(QString());
      }
    }
  } else if (json.is_object()) {
    if (json.empty()) invalid(QStringLiteral("JSON object cannot be empty"));
    for (const auto& [key, value] : json.items()) items.append(QString::fromStdString(key));
  } else {
    invalid(QStringLiteral("Content must be a JSON object or array, not a primitive value"));
  }
  return items;
}

QString joinJsonKeys(const QString& content, const JoinJsonKeysConfig& config) {
  if (content.trimmed().isEmpty()) {
    invalid(QStringLiteral("Content cannot be empty for JSON key joining"));
  }
  // Must come before parsing: "{icd}" is not valid JSON and would be refused.
  if (isPlaceholderContent(content)) return content;
  QStringList items = joinItems(parseJoinContent(content));
  for (QString& item : items) item = applyIcdSuffixMode(item, config.icdSuffixMode);
  return config.prefix + items.join(config.delimiter) + config.suffix;
}

}  // namespace

QString ContentTransformer::apply(const QString& content, const PreprocessingConfig& config) const {
  if (const std::optional<QString> problem = validatePreprocessing(config)) {
    invalid(QStringLiteral("Invalid transformation configuration: ") + *problem);
  }
  if (const auto* newline = std::get_if<NewlineReplacementConfig>(&config)) {
    return replaceNewlines(content, *newline);
  }
  return joinJsonKeys(content, std::get<JoinJsonKeysConfig>(config));
}

QString applyIcdSuffixMode(const QString& code, IcdSuffixMode mode) {
  // The match includes the "+", so cutting at its start removes both: "J45.0+G" becomes "J45.0"
  // with strip. With addPlus, "J45.0G" becomes "J45.0+G", and a code that already has the "+"
  // comes out the same.
  static const QRegularExpression certainty(QStringLiteral("(\\+?)([GZVA])\\z"));
  if (mode == IcdSuffixMode::none) return code;
  const QRegularExpressionMatch match = certainty.match(code);
  if (!match.hasMatch()) return code;
  const QString base = code.left(match.capturedStart());
  if (mode == IcdSuffixMode::strip) return base;
  return base + u'+' + match.captured(2);
}

}  // namespace tirva
