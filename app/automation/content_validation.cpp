/*
 * Judges whether a text suits a transformation before it is applied. validateContentCompatibility
 * chooses the rule by type name: newline replacement refuses JSON, key joining goes through
 * validateJsonContent, which lets a placeholder pass and otherwise wants a non-empty object or
 * array. Results are returned as messages, not thrown.
 */
#include "app/automation/content_validation.h"

#include "app/automation/preprocessing_config.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"

#include <QRegularExpression>

namespace tirva {

bool isPlaceholderContent(const QString& content) {
  // Matches the text between the braces: "icd" and "icd[0]" fit, "icd[]" and "0icd" do not.
  static const QRegularExpression name(QStringLiteral("^[a-zA-Z_][a-zA-Z0-9_]*(\\[\\d+\\])?$"));
  const QString trimmed = content.trimmed();
  const bool braced = trimmed.startsWith(u'{') && trimmed.endsWith(u'}') && trimmed.size() >= 2;
  const QString inner = braced ? trimmed.mid(1, trimmed.size() - 2).trimmed() : QString();
  const bool placeholder = !inner.isEmpty() && name.match(inner).hasMatch();
  // The log gets the length only, not the content.
  logDebug(QStringLiteral("[TRANSFORM] Placeholder check of ") + QString::number(content.size()) +
           QStringLiteral(" characters: ") +
           (placeholder ? QStringLiteral("placeholder") : QStringLiteral("no placeholder")));
  return placeholder;
}

bool isJsonContent(const QString& content) {
  return !content.trimmed().isEmpty() && parseJson(content.toUtf8()).has_value();
}

JsonValidationResult validateJsonContent(const QString& content) {
  if (content.trimmed().isEmpty()) {
    return JsonValidationResult::invalid(
        QStringLiteral("Content cannot be empty for JSON key joining"));
  }
  // Asked before parsing, because "{icd}" is no JSON. "{}" has nothing between its braces, so it
  // is no placeholder and ends below as an empty object.
  if (isPlaceholderContent(content)) return JsonValidationResult::valid();
  const std::optional<Json> json = parseJson(content.toUtf8());
  if (!json) {
    return JsonValidationResult::invalid(
        QStringLiteral("Content must be valid JSON or a placeholder (e.g., {icd})"));
  }
  if (json->is_object()) {
    return json->empty()
               ? JsonValidationResult::invalid(QStringLiteral("JSON object cannot be empty"))
               : JsonValidationResult::valid();
  }
  if (json->is_array()) {
    return json->empty()
               ? JsonValidationResult::invalid(QStringLiteral("JSON array cannot be empty"))
               : JsonValidationResult::valid();
  }
  return JsonValidationResult::invalid(
      QStringLiteral("Content must be a JSON object, array, or a placeholder (e.g., {icd})"));
}

std::optional<QString> validateContentCompatibility(const QString& content,
                                                    const QString& typeName) {
  if (typeName == NewlineReplacementConfig::kType) {
    // Blank text is not JSON here, so it passes.
    if (!isJsonContent(content)) return std::nullopt;
    return QStringLiteral("Newline replacement cannot be applied to JSON content");
  }
  // A valid result carries no error, so its error field is already the answer.
  if (typeName == JoinJsonKeysConfig::kType) return validateJsonContent(content).error;
  return QStringLiteral("Unknown transformation type: ") + typeName;
}

}  // namespace tirva
