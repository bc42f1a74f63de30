/*
 * Turns a skip condition into a yes or no and explains skips afterwards. shouldSkip evaluates the
 * expression against the placeholder map, logs the outcome through log() and either returns the
 * decision or throws. describeSkipReason takes the other path: it evaluates the condition again
 * through resolveValue, which logs nothing itself, and words the reason. The evaluator holds no
 * state besides the clock, so nothing is carried from a decision to its explanation; pass the same
 * map to both.
 */
#include "app/automation/condition_evaluator.h"

#include "app/automation/automation_errors.h"
#include "app/automation/placeholder_substitution.h"
#include "app/config/execution_log_file.h"
#include "app/config/placeholder_expression.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QRegularExpression>

#include <algorithm>

namespace tirva {

namespace {

// Also covers the empty text, "{}", "[]", "\"\"" and "''".
bool isBlankValue(const QString& value) {
  // Only ASCII counts here: "0" and "a-" are values, while "--" and a lone "ä" are blank and lead
  // to a skip.
  static const QRegularExpression letterOrDigit(QStringLiteral("[a-zA-Z0-9]"));
  return !letterOrDigit.match(value).hasMatch();
}

// Wider than isBlankValue, since it knows Unicode letters: "ä" is blank for the skip decision but
// still counts as content that shownValue must redact.
bool holdsLetterOrNumber(const QString& value) {
  return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

QString shownValue(const QString& value) {
  if (!holdsLetterOrNumber(value)) return u'"' + value + u'"';
  return QStringLiteral("[redacted], ") + QString::number(value.size()) +
         QStringLiteral(" characters");
}

}  // namespace

bool ConditionEvaluator::shouldSkip(const QString& expression, const PlaceholderMap& map) const {
  const QString prefix = QStringLiteral("Expression ") + expression + QStringLiteral(": ");
  const QString component = QStringLiteral("ConditionEvaluator");
  try {
    const PlaceholderEvaluation evaluation = evaluatePlaceholderExpression(expression, map);
    // An index out of range and a missing value both skip; they are told apart only for the log.
    if (std::holds_alternative<PlaceholderOutOfBounds>(evaluation)) {
      log(component, prefix + QStringLiteral("OUT OF BOUNDS - skipping"));
      return true;
    }
    if (std::holds_alternative<std::monostate>(evaluation)) {
      log(component, prefix + QStringLiteral("NULL - skipping"));
      return true;
    }
    // The other two outcomes have returned above, so the text is what remains.
    const bool skip = isBlankValue(std::get<QString>(evaluation));
    log(component, prefix + (skip ? QStringLiteral("SKIP") : QStringLiteral("EXECUTE")));
    return skip;
  } catch (const PlaceholderFormatError&) {
    // A malformed condition runs the action instead of silently dropping it.
    log(component, prefix + QStringLiteral("Config error - executing (defensive)"));
    return false;
  } catch (const std::exception&) {
    const QString text = ownErrorText(std::current_exception());
    log(QStringLiteral("RUNTIME ERROR"),
        QStringLiteral("Failed to evaluate expression \"") + expression + u'"',
        skipConditionErrorContext(map, text), LogLevel::warning);
    // The log entry above comes first, so the failure is recorded even if a caller swallows this
    // exception.
    throw SkipConditionError(expression, text);
  }
}

std::optional<QString> ConditionEvaluator::resolveValue(const QString& expression,
                                                        const PlaceholderMap& map) {
  try {
    const PlaceholderEvaluation evaluation = evaluatePlaceholderExpression(expression, map);
    // Out of bounds and missing names fall through to the empty result; errors other than a format
    // error leave this method.
    if (const QString* value = std::get_if<QString>(&evaluation)) return *value;
  } catch (const PlaceholderFormatError&) {
  }
  return std::nullopt;
}

void ConditionEvaluator::log(const QString& component, const QString& message,
                             const std::optional<QString>& context, LogLevel level) const {
  QString entry = component + QStringLiteral(": ") + message;
  if (context) entry += QStringLiteral("\n  Context: ") + *context;
  // Read once, so that both logs carry the same moment.
  const QDateTime now = clock_.now();
  logLine(level, u'[' + localIsoTime(now) + QStringLiteral("] ") + entry);
  // A log file that cannot be written must not change or abort a skip decision, so the failure
  // ends as a warning.
  try {
    appendExecutionLogLine(now, entry);
  } catch (...) {
    logWarning(QStringLiteral("Failed to write to log file: ") +
               describeError(std::current_exception()));
  }
}

QString skipConditionErrorContext(const PlaceholderMap& map, const QString& error) {
  return QStringLiteral("{availableKeys: [") + map.names().join(QStringLiteral(", ")) +
         QStringLiteral("], error: ") + error + QStringLiteral(", valueLengths: ") +
         map.lengthsText() + u'}';
}

QString describeSkipReason(const SequenceAction& action, const PlaceholderMap& map) {
  const std::optional<QString> condition = action.skipCondition();
  if (!condition) return QStringLiteral("No skip condition");
  const std::optional<QString> value = ConditionEvaluator::resolveValue(*condition, map);
  // A malformed expression, a missing name and an index out of range all arrive here as no value
  // and share this text.
  if (!value) return QStringLiteral("empty (null value) for expression: ") + *condition;
  if (value->isEmpty()) return QStringLiteral("empty (empty string) for expression: ") + *condition;
  return QStringLiteral("condition met for expression: ") + *condition +
         QStringLiteral(" (value: ") + shownValue(*value) + u')';
}

}  // namespace tirva
