/*
 * Builds the two kinds of run outcome and their text form. The factories keep the fields
 * consistent: a success carries no error or step index, a failure carries a message.
 */
#include "app/automation/execution_result.h"

#include "app/core/value_text.h"

namespace tirva {

ExecutionResult ExecutionResult::succeeded(std::optional<QString> logFilePath) {
  return {.success = true,
          .errorMessage = std::nullopt,
          .failedStepIndex = std::nullopt,
          .logFilePath = std::move(logFilePath)};
}

// The step index may be empty, for a failure that belongs to no single step.
ExecutionResult ExecutionResult::failure(QString errorMessage, std::optional<int> failedStepIndex,
                                         std::optional<QString> logFilePath) {
  return {.success = false,
          .errorMessage = std::move(errorMessage),
          .failedStepIndex = failedStepIndex,
          .logFilePath = std::move(logFilePath)};
}

QString ExecutionResult::toString() const {
  // The success form leaves out the error fields, so values set there by hand would not show.
  if (success) {
    return ValueText(QStringLiteral("ExecutionResult.success"))
        .field(u"logFilePath", logFilePath)
        .str();
  }
  return ValueText(QStringLiteral("ExecutionResult.failure"))
      .field(u"errorMessage", errorMessage)
      .field(u"failedStepIndex", failedStepIndex)
      .field(u"logFilePath", logFilePath)
      .str();
}

}  // namespace tirva
