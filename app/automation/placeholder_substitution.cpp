/*
 * Fills placeholders by parsing a reference, looking up its name and, if it has an index, picking
 * one element. Substitution is lenient and leaves what it cannot resolve in the text. Evaluation
 * of a single expression instead reports a missing name and a bad index as different results and
 * lets format errors through.
 */
#include "app/automation/placeholder_substitution.h"

#include "app/config/placeholder_expression.h"
#include "app/recording/form/code_list_text.h"

#include <QRegularExpression>

namespace tirva {

namespace {

std::optional<QString> resolvePlaceholderValue(const QString& inner, const PlaceholderMap& map) {
  PlaceholderReference reference;
  try {
    reference = parsePlaceholderReference(inner);
  } catch (const PlaceholderFormatError&) {
    return std::nullopt;
  }
  const std::optional<QString> value = map.value(reference.name);
  if (!value || !reference.index) return value;
  return placeholderElement(*value, *reference.index, true);
}

}  // namespace

std::optional<QString> placeholderElement(const QString& value, qint64 index, bool trimParts) {
  const QList<BillingCodeEntry> entries = parseCodeEntries(value);
  if (!entries.isEmpty()) {
    // Only the upper bound is tested, so callers must pass an index of 0 or more.
    if (index >= entries.size()) return std::nullopt;
    return entries[index].code;
  }
  const QStringList parts = value.split(u'+');
  if (index >= parts.size()) return std::nullopt;
  // For "A + B", part 1 is "B" when trimmed and " B" otherwise.
  return trimParts ? parts[index].trimmed() : parts[index];
}

QString substitutePlaceholders(const QString& text, const PlaceholderMap& map) {
  if (text.isEmpty()) return text;
  static const QRegularExpression placeholder(QStringLiteral("\\{([^}]+)\\}"));
  QString result = text;
  for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
    if (const std::optional<QString> value = resolvePlaceholderValue(match.captured(1), map)) {
      // This replaces every occurrence in `result`, so the first match of a repeated placeholder
      // fills them all.
      result.replace(match.captured(0), *value);
    }
  }
  return result;
}

SequenceAction resolvePlaceholders(const SequenceAction& action, const PlaceholderMap& map) {
  SequenceAction resolved = action;
  for (auto& [key, value] : resolved.parameters.items()) {
    // Only texts directly under `parameters` are filled; numbers, flags and texts inside nested
    // objects or arrays stay unchanged.
    if (value.is_string()) value = substitutePlaceholders(value.get<QString>(), map);
  }
  return resolved;
}

PlaceholderEvaluation evaluatePlaceholderExpression(const QString& expression,
                                                    const PlaceholderMap& map) {
  const PlaceholderReference reference = parsePlaceholderExpression(expression);
  const std::optional<QString> value = map.value(reference.name);
  if (!value) return std::monostate();
  if (!reference.index) return *value;
  const std::optional<QString> element = placeholderElement(*value, *reference.index, false);
  if (!element) return PlaceholderOutOfBounds();
  return *element;
}

}  // namespace tirva
