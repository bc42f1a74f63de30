/*
 * Trims a skip expression and checks it from the outside in: first the braces, then, if a [ is
 * present, the index through indexError, then stray braces and surplus brackets. The first failed
 * check decides the message. indexError counts on its caller having found a [.
 */
#include "app/sequence_editor/skip_expression.h"

namespace tirva {
namespace {

std::optional<QString> indexError(const QString& inner) {
  if (!inner.endsWith(u']'))
    return QStringLiteral("Invalid array notation - missing closing bracket");
  // Both brackets are known to be present, so neither position is -1. In "a]b[0]" open is 3 and
  // close 1, hence misplaced.
  const qsizetype open = inner.indexOf(u'[');
  const qsizetype close = inner.indexOf(u']');
  if (open > close) return QStringLiteral("Invalid array notation - misplaced closing bracket");
  const QString index = inner.mid(open + 1, close - open - 1);
  if (index.isEmpty()) return QStringLiteral("Array index cannot be empty");
  bool isNumber = false;
  const int value = index.toInt(&isNumber);
  // toInt also fails on overflow, so a huge number gets this message, not the range one.
  if (!isNumber) return QStringLiteral("Array index must be a number");
  if (value < 0) return QStringLiteral("Array index must be a positive number");
  if (value > kMaxSkipExpressionIndex)
    return QStringLiteral("Array index must be between 0 and %1").arg(kMaxSkipExpressionIndex);
  if (open == 0) return QStringLiteral("Placeholder name cannot be empty");
  return std::nullopt;
}

}  // namespace

std::optional<QString> validateSkipExpression(const QString& expression, bool skipEnabled) {
  const QString text = expression.trimmed();
  if (text.isEmpty()) {
    if (skipEnabled) return QStringLiteral("Please enter a placeholder expression");
    return std::nullopt;
  }
  if (!text.startsWith(u'{') || !text.endsWith(u'}') || text.size() < 2)
    return QStringLiteral("Expression must be wrapped in curly braces: {placeholder}");
  const QString inner = text.mid(1, text.size() - 2);
  if (inner.isEmpty()) return QStringLiteral("Placeholder name cannot be empty");
  if (inner.contains(u'[')) {
    if (auto error = indexError(inner)) return error;
  }
  if (inner.contains(u'{') || inner.contains(u'}'))
    return QStringLiteral("Nested braces are not allowed");
  const qsizetype opens = inner.count(u'[');
  const qsizetype closes = inner.count(u']');
  // "icd[1][2]" gets this far because indexError looks only at the first pair: it reads 1 and
  // accepts it.
  if (opens > 1 || closes > 1)
    return QStringLiteral("Only one array index is allowed per expression");
  // With at most one of each left, only a ] without a [ ends here, as in "a]".
  if (opens != closes) return QStringLiteral("Mismatched brackets in array notation");
  return std::nullopt;
}

}  // namespace tirva
