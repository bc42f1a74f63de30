#pragma once

#include "app/automation/placeholder_map.h"
#include "app/automation/sequence_action.h"
#include "app/platform/base/log.h"

#include <QString>

#include <optional>

namespace tirva {

class Clock;

// Decides the skip conditions of actions and groups. Every decision is an entry of its log: the
// ordinary log and a line of "automation_execution.log".
class ConditionEvaluator {
public:
  explicit ConditionEvaluator(const Clock& clock) : clock_(clock) {}

  // True (skip) when the expression names a missing placeholder, an index beyond the last
  // element, or a value without an ASCII letter or digit (so also "", "{}", "[]", "''"). A
  // malformed expression does not skip. Throws SkipConditionError when a well-formed expression
  // cannot be evaluated.
  bool shouldSkip(const QString& expression, const PlaceholderMap& map) const;

  // The value an expression names, for the explanation of a skip; nothing for a malformed
  // expression, a missing name or an index out of range.
  static std::optional<QString> resolveValue(const QString& expression, const PlaceholderMap& map);

  // One entry: "[time] component: message", then "\n  Context: " and the context when given.
  void log(const QString& component, const QString& message,
           const std::optional<QString>& context = std::nullopt,
           LogLevel level = LogLevel::debug) const;

private:
  const Clock& clock_;
};

// The context of the entry for a failed evaluation: the placeholder names, the error and the
// length of each value (values themselves never reach a log).
QString skipConditionErrorContext(const PlaceholderMap& map, const QString& error);

// Why an action was skipped, for the SKIPPED line of the action log. A value is shown only when
// it holds no letter or digit (a dash, "[]"); any other value shows as its length.
QString describeSkipReason(const SequenceAction& action, const PlaceholderMap& map);

}  // namespace tirva
